/*
 * Answers quote API calls in tests from data the test has set. The function table leads to free
 * functions, and those that need data forward to the current FakeQuoteApi, which looks up
 * instruments, market statuses or scripted answers under its mutex. Answers are mostly heap
 * objects with their own copies of the data, so a later change to an instrument does not reach an
 * object already handed out. Push works the other way round: it wraps a stored instrument in a
 * message and calls the subscriber's callback. Requests are logged per fake, while operations on
 * the objects go to a process-wide record.
 */
#include "fake_quote_api.h"

#include <cstring>

#include "harness/quote_object.h"

namespace vs::testkit {

using namespace veloapi;

namespace {

// The API functions carry no context argument, so they find their fake through this pointer. The
// constructor sets it and the destructor clears it.
std::atomic<FakeQuoteApi *> g_current{nullptr};
// Constructions minus destructions of the Counted objects below. A test that sees it return to its
// earlier value knows that the objects made in between were released.
std::atomic<int> g_live{0};

// The quote API operations called while recording, as "<object>.<operation>" (":<index>"
// for the indexed ones), in call order.
std::atomic<bool> g_recording{false};
// Guards g_record. It is separate from a fake's mutex because the answer objects call Note without
// knowing any fake.
std::mutex g_recordMutex;
std::vector<std::string> g_record;

// The flag is tested before the text is built, so calls outside a recording cost little.
// Note("book.4", 2) records "book.4:2"; a negative index adds no suffix, so Bid(-1) is recorded as
// plain "book.4".
void Note(const char *operation, int32_t index = -1) {
    if (!g_recording.load(std::memory_order_relaxed)) return;
    std::string entry = operation;
    if (index >= 0) entry += ":" + std::to_string(index);
    std::lock_guard<std::mutex> lock(g_recordMutex);
    g_record.push_back(std::move(entry));
}

// Objects alive over all fakes (LiveObjects).
template <class I> class Counted : public harness::Counted<I> {
public:
    Counted() { ++g_live; }
    // The base destructor is virtual, as override requires, so the count also falls when an object
    // is deleted through a base pointer.
    ~Counted() override { --g_live; }
};

// Answers from its own copy of a FakeQuote. The number in each note is the operation's place in
// the interface, and the VA_UNUSED_SLOT entries account for the numbers in between.
class FakeSimpleQuoteObject : public Counted<ISimpleQuote> {
public:
    explicit FakeSimpleQuoteObject(const FakeQuote &q) : q_(q) {}
    char VA_CALL Status() override { Note("quote.3"); return q_.status; }
    double VA_CALL Open() override { Note("quote.4"); return q_.open; }
    double VA_CALL High() override { Note("quote.5"); return q_.high; }
    double VA_CALL Low() override { Note("quote.6"); return q_.low; }
    double VA_CALL Last() override { Note("quote.7"); return q_.last; }
    double VA_CALL PrevClose() override { Note("quote.8"); return q_.prevClose; }
    double VA_CALL UpperLimit() override { Note("quote.9"); return q_.upper; }
    double VA_CALL LowerLimit() override { Note("quote.10"); return q_.lower; }
    double VA_CALL Amount() override { Note("quote.11"); return q_.amount; }
    int32_t VA_CALL Volume() override { Note("quote.12"); return q_.volume; }
    int32_t VA_CALL MinuteIndex() override { Note("quote.13"); return q_.minuteIndex; }
    int32_t VA_CALL SecondPart() override { Note("quote.14"); return q_.secondPart; }
    double VA_CALL FuturesValue() override { Note("quote.15"); return q_.futuresValue; }
    VA_UNUSED_SLOT(16) VA_UNUSED_SLOT(17) VA_UNUSED_SLOT(18) VA_UNUSED_SLOT(19)
    double VA_CALL OptionValue() override { Note("quote.20"); return q_.optionValue; }
    int32_t VA_CALL OptionInt() override { Note("quote.21"); return q_.optionInt; }
    // The pointer leads into this object's copy and is valid only while the object lives.
    const char *VA_CALL OptionText() override { Note("quote.22"); return q_.optionText.c_str(); }
    VA_UNUSED_SLOT(23) VA_UNUSED_SLOT(24)
    double VA_CALL Value25() override { Note("quote.25"); return q_.value25; }
    VA_UNUSED_SLOT(26) VA_UNUSED_SLOT(27) VA_UNUSED_SLOT(28) VA_UNUSED_SLOT(29) VA_UNUSED_SLOT(30) VA_UNUSED_SLOT(31)
    double VA_CALL Value32() override { Note("quote.32"); return q_.value32; }
    double VA_CALL Value33() override { Note("quote.33"); return q_.value33; }

private:
    FakeQuote q_;
};

// One order book with bids and asks copied at construction. The vectors do not change afterwards,
// so a level pointer stays valid as long as the object does.
class FakeOrderBookObject : public Counted<IOrderBook> {
public:
    FakeOrderBookObject(std::vector<BookLevel> bids, std::vector<BookLevel> asks)
        : bids_(std::move(bids)), asks_(std::move(asks)) {}
    // The bids alone set the count. With five bids and three asks it is 5, and Ask(3) and Ask(4)
    // give the empty level.
    int32_t VA_CALL LevelCount() override { Note("book.3"); return static_cast<int32_t>(bids_.size()); }
    const BookLevel *VA_CALL Bid(int32_t i) override { Note("book.4", i); return At(bids_, i); }
    const BookLevel *VA_CALL Ask(int32_t i) override { Note("book.5", i); return At(asks_, i); }

private:
    // Never returns null: an index outside the vector, negative ones included, gives a shared
    // level of zeros.
    static const BookLevel *At(const std::vector<BookLevel> &v, int32_t i) {
        static const BookLevel empty{0, 0};
        return i >= 0 && i < static_cast<int32_t>(v.size()) ? &v[static_cast<size_t>(i)] : &empty;
    }
    std::vector<BookLevel> bids_, asks_;
};

class FakeCodeInfoObject : public Counted<ICodeInfo> {
public:
    explicit FakeCodeInfoObject(const FakeInstrument &i) : code_(i.apiCode), name_(i.name), status_(i.infoStatus),
                                                         type_(i.marketType) {}
    const char *VA_CALL ApiCode() override { Note("info.3"); return code_.c_str(); }
    const char *VA_CALL Name() override { Note("info.4"); return name_.c_str(); }
    VA_UNUSED_SLOT(5)
    char VA_CALL Status() override { Note("info.6"); return status_; }
    VA_UNUSED_SLOT(7)
    int32_t VA_CALL MarketType() override { Note("info.8"); return type_; }

private:
    std::string code_, name_;
    char status_;
    int32_t type_;
};

// Minute data that can be made to break off: Count reports the full number of items while Item
// returns null from missingFrom on. A negative missingFrom turns this off.
class FakeMinuteDataObject : public Counted<IMinuteData> {
public:
    FakeMinuteDataObject(std::vector<MinuteItem> items, int32_t missingFrom)
        : items_(std::move(items)), missingFrom_(missingFrom) {}
    // The count is given both through the pointer, which may be null, and as the result.
    int32_t VA_CALL Count(int32_t *count) override { Note("minutes.3");
        if (count) *count = static_cast<int32_t>(items_.size());
        return static_cast<int32_t>(items_.size());
    }
    const MinuteItem *VA_CALL Item(int32_t i) override { Note("minutes.4", i);
        static const MinuteItem empty{0, 0, 0};
        // With five items and missingFrom 3, Count gives 5, items 0 to 2 exist, and 3 and 4 are
        // null. This test comes before the range test, so an index past the end is null too,
        // whereas without missingFrom it gives the empty item.
        if (missingFrom_ >= 0 && i >= missingFrom_) return nullptr;
        return i >= 0 && i < static_cast<int32_t>(items_.size()) ? &items_[static_cast<size_t>(i)] : &empty;
    }

private:
    std::vector<MinuteItem> items_;
    int32_t missingFrom_;
};

// The level lookup shared by the two NEEQ objects below: a pointer into v, or a static level of
// zeros when the index is out of range.
const BookLevel *LevelAt(const std::vector<BookLevel> &v, int32_t i) {
    static const BookLevel empty{0, 0};
    return i >= 0 && i < static_cast<int32_t>(v.size()) ? &v[static_cast<size_t>(i)] : &empty;
}

// Built from the instrument's neeqBids and neeqAsks. As in the order book, the level count is the
// number of bids, and missing asks read as zeros.
class FakeNeeqLevelsObject : public Counted<INeeqLevels> {
public:
    explicit FakeNeeqLevelsObject(const FakeInstrument &i) : bids_(i.neeqBids), asks_(i.neeqAsks), time_(i.neeqTime) {}
    int32_t VA_CALL TimeStamp() override { Note("levels.3"); return time_; }
    VA_UNUSED_SLOT(4) VA_UNUSED_SLOT(5)
    int32_t VA_CALL LevelCount() override { Note("levels.6"); return static_cast<int32_t>(bids_.size()); }
    const BookLevel *VA_CALL Bid(int32_t i) override { Note("levels.7", i); return LevelAt(bids_, i); }
    const BookLevel *VA_CALL Ask(int32_t i) override { Note("levels.8", i); return LevelAt(asks_, i); }

private:
    std::vector<BookLevel> bids_, asks_;
    int32_t time_;
};

// Built from makerBids and makerAsks, with the same neeqTime as the levels object. Each side has
// its own count here, so the two may differ in length.
class FakeNeeqOrdersObject : public Counted<INeeqOrders> {
public:
    explicit FakeNeeqOrdersObject(const FakeInstrument &i) : bids_(i.makerBids), asks_(i.makerAsks), time_(i.neeqTime) {}
    int32_t VA_CALL TimeStamp() override { Note("orders.3"); return time_; }
    VA_UNUSED_SLOT(4) VA_UNUSED_SLOT(5)
    int32_t VA_CALL BidCount() override { Note("orders.6"); return static_cast<int32_t>(bids_.size()); }
    const BookLevel *VA_CALL Bid(int32_t i) override { Note("orders.7", i); return LevelAt(bids_, i); }
    int32_t VA_CALL AskCount() override { Note("orders.8"); return static_cast<int32_t>(asks_.size()); }
    const BookLevel *VA_CALL Ask(int32_t i) override { Note("orders.9", i); return LevelAt(asks_, i); }

private:
    std::vector<BookLevel> bids_, asks_;
    int32_t time_;
};

// Keeps the whole instrument because its two parts are created only when asked for. Each call
// makes a new object that counts as live until it is released.
class FakeNeeqCombinedObject : public Counted<INeeqCombined> {
public:
    explicit FakeNeeqCombinedObject(const FakeInstrument &i) : i_(i) {}
    INeeqOrders *VA_CALL Orders() override { Note("combined.3"); return new FakeNeeqOrdersObject(i_); }
    // Levels are null without hasNeeq, but Orders above does not test the flag and returns an
    // object even when both of its lists are empty.
    INeeqLevels *VA_CALL Levels() override { Note("combined.4"); return i_.hasNeeq ? new FakeNeeqLevelsObject(i_) : nullptr; }

private:
    FakeInstrument i_;
};

class FakeVcmObject : public Counted<IVcm> {
public:
    explicit FakeVcmObject(const FakeInstrument &i) : i_(i) {}
    VA_UNUSED_SLOT(3)
    double VA_CALL Upper() override { Note("vcm.4"); return i_.vcmUpper; }
    double VA_CALL Lower() override { Note("vcm.5"); return i_.vcmLower; }
    int32_t VA_CALL StartTime() override { Note("vcm.6"); return i_.vcmStart; }
    int32_t VA_CALL EndTime() override { Note("vcm.7"); return i_.vcmEnd; }

private:
    FakeInstrument i_;
};

class FakeCasObject : public Counted<ICas> {
public:
    explicit FakeCasObject(const FakeInstrument &i) : upper_(i.casUpper), lower_(i.casLower) {}
    VA_UNUSED_SLOT(3)
    double VA_CALL Upper() override { Note("cas.4"); return upper_; }
    double VA_CALL Lower() override { Note("cas.5"); return lower_; }

private:
    double upper_, lower_;
};

class FakeSgtStatusObject : public Counted<ISgtStatus> {
public:
    explicit FakeSgtStatusObject(int64_t flags) : flags_(flags) {}
    VA_UNUSED_SLOT(3)
    int64_t VA_CALL SpecialFlags() override { Note("status.4"); return flags_; }

private:
    int64_t flags_;
};

class FakeSgtQuotaObject : public Counted<ISgtQuota> {
public:
    explicit FakeSgtQuotaObject(const FakeInstrument &i)
        : initial_(i.quotaInitial), balance_(i.quotaBalance), status_(i.quotaStatus) {}
    int64_t VA_CALL Initial() override { Note("quota.3"); return initial_; }
    int64_t VA_CALL Balance() override { Note("quota.4"); return balance_; }
    VA_UNUSED_SLOT(5)
    int32_t VA_CALL Status() override { Note("quota.6"); return status_; }

private:
    int64_t initial_, balance_;
    int32_t status_;
};

// Gives out the parts of one instrument as it was when GetStockInfo ran. A part whose has-flag is
// off comes back as null, which lets a test present an instrument with pieces missing. The
// callback and number arguments are ignored, so asking for a part subscribes to nothing.
class FakeStockInfoObject : public Counted<IStockInfo> {
public:
    explicit FakeStockInfoObject(const FakeInstrument &i) : i_(i) {}
    IMinuteData *VA_CALL MinuteData(PushCallback, int32_t) override {
        return i_.hasMinutes ? new FakeMinuteDataObject(i_.minutes, i_.minutesMissingFrom) : nullptr;
    }
    VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(PushCallback, int32_t) override {
        return i_.hasQuote ? new FakeSimpleQuoteObject(i_.quote) : nullptr;
    }
    IOrderBook *VA_CALL OrderBook(PushCallback, int32_t) override {
        return i_.hasBook ? new FakeOrderBookObject(i_.bids, i_.asks) : nullptr;
    }
    ICodeInfo *VA_CALL CodeInfo(void *) override { return i_.hasInfo ? new FakeCodeInfoObject(i_) : nullptr; }
    VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9) VA_UNUSED_SLOT(10) VA_UNUSED_SLOT(11) VA_UNUSED_SLOT(12) VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(PushCallback, int32_t) override {
        return i_.hasNeeq ? new FakeNeeqLevelsObject(i_) : nullptr;
    }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(PushCallback, int32_t) override {
        return i_.hasNeeq ? new FakeNeeqOrdersObject(i_) : nullptr;
    }

private:
    FakeInstrument i_;
};

// A push message is borrowed by the callback: the fake keeps it on the stack of Push.
class FakePushMessage : public harness::Uncounted<IPushMessage> {
public:
    // The message copies the instrument, and the objects it hands out copy their data again, so
    // they may outlive the message itself.
    explicit FakePushMessage(const FakeInstrument &i) : i_(i) {}
    // The operations below call Note before they test the has-flag, so a request that is answered
    // with null still appears in the record.
    VA_UNUSED_SLOT(3) VA_UNUSED_SLOT(4)
    ISimpleQuote *VA_CALL SimpleQuote(void *, int32_t) override { Note("msg.5");
        return i_.hasQuote ? new FakeSimpleQuoteObject(i_.quote) : nullptr;
    }
    IOrderBook *VA_CALL OrderBook(void *, int32_t) override { Note("msg.6");
        return i_.hasBook ? new FakeOrderBookObject(i_.bids, i_.asks) : nullptr;
    }
    ICodeInfo *VA_CALL CodeInfo(void *) override { Note("msg.7"); return i_.hasInfo ? new FakeCodeInfoObject(i_) : nullptr; }
    VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9)
    IMinuteData *VA_CALL MinuteData(void *) override { Note("msg.10");
        return i_.hasMinutes ? new FakeMinuteDataObject(i_.minutes, i_.minutesMissingFrom) : nullptr;
    }
    VA_UNUSED_SLOT(11) VA_UNUSED_SLOT(12) VA_UNUSED_SLOT(13)
    INeeqLevels *VA_CALL NeeqLevels(void *, int32_t) override { Note("msg.14");
        return i_.hasNeeq ? new FakeNeeqLevelsObject(i_) : nullptr;
    }
    VA_UNUSED_SLOT(15)
    INeeqOrders *VA_CALL NeeqOrders(void *, int32_t) override { Note("msg.16");
        return i_.hasNeeq ? new FakeNeeqOrdersObject(i_) : nullptr;
    }
    VA_UNUSED_SLOT(17) VA_UNUSED_SLOT(18) VA_UNUSED_SLOT(19) VA_UNUSED_SLOT(20) VA_UNUSED_SLOT(21) VA_UNUSED_SLOT(22) VA_UNUSED_SLOT(23) VA_UNUSED_SLOT(24)
    INeeqCombined *VA_CALL NeeqCombined(void *, int32_t) override { Note("msg.25"); return new FakeNeeqCombinedObject(i_); }
    VA_UNUSED_SLOT(26) VA_UNUSED_SLOT(27) VA_UNUSED_SLOT(28)
    IVcm *VA_CALL Vcm(void *) override { Note("msg.29"); return i_.hasVcm ? new FakeVcmObject(i_) : nullptr; }
    ICas *VA_CALL Cas(void *) override { Note("msg.30"); return i_.hasCas ? new FakeCasObject(i_) : nullptr; }
    VA_UNUSED_SLOT(31) VA_UNUSED_SLOT(32) VA_UNUSED_SLOT(33) VA_UNUSED_SLOT(34) VA_UNUSED_SLOT(35)
    ISgtStatus *VA_CALL SgtStatus(void *) override { Note("msg.36"); return i_.hasSgt ? new FakeSgtStatusObject(i_.sgtFlags) : nullptr; }
    VA_UNUSED_SLOT(37)
    ISgtQuota *VA_CALL SgtQuota(void *) override { Note("msg.38"); return i_.hasQuota ? new FakeSgtQuotaObject(i_) : nullptr; }

private:
    FakeInstrument i_;
};

// Owns its code, so the text does not depend on the market info object that created the entry.
class FakeCodeEntryObject : public Counted<ICodeEntry> {
public:
    explicit FakeCodeEntryObject(std::string code) : code_(std::move(code)) {}
    const char *VA_CALL Code() override { return code_.c_str(); }

private:
    std::string code_;
};

class FakeMarketInfoObject : public Counted<IMarketInfo> {
public:
    FakeMarketInfoObject(int32_t status, std::vector<std::string> codes) : status_(status), codes_(std::move(codes)) {}
    int32_t VA_CALL Status() override { return status_; }
    VA_UNUSED_SLOT(4) VA_UNUSED_SLOT(5) VA_UNUSED_SLOT(6) VA_UNUSED_SLOT(7) VA_UNUSED_SLOT(8) VA_UNUSED_SLOT(9)
    int32_t VA_CALL CodeCount() override { return static_cast<int32_t>(codes_.size()); }
    // Each call creates a new entry object; an index outside the list gives null.
    ICodeEntry *VA_CALL CodeEntry(int32_t i) override {
        return i >= 0 && i < static_cast<int32_t>(codes_.size()) ? new FakeCodeEntryObject(codes_[static_cast<size_t>(i)])
                                                                 : nullptr;
    }

private:
    int32_t status_;
    std::vector<std::string> codes_;
};

// One instrument of a batch answer. Its quote and book follow the has-flags in the same way as
// those of FakeStockInfoObject.
class FakeBatchItemObject : public Counted<IBatchItem> {
public:
    explicit FakeBatchItemObject(const FakeInstrument &i) : i_(i) {}
    VA_UNUSED_SLOT(3)
    const char *VA_CALL ApiCode() override { return i_.apiCode.c_str(); }
    ISimpleQuote *VA_CALL SimpleQuote() override { return i_.hasQuote ? new FakeSimpleQuoteObject(i_.quote) : nullptr; }
    IOrderBook *VA_CALL OrderBook() override {
        return i_.hasBook ? new FakeOrderBookObject(i_.bids, i_.asks) : nullptr;
    }

private:
    FakeInstrument i_;
};

// Starts empty and is filled by FakeQuoteApi::FillBatch. items_ and present_ run in parallel, and
// Add must extend both so that one index fits both.
class FakeBatchRequestObject : public Counted<IBatchRequest> {
public:
    int32_t VA_CALL ItemCount() override { return static_cast<int32_t>(items_.size()); }
    IBatchItem *VA_CALL Item(int32_t i) override {
        // An item that is not present still counts in ItemCount. With two items, the second added
        // as not present, ItemCount is 2 and Item(1) is null.
        if (i < 0 || i >= static_cast<int32_t>(items_.size()) || !present_[static_cast<size_t>(i)]) return nullptr;
        return new FakeBatchItemObject(items_[static_cast<size_t>(i)]);
    }
    void Add(const FakeInstrument &i, bool present) {
        items_.push_back(i);
        present_.push_back(present);
    }

private:
    std::vector<FakeInstrument> items_;
    std::vector<bool> present_;
};

#undef PH

// Needs a living FakeQuoteApi: the pointer is dereferenced without a test, so functions that
// forward through here must not be called before one is built or after it is gone.
FakeQuoteApi &Fake() { return *g_current.load(); }

IMarketInfo *VA_CALL FnGetSupportMarketInfo(int32_t type, int32_t size, int32_t *result) {
    // The result code is 0 even when the market is unknown; the caller learns of that from the
    // null object.
    if (result) *result = 0;
    return Fake().GetSupportMarketInfo(type, size);
}
IStockInfo *VA_CALL FnGetStockInfo(int32_t type, const char *code) { return Fake().GetStockInfo(type, code); }
int32_t VA_CALL FnSubStock(int32_t op, int32_t type, int32_t type2, const char *code, int32_t count,
                           const int32_t *kinds, PushCallback cb, int32_t flag) {
    return Fake().SubStock(op, type, type2, code, count, kinds, cb, flag);
}
// Hands the callback to the fake and reports success without calling it, so initialising does not
// by itself produce a connection event.
int32_t VA_CALL FnInitApi(const char *, ConnectCallback cb, int32_t) {
    Fake().SetConnectCallback(cb);
    return 0;
}
int32_t VA_CALL FnUnInitApi() { return 0; }
IBatchRequest *VA_CALL FnCreatRealTimeEX() { return Fake().CreateBatch(); }
int32_t VA_CALL FnGetRealTimeEx(IBatchRequest *request, int32_t type, int32_t count, const char **codes, int32_t) {
    return Fake().FillBatch(request, type, count, codes);
}
int32_t VA_CALL FnSetApiParam(int32_t, const void *block) {
    Fake().SetAccountBlock(block);
    return 0;
}
int64_t VA_CALL FnGetTotalSendbytes() { return 0; }
// Serves both clear entries of the table, since the byte totals are constantly 0.
void VA_CALL FnClear() {}
int64_t VA_CALL FnGetTotalRecebytes() { return 0; }
// Accepts the call but logs nothing: it does not show in SubStockCalls and does not change the
// callback that Push falls back on.
int32_t VA_CALL FnSubStockEx(int32_t, int32_t, int32_t, const char **, int32_t, const int32_t *, PushCallback,
                             int32_t) {
    return 0;
}

} // namespace

// The fake built last becomes the current one.
FakeQuoteApi::FakeQuoteApi() { g_current = this; }
FakeQuoteApi::~FakeQuoteApi() {
    FakeQuoteApi *self = this;
    // Clears the pointer only if it still names this fake, so destroying an older fake leaves a
    // newer one current. The exchange writes the found value into its first argument when it
    // fails, hence the local copy of this.
    g_current.compare_exchange_strong(self, nullptr);
}

FakeQuoteApi *FakeQuoteApi::Current() { return g_current.load(); }
int FakeQuoteApi::LiveObjects() { return g_live.load(); }

// The functions hold no state of their own. A table taken from one fake therefore reaches
// whichever fake is current at the time of the call.
QuoteApiFunctions FakeQuoteApi::Functions() const {
    QuoteApiFunctions f;
    f.InitApi = &FnInitApi;
    f.GetSupportMarketInfo = &FnGetSupportMarketInfo;
    f.GetStockInfo = &FnGetStockInfo;
    f.SubStock = &FnSubStock;
    f.UnInitApi = &FnUnInitApi;
    f.SubStockEx = &FnSubStockEx;
    f.CreatRealTimeEX = &FnCreatRealTimeEX;
    f.GetRealTimeEx = &FnGetRealTimeEx;
    f.SetApiParam = &FnSetApiParam;
    f.GetTotalSendbytes = &FnGetTotalSendbytes;
    f.ClearTotalSendbytes = &FnClear;
    f.GetTotalRecebytes = &FnGetTotalRecebytes;
    f.ClearTotalRecebytes = &FnClear;
    return f;
}

// Market type and API code together form the key, so the same code may exist in two markets.
// Setting a key again replaces the whole instrument.
void FakeQuoteApi::SetInstrument(const FakeInstrument &instrument) {
    std::lock_guard<std::mutex> lock(mutex_);
    instruments_[{instrument.marketType, instrument.apiCode}] = instrument;
}

// Returns a copy, or a default FakeInstrument for an unknown key, so a caller cannot tell the two
// apart by the lookup alone.
FakeInstrument FakeQuoteApi::Instrument(int32_t marketType, const std::string &apiCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = instruments_.find({marketType, apiCode});
    return it == instruments_.end() ? FakeInstrument{} : it->second;
}

// A market with neither a status nor a script is answered with null by GetSupportMarketInfo.
void FakeQuoteApi::SetMarketStatus(int32_t marketType, int32_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    statuses_[marketType] = status;
}

// The codes come with the market info whose type equals board, and are seen only once that market
// also has a status.
void FakeQuoteApi::SetHongKongCodes(int32_t board, std::vector<std::string> codes) {
    std::lock_guard<std::mutex> lock(mutex_);
    hongKongCodes_[board] = std::move(codes);
}

std::vector<SubStockCall> FakeQuoteApi::SubStockCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return subCalls_;
}

std::vector<StockInfoRequest> FakeQuoteApi::StockInfoRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stockInfoRequests_;
}

int FakeQuoteApi::MarketInfoRequests(int32_t marketType) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Uses find because operator[] would insert an entry and is not available in a const method.
    auto it = marketInfoRequests_.find(marketType);
    return it == marketInfoRequests_.end() ? 0 : it->second;
}

std::vector<int32_t> FakeQuoteApi::MarketInfoSizes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return marketInfoSizes_;
}

// Replaces any earlier script for the market. While the script holds answers it takes precedence
// over SetMarketStatus; an empty list brings the status back into use.
void FakeQuoteApi::ScriptMarket(int32_t marketType, std::vector<MarketAnswer> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    marketScripts_[marketType] = std::move(answers);
}

// Empties logs of earlier calls so that a test can look at one phase alone. Instruments, statuses,
// scripts and the remembered push callback stay.
void FakeQuoteApi::ClearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    subCalls_.clear();
    batchCalls_.clear();
    stockInfoRequests_.clear();
    marketInfoRequests_.clear();
}

// Logs the request, then fails, or looks up the instrument and runs a waiting one-time hook. The
// hook lets a test make something happen while a request is in progress.
IStockInfo *FakeQuoteApi::GetStockInfo(int32_t marketType, const char *code) {
    IStockInfo *object = nullptr;
    std::function<void()> during;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stockInfoRequests_.push_back({marketType, code ? code : ""});
        // The request is already logged, so failed attempts are counted as well. With
        // failStockInfo_ at 2 the next two calls return null and the third does the lookup. A
        // failing call leaves the hook waiting.
        if (failStockInfo_.load() > 0) {
            --failStockInfo_;
            return nullptr;
        }
        auto it = instruments_.find({marketType, code ? code : ""});
        if (it != instruments_.end()) object = new FakeStockInfoObject(it->second);
        // The swap empties the stored hook, so it runs once even if it leads to another request
        // for the same code. Only the code is compared, not the market type, and the instrument
        // need not exist.
        if (duringStockInfo_ && duringStockInfoCode_ == (code ? code : "")) during.swap(duringStockInfo_);
    }
    // Runs after the lock is released, because the hook may call methods that take the same
    // non-recursive mutex. The object was built before, so it shows the data from before any
    // change the hook makes.
    if (during) during();
    return object;
}

IMarketInfo *FakeQuoteApi::GetSupportMarketInfo(int32_t marketType, int32_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    marketInfoRequests_[marketType]++;
    marketInfoSizes_.push_back(size);
    auto script = marketScripts_.find(marketType);
    if (script != marketScripts_.end() && !script->second.empty()) {
        std::vector<MarketAnswer> &answers = script->second;
        // Copied because the erase below would invalidate a reference into the vector. Answers A
        // and B are given as A, B, B and so on.
        const MarketAnswer answer = answers.front();
        if (answers.size() > 1) answers.erase(answers.begin()); // the last answer repeats
        return scripted_.Hand(answer);
    }
    auto it = statuses_.find(marketType);
    if (it == statuses_.end()) return nullptr;
    // operator[] supplies an empty code list for a market that has only a status.
    return new FakeMarketInfoObject(it->second, hongKongCodes_[marketType]);
}

// Logs the subscription with its kinds copied out, so the log does not depend on the caller's
// array after the call returns. kinds must hold at least count values.
int32_t FakeQuoteApi::SubStock(int32_t op, int32_t type, int32_t type2, const char *code, int32_t count,
                               const int32_t *kinds, PushCallback cb, int32_t flag) {
    std::lock_guard<std::mutex> lock(mutex_);
    SubStockCall call{op, type, type2, code ? code : "", {}, cb, flag};
    for (int32_t i = 0; i < count; ++i) call.kinds.push_back(kinds[i]);
    subCalls_.push_back(call);
    // A call without a callback leaves the remembered one in place, so Push can still deliver
    // after it.
    if (cb) lastPush_ = cb;
    return 0;
}

std::vector<BatchCall> FakeQuoteApi::BatchCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return batchCalls_;
}

IBatchRequest *FakeQuoteApi::CreateBatch() { return new FakeBatchRequestObject; }

// The request must come from CreateBatch, since the cast to the fake's own class is unchecked.
int32_t FakeQuoteApi::FillBatch(IBatchRequest *request, int32_t marketType, int32_t count, const char **codes) {
    auto *batch = static_cast<FakeBatchRequestObject *>(request);
    std::lock_guard<std::mutex> lock(mutex_);
    BatchCall call{marketType, {}};
    for (int32_t i = 0; i < count; ++i) call.codes.push_back(codes[i] ? codes[i] : "");
    batchCalls_.push_back(std::move(call));
    // The call is logged before this point, so a forced failure is still visible in BatchCalls,
    // while the request gets no items.
    if (batchResult_ != 0) return batchResult_;
    for (int32_t i = 0; i < count; ++i) {
        auto it = instruments_.find({marketType, codes[i] ? codes[i] : ""});
        // An unknown code is left out altogether, whereas a known one without hasInfo takes a
        // place that reads as null. Asking for a known code, an unknown one and one without
        // hasInfo gives ItemCount 2 with Item(1) null.
        if (it == instruments_.end()) continue;
        batch->Add(it->second, it->second.hasInfo);
    }
    return 0;
}

// Calls the callback on the caller's thread and returns its result, or -1 when no callback was
// passed or remembered. An unknown instrument is pushed as a default one.
int32_t FakeQuoteApi::Push(int32_t marketType, const std::string &apiCode, int32_t kind, PushCallback callback) {
    // Instrument takes and releases the mutex, so it is not held during the callback, which may
    // therefore call the fake again.
    FakeInstrument instrument = Instrument(marketType, apiCode);
    FakePushMessage message(instrument);
    PushCallback cb = callback ? callback : lastPush_.load();
    if (!cb) return -1;
    // The kind travels as the single entry of the result id array, which like the message exists
    // only during the call.
    int32_t resultId = kind;
    return cb(1, &message, 1, &resultId, 0);
}

void FakeQuoteApi::SetAccountBlock(const void *block) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The explicit length keeps zero bytes inside the block, so block must point to at least
    // kAccountBlockSize bytes. Null stores an empty text and still counts as a call.
    accountBlock_ = block ? std::string(static_cast<const char *>(block), veloapi::kAccountBlockSize) : std::string();
    accountBlocks_++;
}

std::string FakeQuoteApi::LastAccountBlock() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return accountBlock_;
}

int FakeQuoteApi::AccountBlocks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return accountBlocks_;
}

// The old record is cleared before the flag is raised, so entries of an earlier recording do not
// mix with the new ones.
void FakeQuoteApi::StartRecording() {
    std::lock_guard<std::mutex> lock(g_recordMutex);
    g_record.clear();
    g_recording = true;
}

// Lowers the flag first, so later operations return early in Note, then moves the list out to the
// caller.
std::vector<std::string> FakeQuoteApi::StopRecording() {
    g_recording = false;
    std::lock_guard<std::mutex> lock(g_recordMutex);
    return std::move(g_record);
}

} // namespace vs::testkit
