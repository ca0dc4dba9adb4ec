#include "quote_objects.h"

#include <utility>

#include "controls.h"
#include "ref_object.h"

namespace vasim {
namespace {

using namespace veloapi;

// Common base of the objects that read one snapshot.
template <class Interface> class SnapshotObject : public RefObject<Interface> {
public:
    explicit SnapshotObject(SnapshotPtr snapshot) : s_(std::move(snapshot)) { s_->holders.Add(); }

protected:
    ~SnapshotObject() override { s_->holders.Drop(); }
    const Snapshot &s() const { return *s_; }
    SnapshotPtr s_;
};

// Valid indexes run from 0 to count - 1. With a count of 5, index 4 gives the last level, while 5
// and -1 give null, even though the array itself has room for kMaxLevels entries. The pointer
// leads into the snapshot, so it holds only as long as something keeps that alive.
const BookLevel *LevelAt(const BookLevel *levels, int32_t count, int32_t index) {
    return index >= 0 && index < count ? &levels[index] : nullptr;
}

// The object is an argument and so already built when the count is made; a dropped one never gets
// here. Only the kind decides the size, so a book with one level counts the same as a full one.
template <class T> T *Counted(int kind, T *object) {
    CountReceived(ObjectWireSize(kind));
    return object;
}

// The methods fill numbered places of the interface, and the unused places between them are marked
// with their numbers. A new value belongs in the place the interface gives it, not simply at the
// end.
class SimpleQuoteObject final : public SnapshotObject<ISimpleQuote> {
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
    // The number continues the count of the methods above: with Status as 3, the thirteen methods
    // up to FuturesValue take 3 to 15, so the first free place is 16.
    VA_UNUSED_SLOT(16)
    VA_UNUSED_SLOT(17)
    VA_UNUSED_SLOT(18)
    VA_UNUSED_SLOT(19)
    double VA_CALL OptionValue() override { return s().optionValue; }
    int32_t VA_CALL OptionInt() override { return s().optionInt; }
    // Points into the snapshot's string, so the caller must copy the text if it is needed after
    // the object is released.
    const char *VA_CALL OptionText() override { return s().optionText.c_str(); }
    VA_UNUSED_SLOT(23)
    VA_UNUSED_SLOT(24)
    double VA_CALL Value25() override { return s().value25; }
    VA_UNUSED_SLOT(26)
    VA_UNUSED_SLOT(27)
    VA_UNUSED_SLOT(28)
    VA_UNUSED_SLOT(29)
    VA_UNUSED_SLOT(30)
    VA_UNUSED_SLOT(31)
    double VA_CALL Value32() override { return s().value32; }
    double VA_CALL Value33() override { return s().value33; }
};

// One level count covers both sides, so an index that is valid for Bid is valid for Ask too.
class OrderBookObject final : public SnapshotObject<IOrderBook> {
public:
    using SnapshotObject::SnapshotObject;
    int32_t VA_CALL LevelCount() override { return s().levels; }
    const BookLevel *VA_CALL Bid(int32_t i) override { return LevelAt(s().bid, s().levels, i); }
    const BookLevel *VA_CALL Ask(int32_t i) override { return LevelAt(s().ask, s().levels, i); }
};

// Both strings are owned by the shared snapshot and stay valid until the last object holding it is
// gone.
class CodeInfoObject final : public SnapshotObject<ICodeInfo> {
public:
    using SnapshotObject::SnapshotObject;
    const char *VA_CALL ApiCode() override { return s().code.c_str(); }
    const char *VA_CALL Name() override { return s().name.c_str(); }
    VA_UNUSED_SLOT(5)
    char VA_CALL Status() override { return s().status; }
    VA_UNUSED_SLOT(7)
    int32_t VA_CALL MarketType() override { return s().type; }
};

// Unlike the snapshot objects, this one owns a finished list and keeps no snapshot. The list is
// not changed after construction, so item pointers stay valid for the object's life.
class MinuteDataObject final : public RefObject<IMinuteData> {
public:
    explicit MinuteDataObject(std::vector<MinuteItem> line) : line_(std::move(line)) {}
    int32_t VA_CALL Count(int32_t *count) override {
        // The return value is 0 with or without a place to store the count; a null pointer only
        // skips the store.
        if (count) *count = static_cast<int32_t>(line_.size());
        return 0;
    }
    const MinuteItem *VA_CALL Item(int32_t i) override {
        // The negative test must come before the cast to size_t, which would turn -1 into a huge
        // index.
        return i >= 0 && i < static_cast<int32_t>(line_.size()) ? &line_[static_cast<size_t>(i)] : nullptr;
    }

private:
    std::vector<MinuteItem> line_;
};

// Bounded by neeqLevels, which is separate from the levels count of the ordinary order book; the
// two must not be mixed up.
class NeeqLevelsObject final : public SnapshotObject<INeeqLevels> {
public:
    using SnapshotObject::SnapshotObject;
    int32_t VA_CALL TimeStamp() override { return s().timeStamp; }
    VA_UNUSED_SLOT(4)
    VA_UNUSED_SLOT(5)
    int32_t VA_CALL LevelCount() override { return s().neeqLevels; }
    const BookLevel *VA_CALL Bid(int32_t i) override { return LevelAt(s().neeqBid, s().neeqLevels, i); }
    const BookLevel *VA_CALL Ask(int32_t i) override { return LevelAt(s().neeqAsk, s().neeqLevels, i); }
};

// Bids and asks have counts of their own. With 3 bids and 1 ask, index 2 gives a bid but a null
// ask, so callers must loop over each side separately.
class NeeqOrdersObject final : public SnapshotObject<INeeqOrders> {
public:
    using SnapshotObject::SnapshotObject;
    int32_t VA_CALL TimeStamp() override { return s().timeStamp; }
    VA_UNUSED_SLOT(4)
    VA_UNUSED_SLOT(5)
    int32_t VA_CALL BidCount() override { return s().makerBidCount; }
    const BookLevel *VA_CALL Bid(int32_t i) override { return LevelAt(s().makerBid, s().makerBidCount, i); }
    int32_t VA_CALL AskCount() override { return s().makerAskCount; }
    const BookLevel *VA_CALL Ask(int32_t i) override { return LevelAt(s().makerAsk, s().makerAskCount, i); }
};

// Holds no parts: every call makes a new object with a reference the caller must release. Either
// part can come back null when the controls drop it, even though this object was delivered.
class NeeqCombinedObject final : public SnapshotObject<INeeqCombined> {
public:
    using SnapshotObject::SnapshotObject;
    INeeqOrders *VA_CALL Orders() override { return MakeNeeqOrders(s_); }
    INeeqLevels *VA_CALL Levels() override { return MakeNeeqLevels(s_); }
};

// The limits and times are those of the moment the snapshot was taken; later market steps show up
// only in a new object.
class VcmObject final : public SnapshotObject<IVcm> {
public:
    using SnapshotObject::SnapshotObject;
    VA_UNUSED_SLOT(3)
    double VA_CALL Upper() override { return s().vcmUpper; }
    double VA_CALL Lower() override { return s().vcmLower; }
    int32_t VA_CALL StartTime() override { return s().vcmStart; }
    int32_t VA_CALL EndTime() override { return s().vcmEnd; }
};

class CasObject final : public SnapshotObject<ICas> {
public:
    using SnapshotObject::SnapshotObject;
    VA_UNUSED_SLOT(3)
    double VA_CALL Upper() override { return s().casUpper; }
    double VA_CALL Lower() override { return s().casLower; }
};

class SgtStatusObject final : public SnapshotObject<ISgtStatus> {
public:
    using SnapshotObject::SnapshotObject;
    VA_UNUSED_SLOT(3)
    int64_t VA_CALL SpecialFlags() override { return s().sgtFlags; }
};

// Offered by market type, not by board, unlike the other Hong Kong objects; see HasQuota.
class SgtQuotaObject final : public SnapshotObject<ISgtQuota> {
public:
    using SnapshotObject::SnapshotObject;
    int64_t VA_CALL Initial() override { return s().quotaInitial; }
    int64_t VA_CALL Balance() override { return s().quotaBalance; }
    VA_UNUSED_SLOT(5)
    int32_t VA_CALL Status() override { return s().quotaStatus; }
};

// Has its own copy of the code, so an entry stays usable after the market info it came from is
// released.
class CodeEntryObject final : public RefObject<ICodeEntry> {
public:
    explicit CodeEntryObject(std::string code) : code_(std::move(code)) {}
    const char *VA_CALL Code() override { return code_.c_str(); }

private:
    std::string code_;
};

// The codes are moved in once and then only read, so the count and the valid indexes stay the same
// for the object's life.
class MarketInfoObject final : public RefObject<IMarketInfo> {
public:
    MarketInfoObject(int32_t status, std::vector<std::string> codes) : status_(status), codes_(std::move(codes)) {}
    int32_t VA_CALL Status() override { return status_; }
    VA_UNUSED_SLOT(4)
    VA_UNUSED_SLOT(5)
    VA_UNUSED_SLOT(6)
    VA_UNUSED_SLOT(7)
    VA_UNUSED_SLOT(8)
    VA_UNUSED_SLOT(9)
    int32_t VA_CALL CodeCount() override { return static_cast<int32_t>(codes_.size()); }
    ICodeEntry *VA_CALL CodeEntry(int32_t i) override {
        // Tested before the factory is called, so an index out of range neither reaches the drop
        // control nor counts as traffic.
        if (i < 0 || i >= static_cast<int32_t>(codes_.size())) return nullptr;
        return MakeCodeEntry(codes_[static_cast<size_t>(i)]);
    }

private:
    int32_t status_;
    std::vector<std::string> codes_;
};

// Quote and book are built from the same snapshot, so their prices agree however late the caller
// asks for them.
class BatchItemObject final : public SnapshotObject<IBatchItem> {
public:
    using SnapshotObject::SnapshotObject;
    VA_UNUSED_SLOT(3)
    const char *VA_CALL ApiCode() override { return s().code.c_str(); }
    ISimpleQuote *VA_CALL SimpleQuote() override { return MakeSimpleQuote(s_); }
    IOrderBook *VA_CALL OrderBook() override { return MakeOrderBook(s_); }
};

// Does not know which kind was pushed: each accessor builds its part from the snapshot on request
// and ignores its arguments. Parts that do not fit the instrument's board or type come back null
// from their factories.
class PushMessageObject final : public SnapshotObject<IPushMessage> {
public:
    using SnapshotObject::SnapshotObject;
    VA_UNUSED_SLOT(3)
    VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(void *, int32_t) override { return MakeSimpleQuote(s_); }
    IOrderBook *VA_CALL OrderBook(void *, int32_t) override { return MakeOrderBook(s_); }
    ICodeInfo *VA_CALL CodeInfo(void *) override { return MakeCodeInfo(s_); }
    VA_UNUSED_SLOT(8)
    VA_UNUSED_SLOT(9)
    IMinuteData *VA_CALL MinuteData(void *) override { return MakeMinuteData(s_); }
    VA_UNUSED_SLOT(11)
    VA_UNUSED_SLOT(12)
    VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(void *, int32_t) override { return MakeNeeqLevels(s_); }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(void *, int32_t) override { return MakeNeeqOrders(s_); }
    VA_UNUSED_SLOT(17)
    VA_UNUSED_SLOT(18)
    VA_UNUSED_SLOT(19)
    VA_UNUSED_SLOT(20)
    VA_UNUSED_SLOT(21)
    VA_UNUSED_SLOT(22)
    VA_UNUSED_SLOT(23)
    VA_UNUSED_SLOT(24)
    INeeqCombined *VA_CALL NeeqCombined(void *, int32_t) override { return MakeNeeqCombined(s_); }
    VA_UNUSED_SLOT(26)
    VA_UNUSED_SLOT(27)
    VA_UNUSED_SLOT(28)
    IVcm *VA_CALL Vcm(void *) override { return MakeVcm(s_); }
    ICas *VA_CALL Cas(void *) override { return MakeCas(s_); }
    VA_UNUSED_SLOT(31)
    VA_UNUSED_SLOT(32)
    VA_UNUSED_SLOT(33)
    VA_UNUSED_SLOT(34)
    VA_UNUSED_SLOT(35)
    ISgtStatus *VA_CALL SgtStatus(void *) override { return MakeSgtStatus(s_); }
    VA_UNUSED_SLOT(37)
    ISgtQuota *VA_CALL SgtQuota(void *) override { return MakeSgtQuota(s_); }
};

} // namespace

// The order of the tests matters here and in the factories below: a null snapshot ends the test
// early, so ShouldDrop is asked only for an object that could really be made.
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
// The line is built after the drop test, so a dropped object costs no work, and the null test also
// protects the dereference.
IMinuteData *MakeMinuteData(const SnapshotPtr &s) {
    if (!s || ShouldDrop(VA_SIM_OBJ_MINUTE_DATA)) return nullptr;
    return Counted(VA_SIM_OBJ_MINUTE_DATA, new MinuteDataObject(BuildMinuteLine(*s)));
}
// The board is tested before the drop control, so asking for NEEQ data of another board does not
// use up a drop.
INeeqLevels *MakeNeeqLevels(const SnapshotPtr &s) {
    if (!s || !s->HasNeeq() || ShouldDrop(VA_SIM_OBJ_NEEQ_LEVELS)) return nullptr;
    return Counted(VA_SIM_OBJ_NEEQ_LEVELS, new NeeqLevelsObject(s));
}
INeeqOrders *MakeNeeqOrders(const SnapshotPtr &s) {
    if (!s || !s->HasNeeq() || ShouldDrop(VA_SIM_OBJ_NEEQ_ORDERS)) return nullptr;
    return Counted(VA_SIM_OBJ_NEEQ_ORDERS, new NeeqOrdersObject(s));
}
// Passing here does not promise the parts, since each of them asks the drop control under its own
// kind later.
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
// No snapshot is needed, and an empty code list still gives an object, with a count of 0.
IMarketInfo *MakeMarketInfo(int32_t status, std::vector<std::string> codes) {
    if (ShouldDrop(VA_SIM_OBJ_MARKET_INFO)) return nullptr;
    return Counted(VA_SIM_OBJ_MARKET_INFO, new MarketInfoObject(status, std::move(codes)));
}
IBatchItem *MakeBatchItem(const SnapshotPtr &s) {
    if (!s || ShouldDrop(VA_SIM_OBJ_BATCH_ITEM)) return nullptr;
    return Counted(VA_SIM_OBJ_BATCH_ITEM, new BatchItemObject(s));
}
// Adds no traffic itself, as Session::Deliver counts the message. The parts are counted when the
// receiver asks for them.
IPushMessage *MakePushMessage(const SnapshotPtr &s) { return new PushMessageObject(s); }

} // namespace vasim
