#include "market.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim_clock.h"

namespace vasim {
namespace {

// Advances x by a fixed increment and returns a scrambled copy, so x itself is the whole state of
// the generator.
uint64_t SplitMix(uint64_t &x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t HashText(const std::string &text) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Only b is multiplied before the two are joined, so swapping the arguments generally gives
// another result.
uint64_t Mix(uint64_t a, uint64_t b) {
    uint64_t x = a ^ (b * 0x9E3779B97F4A7C15ull);
    return SplitMix(x);
}

// Special flags of Stock Connect, in the order the status walks through them; the last
// one is a combination that matches no single status.
const int64_t kSgtFlags[] = {0x100000, 0x200000, 0x400000, 0x800000, 0x500000,
                             0x600000, 0x900000, 0xA00000, 0x100001};
constexpr int kSgtFlagCount = sizeof(kSgtFlags) / sizeof(kSgtFlags[0]);
constexpr int64_t kQuotaInitial = 42000000000ll;
// Keeps the volume within the int32_t that Get casts it to, whose maximum is 2147483647.
constexpr int64_t kMaxVolume = 2000000000ll;

} // namespace

// The walking state of one instrument, with prices in ticks. Each Next() moves rng on, so adding,
// removing or reordering a draw changes all values that follow for a given seed.
struct Market::State {
    const MarketDef *market = nullptr;
    std::string code, name;
    uint64_t rng = 0, lineSeed = 0;
    double tick = 0.01;
    int64_t step = 1; // ticks per walk unit, so expensive instruments move too
    int64_t prev = 0, upper = 0, lower = 0, open = 0, high = 0, low = 0, last = 0;
    int64_t volume = 0;
    double amount = 0;
    uint32_t steps = 0;
    uint32_t bidVolume[kMaxLevels] = {}, askVolume[kMaxLevels] = {};
    int32_t makerBids = 0, makerAsks = 0;
    uint32_t makerVolume[2 * kMaxLevels] = {};
    int32_t sgtIndex = 0;
    int64_t quotaBalance = kQuotaInitial;
    int64_t openInterest = 0;

    uint64_t Next() { return SplitMix(rng); }
    int64_t Clamp(int64_t ticks) const { return std::min(upper, std::max(lower, ticks)); }
    // Volumes come out as 100 to 20000 in hundreds, maker volumes as 1000 to 50000 in thousands,
    // and the maker counts as 0 to 6.
    void Shuffle() {
        for (auto &v : bidVolume) v = static_cast<uint32_t>(100 * (1 + Next() % 200));
        for (auto &v : askVolume) v = static_cast<uint32_t>(100 * (1 + Next() % 200));
        makerBids = static_cast<int32_t>(Next() % 7);
        makerAsks = static_cast<int32_t>(Next() % 7);
        for (auto &v : makerVolume) v = static_cast<uint32_t>(1000 * (1 + Next() % 50));
    }
    // Books 100 to 5000 units at the current last price, so last must be set before the call.
    void Trade() {
        int64_t lots = 100 * static_cast<int64_t>(1 + Next() % 50);
        // A trade that would pass the cap is left out whole, which keeps volume and amount in step
        // with each other.
        if (volume + lots <= kMaxVolume) {
            volume += lots;
            amount += static_cast<double>(lots) * static_cast<double>(last) * tick;
        }
    }
};

// Gives the index of the current minute and the number of minutes so far. With openSecond 34200
// and 120 morning minutes, second 34265 gives index 1 and count 2. Through the midday break the
// index stays at 120, where the afternoon also begins, and after the end it stays at its highest
// value. Before the opening both are 0.
void SessionMinute(const SessionRule &rule, int32_t second, int32_t *index, int32_t *count) {
    int32_t morningEnd = rule.openSecond + rule.morningMinutes * 60;
    int32_t i;
    if (second < rule.openSecond) {
        *index = 0;
        *count = 0;
        return;
    }
    if (second < morningEnd) i = (second - rule.openSecond) / 60;
    else if (second < kAfternoonStartSecond) i = rule.morningMinutes;
    else i = std::min(rule.morningMinutes + (second - kAfternoonStartSecond) / 60, rule.morningMinutes + kAfternoonMinutes);
    *index = i;
    *count = i + 1;
}

bool IsServableCode(const char *code) {
    if (!code) return false;
    size_t n = std::strlen(code);
    if (n == 0 || n > 31) return false;
    for (size_t i = 0; i < n; ++i) {
        // Without the unsigned type, bytes from 0x80 up could be negative and fail the test
        // against the space; this way they are accepted.
        unsigned char c = static_cast<unsigned char>(code[i]);
        if (c <= ' ' || c == 0x7F) return false;
    }
    return true;
}

// Changes only the letters a to z, so bytes of multi-byte characters stay as they are, whatever
// the locale.
std::string UpperAscii(const std::string &text) {
    std::string out = text;
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void Market::Reseed(uint32_t seed) {
    std::lock_guard<std::mutex> lock(mutex_);
    seed_ = seed;
    states_.clear();
    ++generation_;
}

// Listed codes match without regard to case and get the spelling of the table, so different
// spellings share one state. A code outside the table is still served, in upper case; false means
// an unknown market type or an unservable code.
bool Market::Canonical(int32_t type, const char *code, std::string *out) const {
    const MarketDef *market = FindMarketDef(type);
    if (!market || !IsServableCode(code)) return false;
    std::string upper = UpperAscii(code);
    for (int32_t i = 0; i < market->instrumentCount; ++i) {
        if (UpperAscii(market->instruments[i].code) == upper) {
            *out = market->instruments[i].code;
            return true;
        }
    }
    *out = upper;
    return true;
}

// The caller must hold mutex_. The key holds the family and not the type, so types of one family
// share a state, and the first of them to ask supplies the market definition and tick.
Market::State *Market::Find(const MarketDef &market, const std::string &code) {
    auto key = std::make_pair(market.family, code);
    auto found = states_.find(key);
    if (found != states_.end()) return found->second.get();

    auto state = std::make_shared<State>();
    state->market = &market;
    state->code = code;
    state->rng = Mix(Mix(seed_, static_cast<uint64_t>(market.family)), HashText(code));
    // Drawn once and kept, so the minute line does not depend on how often the walk has stepped.
    state->lineSeed = state->Next();
    state->tick = market.tick;
    double prevClose = 0;
    for (int32_t i = 0; i < market.instrumentCount; ++i) {
        if (code == market.instruments[i].code) {
            prevClose = market.instruments[i].prevClose;
            state->name = market.instruments[i].name;
        }
    }
    if (prevClose <= 0) { // outside the universe: made from the code
        // unit runs from 0 to 0.9999: with a generated range of 10 to 20, a draw of 2500 gives
        // 12.5.
        double unit = static_cast<double>(state->Next() % 10000) / 10000.0;
        prevClose = market.generatedLow + unit * (market.generatedHigh - market.generatedLow);
        state->name = std::string("模拟") + code;
        if (state->name.size() > 31) state->name.resize(31);
    }
    // From here on prices are ticks: 10.00 at tick 0.01 is 1000, and a limitRatio of 0.1 gives
    // limits of 1100 and 900. The lower bound of 1 keeps very cheap instruments above zero.
    state->prev = std::max<int64_t>(1, std::llround(prevClose / market.tick));
    state->upper = std::llround(static_cast<double>(state->prev) * (1 + market.limitRatio));
    state->lower = std::max<int64_t>(1, std::llround(static_cast<double>(state->prev) * (1 - market.limitRatio)));
    // A previous close of 170000 ticks walks in units of 85; anything below 4000 ticks walks in
    // single ticks.
    state->step = std::max<int64_t>(1, state->prev / 2000);
    // Opens up to five walk units above or below the previous close, within the limits.
    state->open = state->Clamp(state->prev + (static_cast<int64_t>(state->Next() % 11) - 5) * state->step);
    state->last = state->high = state->low = state->open;
    state->openInterest = 10000 + static_cast<int64_t>(state->Next() % 90000);
    state->sgtIndex = static_cast<int32_t>(state->Next() % kSgtFlagCount);
    state->Trade();
    state->Shuffle();
    // Taken before the move below, which empties state; the object itself stays where it is, owned
    // by the map.
    Market::State *raw = state.get();
    states_.emplace(key, std::move(state));
    return raw;
}

static double Price(int64_t ticks, double tick) {
    // Whole ticks, rounded to the tick's decimals so the double is the one a feed would send.
    double value = static_cast<double>(ticks) * tick;
    return std::round(value * 10000.0) / 10000.0;
}

bool Market::Get(int32_t type, const char *code, bool step, SnapshotPtr *out) {
    const MarketDef *market = FindMarketDef(type);
    std::string canonical;
    if (!market || !Canonical(type, code, &canonical)) return false;
    auto snap = std::make_shared<Snapshot>();
    std::lock_guard<std::mutex> lock(mutex_);
    Fill(market, type, *Find(*market, canonical), step, *snap);
    *out = std::move(snap);
    return true;
}

bool Market::Advance(int32_t type, const std::string &code, Cursor *c) {
    if (!c->market_) {
        const MarketDef *market = FindMarketDef(type);
        if (!market || !Canonical(type, code.c_str(), &c->code_)) return false;
        c->market_ = market;
    }
    Snapshot *r;
    // No object alive (the count's acquire orders their reads before the refill) and no other
    // reference: start again from a blank snapshot, keeping the texts' storage.
    if (c->snapshot_ && c->snapshot_->holders.None() && c->snapshot_.use_count() == 1) {
        r = const_cast<Snapshot *>(c->snapshot_.get());
        std::string code = std::move(r->code), name = std::move(r->name), optionText = std::move(r->optionText);
        *r = Snapshot();
        r->code = std::move(code);
        r->name = std::move(name);
        r->optionText = std::move(optionText);
        r->optionText.clear();
    } else {
        auto made = std::make_shared<Snapshot>();
        r = made.get();
        c->snapshot_ = std::move(made);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!c->state_ || c->generation_ != generation_) {
        c->state_ = Find(*c->market_, c->code_);
        c->generation_ = generation_;
    }
    Fill(c->market_, type, *c->state_, true, *r);
    return true;
}

void Market::Fill(const MarketDef *market, int32_t type, State &s, bool step, Snapshot &r) {
    if (step) {
        s.last = s.Clamp(s.last + (static_cast<int64_t>(s.Next() % 5) - 2) * s.step);
        s.high = std::max(s.high, s.last);
        s.low = std::min(s.low, s.last);
        s.Trade();
        s.Shuffle();
        ++s.steps;
        if (s.steps % 20 == 0) s.sgtIndex = (s.sgtIndex + 1) % kSgtFlagCount;
        s.quotaBalance = std::max<int64_t>(0, s.quotaBalance - static_cast<int64_t>(s.Next() % 5000000));
        s.openInterest += static_cast<int64_t>(s.Next() % 21) - 10;
    }
    const double t = s.tick;
    r.type = type;
    r.board = market->board;
    r.code = s.code;
    r.name = s.name;
    r.open = Price(s.open, t);
    r.high = Price(s.high, t);
    r.low = Price(s.low, t);
    r.last = Price(s.last, t);
    r.prevClose = Price(s.prev, t);
    r.upper = Price(s.upper, t);
    r.lower = Price(s.lower, t);
    r.amount = std::round(s.amount * 100.0) / 100.0;
    r.volume = static_cast<int32_t>(s.volume);
    int32_t second = SecondsOfDay();
    SessionMinute(market->session, second, &r.minuteIndex, &r.minuteCount);
    r.secondPart = second % 60;
    r.timeStamp = SecondsToHhmmss(second);
    bool futures = market->board == Board::Futures || market->board == Board::FuturesOption;
    r.futuresValue = futures ? static_cast<double>(s.openInterest) : 0;
    if (market->board == Board::StockOption) {
        r.optionValue = Price(s.prev * 10, t);
        r.optionInt = 10000;
        r.optionText = "M0301A";
    }
    r.value25 = s.volume > 0 ? std::round(s.amount / static_cast<double>(s.volume) / t) * t : 0;
    r.levels = IsLevel2Type(type) ? kMaxLevels : market->depth;
    double bidTotal = 0, askTotal = 0;
    for (int i = 0; i < r.levels; ++i) {
        int64_t bid = s.last - i * s.step, ask = s.last + (i + 1) * s.step;
        if (bid >= s.lower) r.bid[i] = {Price(bid, t), s.bidVolume[i]};
        if (ask <= s.upper) r.ask[i] = {Price(ask, t), s.askVolume[i]};
        bidTotal += r.bid[i].volume;
        askTotal += r.ask[i].volume;
    }
    r.value32 = bidTotal;
    r.value33 = askTotal;
    r.status = 'T';
    if (market->board == Board::Neeq) {
        r.neeqLevels = 5;
        for (int i = 0; i < r.neeqLevels; ++i) {
            r.neeqBid[i] = r.bid[i];
            r.neeqAsk[i] = r.ask[i];
        }
        r.makerBidCount = s.makerBids;
        r.makerAskCount = s.makerAsks;
        for (int i = 0; i < s.makerBids; ++i) {
            int64_t p = s.last - i * s.step;
            if (p >= s.lower) r.makerBid[i] = {Price(p, t), s.makerVolume[i]};
        }
        for (int i = 0; i < s.makerAsks; ++i) {
            int64_t p = s.last + (i + 1) * s.step;
            if (p <= s.upper) r.makerAsk[i] = {Price(p, t), s.makerVolume[kMaxLevels + i]};
        }
    }
    if (market->board == Board::HongKong) {
        r.vcmUpper = Price(std::llround(static_cast<double>(s.last) * 1.10), t);
        r.vcmLower = Price(std::llround(static_cast<double>(s.last) * 0.90), t);
        r.vcmStart = r.timeStamp;
        r.vcmEnd = SecondsToHhmmss(second + 300);
        r.casUpper = Price(std::llround(static_cast<double>(s.last) * 1.05), t);
        r.casLower = Price(std::llround(static_cast<double>(s.last) * 0.95), t);
        r.sgtFlags = kSgtFlags[s.sgtIndex];
        r.quotaInitial = kQuotaInitial;
        r.quotaBalance = s.quotaBalance;
        r.quotaStatus = s.quotaBalance > 0 ? 1 : 2;
    }
    r.steps = s.steps;
    r.lineSeed = s.lineSeed;
    r.tick = t;
    r.openTicks = s.open;
    r.lastTicks = s.last;
    r.lowerTicks = s.lower;
    r.upperTicks = s.upper;
}

bool Market::Take(int32_t type, const char *code, SnapshotPtr *out) { return Get(type, code, false, out); }

// Rebuilds the line from scratch each time. Each minute's move depends only on lineSeed and its
// index, so earlier minutes come out the same as the line grows. A minuteCount of 0 gives an empty
// line.
std::vector<veloapi::MinuteItem> BuildMinuteLine(const Snapshot &s) {
    std::vector<veloapi::MinuteItem> line;
    line.reserve(static_cast<size_t>(s.minuteCount));
    int64_t step = std::max<int64_t>(1, s.openTicks / 2000);
    int64_t ticks = s.openTicks;
    double totalAmount = 0;
    int64_t totalVolume = 0;
    for (int32_t i = 0; i < s.minuteCount; ++i) {
        uint64_t h = Mix(s.lineSeed, static_cast<uint64_t>(i));
        if (i > 0) ticks += (static_cast<int64_t>(h % 5) - 2) * step;
        ticks = std::min(s.upperTicks, std::max(s.lowerTicks, ticks));
        // The newest minute is set to the last price, so the line ends where the quote stands.
        if (i == s.minuteCount - 1) ticks = s.lastTicks;
        // Uses higher bits of the hash than the price move does, and gives 100 to 10000 units. It
        // is never 0, so the average below has a divisor from the first minute.
        int64_t volume = 100 * static_cast<int64_t>(1 + (h >> 8) % 100);
        double price = Price(ticks, s.tick);
        totalAmount += price * static_cast<double>(volume);
        totalVolume += volume;
        // The second value is the running average: 100 units at 10 and then 300 at 11 give 4300 /
        // 400 = 10.75.
        line.push_back({price, totalAmount / static_cast<double>(totalVolume), volume});
    }
    return line;
}

} // namespace vasim
