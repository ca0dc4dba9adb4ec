// The control functions of veloapi_control.h.
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls.h"
#include "library.h"
#include "silenced_markets.h"
#include "replay.h"
#include "sim_clock.h"
#include "sim_export.h"
#include "sim_log.h"
#include "veloapi_control.h"

using namespace vasim;

extern "C" {

// Passes on the answer of the session's ReportState, or -1 when there is no session. The local
// shared_ptr keeps the session alive during the call even if another thread drops it from the
// library.
VA_EXPORT int32_t VaSimReportState(int32_t marketType, int32_t state) {
    std::shared_ptr<Session> session = CurrentSession();
    return session ? session->ReportState(marketType, state) : -1;
}

VA_EXPORT int32_t VaSimBreakMarket(int32_t marketType) { return VaSimReportState(marketType, -1); }

VA_EXPORT int32_t VaSimRestoreMarket(int32_t marketType) {
    return VaSimReportState(marketType, veloapi::kStateConnected);
}

VA_EXPORT int32_t VaSimBreakMarketFor(int32_t marketType, int32_t minutes) {
    if (minutes < 0 || minutes > 24 * 60) return -1;
    const int32_t broken = VaSimBreakMarket(marketType);
    if (broken < 0) return -1;
    AdvanceClock(minutes * 60);
    return VaSimRestoreMarket(marketType);
}

VA_EXPORT int32_t VaSimMarketState(int32_t marketType) {
    std::shared_ptr<Session> session = CurrentSession();
    // -1000 stands for no session, since -1 is itself a state that VaSimBreakMarket reports.
    return session ? session->State(marketType) : -1000;
}

VA_EXPORT int32_t VaSimSilenceMarket(int32_t marketType, int32_t silent) {
    SilenceMarket(marketType, silent != 0);
    return 0;
}

VA_EXPORT void VaSimSetPushRate(int32_t perSecond) {
    // Stored before the wake-up, so that a thread that wakes finds the new rate. Negative rates
    // become 0.
    Ctl().pushRate = std::max<int32_t>(0, perSecond);
    if (std::shared_ptr<Session> session = CurrentSession()) session->WakePushThreads();
}

VA_EXPORT int32_t VaSimSetPushThreads(int32_t count) {
    if (count < 1 || count > kMaxPushThreads) return -1;
    Ctl().pushThreads = count;
    return 0;
}

VA_EXPORT int32_t VaSimPushRoundNow(void) {
    std::shared_ptr<Session> session = CurrentSession();
    return session ? session->PushRoundNow() : -1;
}

// The seed goes into the controls, which outlive the session, and into the current market, which
// then forgets its instruments and rebuilds each from the new seed on its next use.
VA_EXPORT void VaSimReseed(uint32_t seed) {
    Ctl().seed = seed;
    if (std::shared_ptr<Session> session = CurrentSession()) session->market().Reseed(seed);
}

VA_EXPORT void VaSimSetConnectDelay(int32_t ms) { Ctl().connectDelayMs = ms < 0 ? -1 : ms; }

VA_EXPORT void VaSimSetTimeOfDay(int32_t hhmmss) {
    // Splits the number into digit pairs: 93015 gives 9, 30 and 15 and is accepted; 96000 gives
    // minute 60 and stores -1, the value ResetControls also sets.
    bool valid = hhmmss >= 0 && hhmmss / 10000 < 24 && hhmmss / 100 % 100 < 60 && hhmmss % 100 < 60;
    Ctl().timeOfDay = valid ? hhmmss : -1;
}

VA_EXPORT int32_t VaSimFailNextCalls(const char *function, int32_t count) {
    int index = FunctionByName(function);
    if (index < 0) return -1;
    // Replaces the pending count instead of adding to it, so 0 or a negative count cancels what
    // was left.
    Ctl().failNext[index] = std::max<int32_t>(0, count);
    return 0;
}

VA_EXPORT int32_t VaSimDropNextObjects(int32_t objectKind, int32_t count) {
    if (objectKind <= 0 || objectKind >= VA_SIM_OBJ_KIND_END) return -1;
    Ctl().dropNext[objectKind] = std::max<int32_t>(0, count);
    return 0;
}

VA_EXPORT int32_t VaSimDropObjectsAtRandom(uint32_t seed, int32_t permille) {
    if (permille < 0 || permille > 1000) return -1;
    // With the rate at 0 ShouldDrop returns before it draws, so new requests use up no number
    // while seed and counter change. The wanted rate goes in last, and the same seed then gives
    // the same sequence again.
    Ctl().randomDropPermille = 0;
    Ctl().randomDropSeed = seed;
    Ctl().randomDropDraws = 0;
    Ctl().randomDropPermille = permille;
    return 0;
}

VA_EXPORT int32_t VaSimObjectsAlive(void) { return static_cast<int32_t>(Ctl().objectsAlive.load()); }

VA_EXPORT void VaSimGetCounters(VaSimCounters *out) {
    if (!out) return;
    // The counters are loaded one by one, so figures taken while other threads work need not
    // belong to one moment.
    const Controls &c = Ctl();
    out->objectsAlive = c.objectsAlive.load();
    out->pushes = c.pushes.load();
    out->connectEvents = c.connectEvents.load();
    for (int i = 0; i < 3; ++i) out->subStock[i] = c.subStock[i].load();
    out->subStockOther = c.subStockOther.load();
    out->getStockInfo = c.getStockInfo.load();
    out->getSupportMarketInfo = c.getSupportMarketInfo.load();
    out->getRealTimeEx = c.getRealTimeEx.load();
    out->setApiParam = c.setApiParam.load();
}

VA_EXPORT int32_t VaSimLastSubStock(VaSimSubStockCall *out) {
    Controls &c = Ctl();
    std::lock_guard<std::mutex> lock(c.lastMutex);
    if (!c.hasLastSubStock) return -1;
    // A null out is allowed and only asks whether a call has been recorded.
    if (out) *out = c.lastSubStock;
    return 0;
}

VA_EXPORT int32_t VaSimSubscribedKinds(int32_t marketType, const char *code, int32_t *kinds, int32_t max) {
    std::shared_ptr<Session> session = CurrentSession();
    std::vector<int32_t> found;
    if (!session || !session->SubscribedKinds(marketType, code, &found)) return -1;
    // Fills at most max entries but returns the full number: 5 kinds with max 3 fill 3 and return
    // 5. Null kinds just asks for the number.
    for (int32_t i = 0; kinds && i < max && i < static_cast<int32_t>(found.size()); ++i) kinds[i] = found[static_cast<size_t>(i)];
    return static_cast<int32_t>(found.size());
}

VA_EXPORT int32_t VaSimGetTruth(int32_t marketType, const char *code, VaSimTruth *out) {
    std::shared_ptr<Session> session = CurrentSession();
    SnapshotPtr s;
    // Take does not step the walk, so reading the truth moves no price.
    if (!out || !session || !session->Serves(marketType) || !session->market().Take(marketType, code, &s)) return -1;
    *out = VaSimTruth{};
    // Copies at most one byte less than the field holds; the zeroed struct supplies the
    // terminator.
    std::strncpy(out->code, s->code.c_str(), sizeof(out->code) - 1);
    std::strncpy(out->name, s->name.c_str(), sizeof(out->name) - 1);
    out->open = s->open;
    out->high = s->high;
    out->low = s->low;
    out->last = s->last;
    out->prevClose = s->prevClose;
    out->upperLimit = s->upper;
    out->lowerLimit = s->lower;
    out->amount = s->amount;
    out->volume = s->volume;
    out->minuteIndex = s->minuteIndex;
    out->minuteCount = s->minuteCount;
    out->levelCount = s->levels;
    for (int i = 0; i < s->levels && i < 10; ++i) {
        out->bidPrice[i] = s->bid[i].price;
        out->askPrice[i] = s->ask[i].price;
        out->bidVolume[i] = s->bid[i].volume;
        out->askVolume[i] = s->ask[i].volume;
    }
    out->steps = s->steps;
    out->sgtFlags = s->sgtFlags;
    out->quotaBalance = s->quotaBalance;
    return 0;
}

VA_EXPORT int32_t VaSimReplayFile(const char *path, int32_t fast) {
    if (!path || !*path) {
        ClearReplay();
        return 0;
    }
    std::string error;
    if (LoadReplay(path, fast != 0, &error)) return 0;
    SimLog("replay refused: " + error);
    return -1;
}

VA_EXPORT int32_t VaSimReplayRemaining(void) { return ReplayRemaining(); }

VA_EXPORT void VaSimResetControls(void) {
    ResetControls();
    ClearReplay();
    if (std::shared_ptr<Session> session = CurrentSession()) {
        session->market().Reseed(kDefaultSeed);
        session->WakePushThreads();
    }
}

} // extern "C"
