#include "quote_objects.h"

#include <utility>

#include "controls.h"
#include "ref_object.h"

namespace vasim {
namespace {

using namespace veloapi;

// Common base of the objects that read one snapshot.
template <class Derived, class Interface> class SnapshotObject : public RefObject<Derived, Interface> {
public:
    explicit SnapshotObject(SnapshotPtr snapshot) : s_(std::move(snapshot)) {}

protected:
    const Snapshot &s() const { return *s_; }
    SnapshotPtr s_;
};

const BookLevel *LevelAt(const BookLevel *levels, int32_t count, int32_t index) {
    return index >= 0 && index < count ? &levels[index] : nullptr;
}

template <class T> T *Counted(int kind, T *object) {
    CountReceived(ObjectWireSize(kind));
    return object;
}

class SimpleQuoteObject final : public SnapshotObject<SimpleQuoteObject, ISimpleQuote> {
public:
    using SnapshotObject::SnapshotObject;
    char VA_CALL Status() override { return s().status; }
    double VA_CALL Open() override { return s().open; }
    double VA_CALL High() override { return s().high; }
    double VA_CALL Low() override { return s().low; }
    double VA_CALL Last() override { return s().last; }
    double VA_CALL PrevClose() override { return s().prevClose; }
    double VA_CALL UpperLimit() override { return s().upper; }
    double VA_CALL LowerLimit() override { return s().lower; }
    double VA_CALL Amount() override { return s().amount; }
    int32_t VA_CALL Volume() override { return s().volume; }
    int32_t VA_CALL MinuteIndex() override { return s().minuteIndex; }
    int32_t VA_CALL SecondPart() override { return s().secondPart; }
    double VA_CALL FuturesValue() override { return s().futuresValue; }
    void VA_CALL Slot16() override {}
    void VA_CALL Slot17() override {}
    void VA_CALL Slot18() override {}
    void VA_CALL Slot19() override {}
    double VA_CALL OptionValue() override { return s().optionValue; }
    int32_t VA_CALL OptionInt() override { return s().optionInt; }
    const char *VA_CALL OptionText() override { return s().optionText.c_str(); }
    void VA_CALL Slot23() override {}
    void VA_CALL Slot24() override {}
    double VA_CALL Value25() override { return s().value25; }
    void VA_CALL Slot26() override {}
    void VA_CALL Slot27() override {}
    void VA_CALL Slot28() override {}
    void VA_CALL Slot29() override {}
    void VA_CALL Slot30() override {}
    void VA_CALL Slot31() override {}
    double VA_CALL Value32() override { return s().value32; }
    double VA_CALL Value33() override { return s().value33; }
};

class OrderBookObject final : public SnapshotObject<OrderBookObject, IOrderBook> {
public:
    using SnapshotObject::SnapshotObject;
    int32_t VA_CALL LevelCount() override { return s().levels; }
    const BookLevel *VA_CALL Bid(int32_t i) override { return LevelAt(s().bid, s().levels, i); }
    const BookLevel *VA_CALL Ask(int32_t i) override { return LevelAt(s().ask, s().levels, i); }
};

class CodeInfoObject final : public SnapshotObject<CodeInfoObject, ICodeInfo> {
public:
    using SnapshotObject::SnapshotObject;
    const char *VA_CALL ApiCode() override { return s().code.c_str(); }
    const char *VA_CALL Name() override { return s().name.c_str(); }
    void VA_CALL Slot5() override {}
    char VA_CALL Status() override { return s().status; }
    void VA_CALL Slot7() override {}
    int32_t VA_CALL MarketType() override { return s().type; }
};

class MinuteDataObject final : public RefObject<MinuteDataObject, IMinuteData> {
public:
    explicit MinuteDataObject(std::vector<MinuteItem> line) : line_(std::move(line)) {}
    int32_t VA_CALL Count(int32_t *count) override {
        if (count) *count = static_cast<int32_t>(line_.size());
        return 0;
    }
    const MinuteItem *VA_CALL Item(int32_t i) override {
        return i >= 0 && i < static_cast<int32_t>(line_.size()) ? &line_[static_cast<size_t>(i)] : nullptr;
    }

private:
    std::vector<MinuteItem> line_;
};

class NeeqLevelsObject final : public SnapshotObject<NeeqLevelsObject, INeeqLevels> {
public:
    using SnapshotObject::SnapshotObject;
    int32_t VA_CALL TimeStamp() override { return s().timeStamp; }
    void VA_CALL Slot4() override {}
    void VA_CALL Slot5() override {}
    int32_t VA_CALL LevelCount() override { return s().neeqLevels; }
    const BookLevel *VA_CALL Bid(int32_t i) override { return LevelAt(s().neeqBid, s().neeqLevels, i); }
    const BookLevel *VA_CALL Ask(int32_t i) override { return LevelAt(s().neeqAsk, s().neeqLevels, i); }
};

class NeeqOrdersObject final : public SnapshotObject<NeeqOrdersObject, INeeqOrders> {
public:
    using SnapshotObject::SnapshotObject;
    int32_t VA_CALL TimeStamp() override { return s().timeStamp; }
    void VA_CALL Slot4() override {}
    void VA_CALL Slot5() override {}
    int32_t VA_CALL BidCount() override { return s().makerBidCount; }
    const BookLevel *VA_CALL Bid(int32_t i) override { return LevelAt(s().makerBid, s().makerBidCount, i); }
    int32_t VA_CALL AskCount() override { return s().makerAskCount; }
    const BookLevel *VA_CALL Ask(int32_t i) override { return LevelAt(s().makerAsk, s().makerAskCount, i); }
};

class NeeqCombinedObject final : public SnapshotObject<NeeqCombinedObject, INeeqCombined> {
public:
    using SnapshotObject::SnapshotObject;
    INeeqOrders *VA_CALL Orders() override { return MakeNeeqOrders(s_); }
    INeeqLevels *VA_CALL Levels() override { return MakeNeeqLevels(s_); }
};

class VcmObject final : public SnapshotObject<VcmObject, IVcm> {
public:
    using SnapshotObject::SnapshotObject;
    void VA_CALL Slot3() override {}
    double VA_CALL Upper() override { return s().vcmUpper; }
    double VA_CALL Lower() override { return s().vcmLower; }
    int32_t VA_CALL StartTime() override { return s().vcmStart; }
    int32_t VA_CALL EndTime() override { return s().vcmEnd; }
};

class CasObject final : public SnapshotObject<CasObject, ICas> {
public:
    using SnapshotObject::SnapshotObject;
    void VA_CALL Slot3() override {}
    double VA_CALL Upper() override { return s().casUpper; }
    double VA_CALL Lower() override { return s().casLower; }
};

class SgtStatusObject final : public SnapshotObject<SgtStatusObject, ISgtStatus> {
public:
    using SnapshotObject::SnapshotObject;
    void VA_CALL Slot3() override {}
    int64_t VA_CALL SpecialFlags() override { return s().sgtFlags; }
};

class SgtQuotaObject final : public SnapshotObject<SgtQuotaObject, ISgtQuota> {
public:
    using SnapshotObject::SnapshotObject;
    int64_t VA_CALL Initial() override { return s().quotaInitial; }
    int64_t VA_CALL Balance() override { return s().quotaBalance; }
    void VA_CALL Slot5() override {}
    int32_t VA_CALL Status() override { return s().quotaStatus; }
};

class CodeEntryObject final : public RefObject<CodeEntryObject, ICodeEntry> {
public:
    explicit CodeEntryObject(std::string code) : code_(std::move(code)) {}
    const char *VA_CALL Code() override { return code_.c_str(); }

private:
    std::string code_;
};

class MarketInfoObject final : public RefObject<MarketInfoObject, IMarketInfo> {
public:
    MarketInfoObject(int32_t status, std::vector<std::string> codes) : status_(status), codes_(std::move(codes)) {}
    int32_t VA_CALL Status() override { return status_; }
    void VA_CALL Slot4() override {}
    void VA_CALL Slot5() override {}
    void VA_CALL Slot6() override {}
    void VA_CALL Slot7() override {}
    void VA_CALL Slot8() override {}
    void VA_CALL Slot9() override {}
    int32_t VA_CALL CodeCount() override { return static_cast<int32_t>(codes_.size()); }
    ICodeEntry *VA_CALL CodeEntry(int32_t i) override {
        if (i < 0 || i >= static_cast<int32_t>(codes_.size())) return nullptr;
        return MakeCodeEntry(codes_[static_cast<size_t>(i)]);
    }

private:
    int32_t status_;
    std::vector<std::string> codes_;
};

class BatchItemObject final : public SnapshotObject<BatchItemObject, IBatchItem> {
public:
    using SnapshotObject::SnapshotObject;
    void VA_CALL Slot3() override {}
    const char *VA_CALL ApiCode() override { return s().code.c_str(); }
    ISimpleQuote *VA_CALL SimpleQuote() override { return MakeSimpleQuote(s_); }
    IOrderBook *VA_CALL OrderBook() override { return MakeOrderBook(s_); }
};

class PushMessageObject final : public SnapshotObject<PushMessageObject, IPushMessage> {
public:
    using SnapshotObject::SnapshotObject;
    void VA_CALL Slot3() override {}
    void VA_CALL Slot4() override {}
    ISimpleQuote *VA_CALL SimpleQuote(void *, int32_t) override { return MakeSimpleQuote(s_); }
    IOrderBook *VA_CALL OrderBook(void *, int32_t) override { return MakeOrderBook(s_); }
    ICodeInfo *VA_CALL CodeInfo(void *) override { return MakeCodeInfo(s_); }
    void VA_CALL Slot8() override {}
    void VA_CALL Slot9() override {}
    IMinuteData *VA_CALL MinuteData(void *) override { return MakeMinuteData(s_); }
    void VA_CALL Slot11() override {}
    void VA_CALL Slot12() override {}
    void VA_CALL Slot13() override {}
    INeeqLevels *VA_CALL NeeqLevels(void *, int32_t) override { return MakeNeeqLevels(s_); }
    void VA_CALL Slot15() override {}
    INeeqOrders *VA_CALL NeeqOrders(void *, int32_t) override { return MakeNeeqOrders(s_); }
    void VA_CALL Slot17() override {}
    void VA_CALL Slot18() override {}
    void VA_CALL Slot19() override {}
    void VA_CALL Slot20() override {}
    void VA_CALL Slot21() override {}
    void VA_CALL Slot22() override {}
    void VA_CALL Slot23() override {}
    void VA_CALL Slot24() override {}
    INeeqCombined *VA_CALL NeeqCombined(void *, int32_t) override { return MakeNeeqCombined(s_); }
    void VA_CALL Slot26() override {}
    void VA_CALL Slot27() override {}
    void VA_CALL Slot28() override {}
    IVcm *VA_CALL Vcm(void *) override { return MakeVcm(s_); }
    ICas *VA_CALL Cas(void *) override { return MakeCas(s_); }
    void VA_CALL Slot31() override {}
    void VA_CALL Slot32() override {}
    void VA_CALL Slot33() override {}
    void VA_CALL Slot34() override {}
    void VA_CALL Slot35() override {}
    ISgtStatus *VA_CALL SgtStatus(void *) override { return MakeSgtStatus(s_); }
    void VA_CALL Slot37() override {}
    ISgtQuota *VA_CALL SgtQuota(void *) override { return MakeSgtQuota(s_); }
};

} // namespace

ISimpleQuote *MakeSimpleQuote(const SnapshotPtr &s) {
    if (!s || ShouldDrop(VA_SIM_OBJ_SIMPLE_QUOTE)) return nullptr;
    return Counted(VA_SIM_OBJ_SIMPLE_QUOTE, new SimpleQuoteObject(s));
}
IOrderBook *MakeOrderBook(const SnapshotPtr &s) {
    if (!s || ShouldDrop(VA_SIM_OBJ_ORDER_BOOK)) return nullptr;
    return Counted(VA_SIM_OBJ_ORDER_BOOK, new OrderBookObject(s));
}
ICodeInfo *MakeCodeInfo(const SnapshotPtr &s) {
    if (!s || ShouldDrop(VA_SIM_OBJ_CODE_INFO)) return nullptr;
    return Counted(VA_SIM_OBJ_CODE_INFO, new CodeInfoObject(s));
}
IMinuteData *MakeMinuteData(const SnapshotPtr &s) {
    if (!s || ShouldDrop(VA_SIM_OBJ_MINUTE_DATA)) return nullptr;
    return Counted(VA_SIM_OBJ_MINUTE_DATA, new MinuteDataObject(BuildMinuteLine(*s)));
}
INeeqLevels *MakeNeeqLevels(const SnapshotPtr &s) {
    if (!s || !s->HasNeeq() || ShouldDrop(VA_SIM_OBJ_NEEQ_LEVELS)) return nullptr;
    return Counted(VA_SIM_OBJ_NEEQ_LEVELS, new NeeqLevelsObject(s));
}
INeeqOrders *MakeNeeqOrders(const SnapshotPtr &s) {
    if (!s || !s->HasNeeq() || ShouldDrop(VA_SIM_OBJ_NEEQ_ORDERS)) return nullptr;
    return Counted(VA_SIM_OBJ_NEEQ_ORDERS, new NeeqOrdersObject(s));
}
INeeqCombined *MakeNeeqCombined(const SnapshotPtr &s) {
    if (!s || !s->HasNeeq() || ShouldDrop(VA_SIM_OBJ_NEEQ_COMBINED)) return nullptr;
    return Counted(VA_SIM_OBJ_NEEQ_COMBINED, new NeeqCombinedObject(s));
}
IVcm *MakeVcm(const SnapshotPtr &s) {
    if (!s || !s->HasHongKong() || ShouldDrop(VA_SIM_OBJ_VCM)) return nullptr;
    return Counted(VA_SIM_OBJ_VCM, new VcmObject(s));
}
ICas *MakeCas(const SnapshotPtr &s) {
    if (!s || !s->HasHongKong() || ShouldDrop(VA_SIM_OBJ_CAS)) return nullptr;
    return Counted(VA_SIM_OBJ_CAS, new CasObject(s));
}
ISgtStatus *MakeSgtStatus(const SnapshotPtr &s) {
    if (!s || !s->HasHongKong() || ShouldDrop(VA_SIM_OBJ_SGT_STATUS)) return nullptr;
    return Counted(VA_SIM_OBJ_SGT_STATUS, new SgtStatusObject(s));
}
ISgtQuota *MakeSgtQuota(const SnapshotPtr &s) {
    if (!s || !s->HasQuota() || ShouldDrop(VA_SIM_OBJ_SGT_QUOTA)) return nullptr;
    return Counted(VA_SIM_OBJ_SGT_QUOTA, new SgtQuotaObject(s));
}
ICodeEntry *MakeCodeEntry(const std::string &code) {
    if (ShouldDrop(VA_SIM_OBJ_CODE_ENTRY)) return nullptr;
    return Counted(VA_SIM_OBJ_CODE_ENTRY, new CodeEntryObject(code));
}
IMarketInfo *MakeMarketInfo(int32_t status, std::vector<std::string> codes) {
    if (ShouldDrop(VA_SIM_OBJ_MARKET_INFO)) return nullptr;
    return Counted(VA_SIM_OBJ_MARKET_INFO, new MarketInfoObject(status, std::move(codes)));
}
IBatchItem *MakeBatchItem(const SnapshotPtr &s) {
    if (!s || ShouldDrop(VA_SIM_OBJ_BATCH_ITEM)) return nullptr;
    return Counted(VA_SIM_OBJ_BATCH_ITEM, new BatchItemObject(s));
}
IPushMessage *MakePushMessage(const SnapshotPtr &s) { return new PushMessageObject(s); }

} // namespace vasim
