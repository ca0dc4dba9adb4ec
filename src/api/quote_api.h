/*
 * The quote API library (veloapi.dll / libveloapi.so): its thirteen functions and the
 * reference-counted objects they return, as the provider calls them. The stand-in in
 * sim/ implements exactly this header.
 *
 * Objects are abstract classes of pure virtual stdcall methods with no virtual
 * destructor, so the table layout is the same under MinGW (i686, COM style: the
 * object is the first stack argument) and GCC on Linux. Slots 0 to 2 are
 * QueryInterface, AddRef and Release. Unused slots are explicit placeholders named
 * after their slot number, so every slot number can be read off the declaration.
 *
 * Ownership: an object that a function or an operation returns carries one reference,
 * which the caller releases exactly once. The push message handed to the push
 * callback is borrowed. Texts and level/item pointers are borrowed and valid while
 * the object that returned them is held.
 */
#ifndef VELOSHELL_API_QUOTE_API_H
#define VELOSHELL_API_QUOTE_API_H

#include <cstdint>

#include "veloshell/host_abi.h" /* VS_STDCALL */

#define VA_CALL VS_STDCALL

namespace veloapi {

#pragma pack(push, 1)
/* One level of an order book, a NEEQ investor level or a market-maker order: 12 bytes. */
struct BookLevel {
    double price;
    uint32_t volume; /* order books read it unsigned, the NEEQ objects signed */
};
#pragma pack(pop)
static_assert(sizeof(BookLevel) == 12, "a level is 12 packed bytes");

/* One minute of minute data: 24 bytes. */
struct MinuteItem {
    double price;
    double averagePrice;
    int64_t volume;
};
static_assert(sizeof(MinuteItem) == 24, "a minute item is 24 bytes");

struct IPushMessage;

/* OnQuotePush(iRegID, message, iResults, lpResultid, reserved) */
typedef int32_t(VA_CALL *PushCallback)(int32_t regId, IPushMessage *message, int32_t results,
                                        int32_t *resultId, int32_t reserved);
/* OnConnectStatus(market type, connection number, state) */
typedef int32_t(VA_CALL *ConnectCallback)(int32_t marketType, int32_t connection, int32_t state);

struct IRefCounted {
    virtual int32_t VA_CALL QueryInterface(const void *iid, void **out) = 0; /* 0 */
    virtual uint32_t VA_CALL AddRef() = 0;                                   /* 1 */
    virtual uint32_t VA_CALL Release() = 0;                                  /* 2 */
};

/* Entry of a market's code list. */
struct ICodeEntry : IRefCounted {
    virtual const char *VA_CALL Code() = 0; /* 3 */
};

/* GetSupportMarketInfo */
struct IMarketInfo : IRefCounted {
    virtual int32_t VA_CALL Status() = 0; /* 3: 6 = initialised */
    virtual void VA_CALL Slot4() = 0;
    virtual void VA_CALL Slot5() = 0;
    virtual void VA_CALL Slot6() = 0;
    virtual void VA_CALL Slot7() = 0;
    virtual void VA_CALL Slot8() = 0;
    virtual void VA_CALL Slot9() = 0;
    virtual int32_t VA_CALL CodeCount() = 0;                  /* 10 */
    virtual ICodeEntry *VA_CALL CodeEntry(int32_t index) = 0; /* 11 */
};

struct ICodeInfo : IRefCounted {
    virtual const char *VA_CALL ApiCode() = 0; /* 3 */
    virtual const char *VA_CALL Name() = 0;    /* 4: GBK */
    virtual void VA_CALL Slot5() = 0;
    virtual char VA_CALL Status() = 0; /* 6 */
    virtual void VA_CALL Slot7() = 0;
    virtual int32_t VA_CALL MarketType() = 0; /* 8: API market type */
};

struct ISimpleQuote : IRefCounted {
    virtual char VA_CALL Status() = 0;            /* 3 */
    virtual double VA_CALL Open() = 0;            /* 4 */
    virtual double VA_CALL High() = 0;            /* 5 */
    virtual double VA_CALL Low() = 0;             /* 6 */
    virtual double VA_CALL Last() = 0;            /* 7 */
    virtual double VA_CALL PrevClose() = 0;       /* 8 */
    virtual double VA_CALL UpperLimit() = 0;      /* 9 */
    virtual double VA_CALL LowerLimit() = 0;      /* 10 */
    virtual double VA_CALL Amount() = 0;          /* 11 */
    virtual int32_t VA_CALL Volume() = 0;         /* 12 */
    virtual int32_t VA_CALL MinuteIndex() = 0;    /* 13 */
    virtual int32_t VA_CALL SecondPart() = 0;     /* 14 */
    virtual double VA_CALL FuturesValue() = 0;    /* 15 */
    virtual void VA_CALL Slot16() = 0;
    virtual void VA_CALL Slot17() = 0;
    virtual void VA_CALL Slot18() = 0;
    virtual void VA_CALL Slot19() = 0;
    virtual double VA_CALL OptionValue() = 0;      /* 20 */
    virtual int32_t VA_CALL OptionInt() = 0;       /* 21 */
    virtual const char *VA_CALL OptionText() = 0;  /* 22 */
    virtual void VA_CALL Slot23() = 0;
    virtual void VA_CALL Slot24() = 0;
    virtual double VA_CALL Value25() = 0; /* 25 */
    virtual void VA_CALL Slot26() = 0;
    virtual void VA_CALL Slot27() = 0;
    virtual void VA_CALL Slot28() = 0;
    virtual void VA_CALL Slot29() = 0;
    virtual void VA_CALL Slot30() = 0;
    virtual void VA_CALL Slot31() = 0;
    virtual double VA_CALL Value32() = 0; /* 32 */
    virtual double VA_CALL Value33() = 0; /* 33 */
};

struct IOrderBook : IRefCounted {
    virtual int32_t VA_CALL LevelCount() = 0;                /* 3 */
    virtual const BookLevel *VA_CALL Bid(int32_t index) = 0; /* 4 */
    virtual const BookLevel *VA_CALL Ask(int32_t index) = 0; /* 5 */
};

struct IMinuteData : IRefCounted {
    virtual int32_t VA_CALL Count(int32_t *count) = 0;         /* 3: writes the count */
    virtual const MinuteItem *VA_CALL Item(int32_t index) = 0; /* 4 */
};

struct INeeqLevels : IRefCounted {
    virtual int32_t VA_CALL TimeStamp() = 0; /* 3 */
    virtual void VA_CALL Slot4() = 0;
    virtual void VA_CALL Slot5() = 0;
    virtual int32_t VA_CALL LevelCount() = 0;                /* 6 */
    virtual const BookLevel *VA_CALL Bid(int32_t index) = 0; /* 7 */
    virtual const BookLevel *VA_CALL Ask(int32_t index) = 0; /* 8 */
};

struct INeeqOrders : IRefCounted {
    virtual int32_t VA_CALL TimeStamp() = 0; /* 3 */
    virtual void VA_CALL Slot4() = 0;
    virtual void VA_CALL Slot5() = 0;
    virtual int32_t VA_CALL BidCount() = 0;                  /* 6 */
    virtual const BookLevel *VA_CALL Bid(int32_t index) = 0; /* 7 */
    virtual int32_t VA_CALL AskCount() = 0;                  /* 8 */
    virtual const BookLevel *VA_CALL Ask(int32_t index) = 0; /* 9 */
};

struct INeeqCombined : IRefCounted {
    virtual INeeqOrders *VA_CALL Orders() = 0; /* 3 */
    virtual INeeqLevels *VA_CALL Levels() = 0; /* 4 */
};

struct IVcm : IRefCounted {
    virtual void VA_CALL Slot3() = 0;
    virtual double VA_CALL Upper() = 0;      /* 4 */
    virtual double VA_CALL Lower() = 0;      /* 5 */
    virtual int32_t VA_CALL StartTime() = 0; /* 6: HHMMSS */
    virtual int32_t VA_CALL EndTime() = 0;   /* 7: HHMMSS */
};

struct ICas : IRefCounted {
    virtual void VA_CALL Slot3() = 0;
    virtual double VA_CALL Upper() = 0; /* 4 */
    virtual double VA_CALL Lower() = 0; /* 5 */
};

struct ISgtStatus : IRefCounted {
    virtual void VA_CALL Slot3() = 0;
    virtual int64_t VA_CALL SpecialFlags() = 0; /* 4 */
};

struct ISgtQuota : IRefCounted {
    virtual int64_t VA_CALL Initial() = 0; /* 3 */
    virtual int64_t VA_CALL Balance() = 0; /* 4 */
    virtual void VA_CALL Slot5() = 0;
    virtual int32_t VA_CALL Status() = 0; /* 6 */
};

/* GetStockInfo: "cb" is the push callback or null, "flag" is -1. */
struct IStockInfo : IRefCounted {
    virtual IMinuteData *VA_CALL MinuteData(PushCallback cb, int32_t flag) = 0; /* 3 */
    virtual void VA_CALL Slot4() = 0;
    virtual ISimpleQuote *VA_CALL SimpleQuote(PushCallback cb, int32_t flag) = 0; /* 5 */
    virtual IOrderBook *VA_CALL OrderBook(PushCallback cb, int32_t flag) = 0;     /* 6 */
    virtual ICodeInfo *VA_CALL CodeInfo(void *none) = 0;                          /* 7 */
    virtual void VA_CALL Slot8() = 0;
    virtual void VA_CALL Slot9() = 0;
    virtual void VA_CALL Slot10() = 0;
    virtual void VA_CALL Slot11() = 0;
    virtual void VA_CALL Slot12() = 0;
    virtual void VA_CALL Slot13() = 0;
    virtual INeeqLevels *VA_CALL NeeqLevels(PushCallback cb, int32_t flag) = 0; /* 14 */
    virtual void VA_CALL Slot15() = 0;
    virtual INeeqOrders *VA_CALL NeeqOrders(PushCallback cb, int32_t flag) = 0; /* 16 */
};

/* The push message: borrowed by the push callback, never released by it. "none" is null. */
struct IPushMessage : IRefCounted {
    virtual void VA_CALL Slot3() = 0;
    virtual void VA_CALL Slot4() = 0;
    virtual ISimpleQuote *VA_CALL SimpleQuote(void *none, int32_t flag) = 0; /* 5 */
    virtual IOrderBook *VA_CALL OrderBook(void *none, int32_t flag) = 0;     /* 6 */
    virtual ICodeInfo *VA_CALL CodeInfo(void *none) = 0;                     /* 7 */
    virtual void VA_CALL Slot8() = 0;
    virtual void VA_CALL Slot9() = 0;
    virtual IMinuteData *VA_CALL MinuteData(void *none) = 0; /* 10 */
    virtual void VA_CALL Slot11() = 0;
    virtual void VA_CALL Slot12() = 0;
    virtual void VA_CALL Slot13() = 0;
    virtual INeeqLevels *VA_CALL NeeqLevels(void *none, int32_t flag) = 0; /* 14 */
    virtual void VA_CALL Slot15() = 0;
    virtual INeeqOrders *VA_CALL NeeqOrders(void *none, int32_t flag) = 0; /* 16 */
    virtual void VA_CALL Slot17() = 0;
    virtual void VA_CALL Slot18() = 0;
    virtual void VA_CALL Slot19() = 0;
    virtual void VA_CALL Slot20() = 0;
    virtual void VA_CALL Slot21() = 0;
    virtual void VA_CALL Slot22() = 0;
    virtual void VA_CALL Slot23() = 0;
    virtual void VA_CALL Slot24() = 0;
    virtual INeeqCombined *VA_CALL NeeqCombined(void *none, int32_t flag) = 0; /* 25 */
    virtual void VA_CALL Slot26() = 0;
    virtual void VA_CALL Slot27() = 0;
    virtual void VA_CALL Slot28() = 0;
    virtual IVcm *VA_CALL Vcm(void *none) = 0; /* 29 */
    virtual ICas *VA_CALL Cas(void *none) = 0; /* 30 */
    virtual void VA_CALL Slot31() = 0;
    virtual void VA_CALL Slot32() = 0;
    virtual void VA_CALL Slot33() = 0;
    virtual void VA_CALL Slot34() = 0;
    virtual void VA_CALL Slot35() = 0;
    virtual ISgtStatus *VA_CALL SgtStatus(void *none) = 0; /* 36 */
    virtual void VA_CALL Slot37() = 0;
    virtual ISgtQuota *VA_CALL SgtQuota(void *none) = 0; /* 38 */
};

struct IBatchItem : IRefCounted {
    virtual void VA_CALL Slot3() = 0;
    virtual const char *VA_CALL ApiCode() = 0;      /* 4 */
    virtual ISimpleQuote *VA_CALL SimpleQuote() = 0; /* 5 */
    virtual IOrderBook *VA_CALL OrderBook() = 0;     /* 6 */
};

/* CreatRealTimeEX, filled by GetRealTimeEx. */
struct IBatchRequest : IRefCounted {
    virtual int32_t VA_CALL ItemCount() = 0;               /* 3 */
    virtual IBatchItem *VA_CALL Item(int32_t index) = 0;   /* 4 */
};

/* ---- The thirteen functions, stdcall, in the order they are resolved ------------- */

typedef int32_t(VA_CALL *InitApiFn)(const char *configName, ConnectCallback onStatus, int32_t size);
typedef IMarketInfo *(VA_CALL *GetSupportMarketInfoFn)(int32_t marketType, int32_t size, int32_t *result);
typedef IStockInfo *(VA_CALL *GetStockInfoFn)(int32_t marketType, const char *code);
typedef int32_t(VA_CALL *SubStockFn)(int32_t operation, int32_t marketType, int32_t marketType2,
                                      const char *code, int32_t kindCount, const int32_t *kinds,
                                      PushCallback onPush, int32_t flag);
typedef int32_t(VA_CALL *UnInitApiFn)();
/* Resolved, never called by the provider. */
typedef int32_t(VA_CALL *SubStockExFn)(int32_t operation, int32_t marketType, int32_t codeCount,
                                        const char **codes, int32_t kindCount, const int32_t *kinds,
                                        PushCallback onPush, int32_t flag);
typedef IBatchRequest *(VA_CALL *CreatRealTimeEXFn)();
typedef int32_t(VA_CALL *GetRealTimeExFn)(IBatchRequest *request, int32_t marketType, int32_t codeCount,
                                           const char **codes, int32_t zero);
typedef int32_t(VA_CALL *SetApiParamFn)(int32_t zero, const void *accountBlock96);
typedef int64_t(VA_CALL *GetTotalSendbytesFn)();
typedef void(VA_CALL *ClearTotalSendbytesFn)();
typedef int64_t(VA_CALL *GetTotalRecebytesFn)();
typedef void(VA_CALL *ClearTotalRecebytesFn)();

constexpr int kFunctionCount = 13;
constexpr const char *kFunctionNames[kFunctionCount] = {
    "InitApi",         "GetSupportMarketInfo", "GetStockInfo",      "SubStock",
    "UnInitApi",       "SubStockEx",           "CreatRealTimeEX",   "GetRealTimeEx",
    "SetApiParam",     "GetTotalSendbytes",    "ClearTotalSendbytes", "GetTotalRecebytes",
    "ClearTotalRecebytes"};

/* SubStock operations. */
constexpr int32_t kSubUnsubscribe = 0;
constexpr int32_t kSubSubscribe = 1;
constexpr int32_t kSubOverlay = 2;

/* Connection states. */
constexpr int32_t kStateConnected = 6;

/* The account block of SetApiParam: user and password, zero-terminated, 48 bytes each. */
constexpr int kAccountBlockSize = 96;
constexpr int kAccountFieldSize = 48;

} // namespace veloapi

#endif /* VELOSHELL_API_QUOTE_API_H */
