// The host's operation table. Each entry takes its parameters in the table's declared
// order (see veloshell/host_abi.h for the register convention), hands them to the
// provider in the host's order, and turns any failure into the operation's failure
// result: no C++ exception ever reaches the host.
#include <exception>

#include "core/provider.h"

namespace vs {

namespace {

// Declared ahead because Report uses it before its definition.
Provider *P(VsObj *o);

// A failure that would have reached the host: its text goes to the message log.
void Report(VsObj *o, const char *text) {
    // Building the string or writing the log may throw as well. That is swallowed here, because
    // Report runs inside the catch blocks of Guarded and GuardedVoid, where a new exception would
    // go straight out to the host.
    try {
        P(o)->ShowMsg(text ? text : "");
    } catch (...) {
    }
}

// Result is named at each call, so the failure value and the work's value are both converted to
// the type the table entry returns. The failure value must be one the host already takes as
// failure for that operation: -1 for most, 0 or null for some.
template <typename Result, typename Work> Result Guarded(VsObj *o, Result failure, Work work) {
    try {
        return work();
    } catch (const std::exception &e) {
        Report(o, e.what());
        return failure;
    } catch (...) {
        // Something thrown that is not a std::exception carries no readable text, so an empty
        // message is passed on.
        Report(o, "");
        return failure;
    }
}

// For operations without a result: the message log is the only place where a failure shows, as the
// host gets nothing back.
template <typename Work> void GuardedVoid(VsObj *o, Work work) {
    try {
        work();
    } catch (const std::exception &e) {
        Report(o, e.what());
    } catch (...) {
        Report(o, "");
    }
}

// The object must be the head of a HostFacade, since the provider link is read from just behind
// it.
Provider *P(VsObj *o) { return Provider::FromHost(o); }

// In the whole table o and the next two parameters keep the host's order and the rest arrive
// reversed. Here the method's hRecvWnd, iOutMode, bAutoUnsub come in as bAutoUnsub, iOutMode,
// hRecvWnd. Both flags are uint8_t, so mixing them up would still compile.
int32_t VS_REGCALL Subscibe(VsObj *o, const char *pSud, int32_t iFunc, uint8_t bAutoUnsub, uint8_t iOutMode,
                             uint32_t hRecvWnd) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->subscibe(pSud, iFunc, hRecvWnd, iOutMode, bAutoUnsub); });
}
int32_t VS_REGCALL GetPriceFromServer(VsObj *o, VsList **list, const char *markets, const char *codes) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetPriceFromServer(list, markets, codes); });
}
int32_t VS_REGCALL PrefetchPrices(VsObj *o, int32_t ignored, const char *codes) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->PrefetchPrices(ignored, codes); });
}
// After o, market and code, the method's record and kind arrive as kind and record.
int32_t VS_REGCALL GetPrice(VsObj *o, char market, const char *code, uint8_t kind, void *record) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetPrice(market, code, record, kind); });
}
int32_t VS_REGCALL GetHostPrice(VsObj *o, char market, const char *code, uint8_t kind, void *record) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetHostPrice(market, code, record, kind); });
}
int32_t VS_REGCALL GetPriceBatch(VsObj *o, VsList **list, const char *items) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetPriceBatch(list, items); });
}
int32_t VS_REGCALL GetCachedPrice(VsObj *o, char market, const char *code, uint8_t kind, void *record) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetCachedPrice(market, code, record, kind); });
}
int32_t VS_REGCALL GetCachedPriceList(VsObj *o, const char *codes, VsList **list) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetCachedPriceList(codes, list); });
}
int32_t VS_REGCALL GetCachedHostPrice(VsObj *o, char market, const char *code, uint8_t kind, void *record) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetCachedHostPrice(market, code, record, kind); });
}
int32_t VS_REGCALL GetCachedHostPriceList(VsObj *o, const char *codes, VsList **list) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetCachedHostPriceList(codes, list); });
}
// The two times share a type and arrive end first, so a swap in the call below would go unnoticed
// by the compiler.
int32_t VS_REGCALL GetMinuteData(VsObj *o, const char *markets, const char *codes, VsList **list, int32_t endTime,
                                 int32_t startTime) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetMinuteData(markets, codes, startTime, endTime, list); });
}
// Operations that return a list report failure as null.
VsList *VS_REGCALL GetMinuteList(VsObj *o, char market, const char *code) {
    return Guarded<VsList *>(o, nullptr, [&] { return P(o)->GetMinuteList(market, code); });
}
// Fails with 0, not -1. A call with a=1, b=2, text, c=3, d=4, e=5 fills the parameters here as 1,
// 2, 5, 4, 3, text.
int32_t VS_REGCALL ReservedQuery(VsObj *o, int32_t a, int32_t b, int32_t e, int32_t d, int32_t c, const char *text) {
    return Guarded<int32_t>(o, 0, [&] { return P(o)->ReservedQuery(a, b, text, c, d, e); });
}
VsList *VS_REGCALL GetAuxList(VsObj *o, char market, const char *code) {
    return Guarded<VsList *>(o, nullptr, [&] { return P(o)->GetAuxList(market, code); });
}
int32_t VS_REGCALL UnSubBatch(VsObj *o, const char *pCodes, uint32_t hRecvWnd) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->unSubBatch(pCodes, hRecvWnd); });
}
int32_t VS_REGCALL UnSub(VsObj *o, char market, const char *code, int32_t reserved) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->unSub(market, code, reserved); });
}
int32_t VS_REGCALL UnBookFunc(VsObj *o, const char *pMarkets, const char *pCodes, uint32_t hRecvWnd) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->UnBookFunc(pMarkets, pCodes, hRecvWnd); });
}
void VS_REGCALL RegisterStatusWindow(VsObj *o, uint32_t handle) {
    GuardedVoid(o, [&] { P(o)->RegisterStatusWindow(handle); });
}
void VS_REGCALL UnregisterStatusWindow(VsObj *o, uint32_t handle) {
    GuardedVoid(o, [&] { P(o)->UnregisterStatusWindow(handle); });
}
void VS_REGCALL SetLevel(VsObj *o, int32_t kind) {
    GuardedVoid(o, [&] { P(o)->SetLevel(kind); });
}
void VS_REGCALL SetMsgSink(VsObj *o, void *sink) {
    GuardedVoid(o, [&] { P(o)->SetMsgSink(sink); });
}
// Fails with 0, where Subscibe fails with -1. The four parameters after pCodes are reversed.
int32_t VS_REGCALL SubscribeEx(VsObj *o, const char *pMarkets, const char *pCodes, uint8_t bAutoUnsub,
                               uint8_t iOutMode, uint32_t hRecvWnd, const char *pFunc) {
    return Guarded<int32_t>(o, 0, [&] {
        return P(o)->subscribeex(pMarkets, pCodes, pFunc, hRecvWnd, iOutMode, bAutoUnsub);
    });
}
// The method's bool leaves as one byte, exactly 1 or 0, so an exception looks to the host like a
// plain false.
uint8_t VS_REGCALL GetPriceFromServerBatchEX(VsObj *o, const char *markets, const char *codes, VsList **list,
                                             const char *functions) {
    return Guarded<uint8_t>(o, 0, [&] {
        return static_cast<uint8_t>(P(o)->GetPriceFromServerBatchEX(markets, codes, functions, list) ? 1 : 0);
    });
}
int32_t VS_REGCALL GetNeeqQuote(VsObj *o, char market, const char *code, void *record) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->GetNeeqQuote(market, code, record); });
}
int32_t VS_REGCALL SetL2Account(VsObj *o, const char *user, const char *password) {
    return Guarded<int32_t>(o, -1, [&] { return P(o)->SetL2Account(user, password); });
}

// The host calls by position, so the order is part of the contract: GetPrice is at index 3,
// GetCachedPrice at index 6. Those two have the same signature, so swapping them would compile and
// answer the wrong query.
const VsProviderTable kTable = {
    Subscibe,          GetPriceFromServer,     PrefetchPrices, GetPrice,       GetHostPrice,
    GetPriceBatch,     GetCachedPrice,         GetCachedPriceList, GetCachedHostPrice, GetCachedHostPriceList,
    GetMinuteData,     GetMinuteList,          ReservedQuery,  GetAuxList,     UnSubBatch,
    UnSub,             UnBookFunc,             RegisterStatusWindow, UnregisterStatusWindow, SetLevel,
    SetMsgSink,        SubscribeEx,            GetPriceFromServerBatchEX, GetNeeqQuote, SetL2Account,
};

} // namespace

// The table is constant and lives as long as the module, so providers share it and the pointer
// outlasts each of them. The constructor stores it after zeroing the head, which would otherwise
// wipe it.
const VsProviderTable *ProviderTable() { return &kTable; }

} // namespace vs
