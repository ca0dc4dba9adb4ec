/*
 * Starts the loaded library for a test, records what its callbacks deliver and checks at the end
 * that no object is left alive. SetUp resets the controls and the recorder, StartDefault writes
 * the XML and calls InitApi, and the callbacks then fill the one shared Recorder, which tests read
 * through copies. A mutex guards the two event lists, while the counters are atomics that can be
 * polled without it. TearDown shuts the library down before it clears the recorder.
 */
#include "sim_fixture.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace simtest {

std::string WriteConfig(const std::string &fileName, const std::string &text) {
    // Binary mode keeps the "\r\n" in the text from being translated again on Windows. The stream
    // closes on return, so the file is complete before InitApi is given its name.
    std::ofstream file(BinFolder() + fileName, std::ios::binary | std::ios::trunc);
    file << text;
    return fileName;
}

std::string ProviderXml(const std::string &user, const std::string &password) {
    const std::string nl = "\r\n";
    // Rows come without a line break and get one here, while servers must already end with its
    // own.
    auto block = [&](const std::vector<std::string> &rows, const std::string &servers) {
        std::string text = "    <connection user=\"" + user + "\" password=\"" + password + "\">" + nl;
        text += "      <markets>" + nl;
        for (const std::string &row : rows) text += row + nl;
        text += "      </markets>" + nl + "      <servers>" + nl + servers;
        text += "      </servers>" + nl + "    </connection>" + nl + nl;
        return text;
    };
    const std::string stock = "          <svraddr svrip=\"127.0.0.1\"  svrport=\"9000\"/>" + nl;
    const std::string futures = "          <svraddr svrip=\"127.0.0.2\"  svrport=\"9100\"/>" + nl;
    std::string doc = "<?xml  version=\"1.0\" encoding=\"GBK\"?>" + nl + nl;
    doc += "<supportmkt  multibizthread=\"1\" maxmsginqueue=\"10000\" initmsgcountinpool=\"1000\" loglevel=\"7\">" + nl + nl;
    const std::string s12(12, ' '), s11(11, ' ');
    doc += block({s12 + "<market mktname=\"上海L1\" mkttype=\"0x101\"/>", s12 + "<market mktname=\"深圳L1\" mkttype=\"0x102\" />",
                  s12 + "<market mktname=\"新三板\" mkttype=\"0x10B\" />"}, stock);
    doc += block({s12 + "<market mktname=\"上海L2\" mkttype=\"0x201\"/>", s12 + "<market mktname=\"深圳L2\" mkttype=\"0x202\" />"}, stock);
    doc += block({s11 + "<market mktname=\"沪港通\" mkttype=\"0x506\" />", s11 + "<market mktname=\"港股主板\" mkttype=\"0x502\" />",
                  s11 + "<market mktname=\"港股创业板\" mkttype=\"0x503\" />"}, stock);
    doc += block({s11 + "<market mktname=\"深港通\" mkttype=\"0x507\" />"}, stock);
    doc += block({s12 + "<market mktname=\"上海个股期权\" mkttype=\"0xD01\"/>", s12 + "<market mktname=\"深圳个股期权\" mkttype=\"0xD02\" />"}, stock);
    doc += block({s12 + "<market mktname=\"期货\" mkttype=\"0x303\" />", s12 + "<market mktname=\"上海期货\" mkttype=\"0x304\" />",
                  s12 + "<market mktname=\"大连期货\" mkttype=\"0x305\" />", s12 + "<market mktname=\"郑州期货\" mkttype=\"0x306\" />",
                  s12 + "<market mktname=\"上海能源\" mkttype=\"0x30d\" />"}, futures);
    doc += block({s12 + "<market mktname=\"中金期权\" mkttype=\"0x1103\" />", s12 + "<market mktname=\"上期期权\" mkttype=\"0x1104\" />",
                  s12 + "<market mktname=\"大连期权\" mkttype=\"0x1105\" />", s12 + "<market mktname=\"郑州期权\" mkttype=\"0x1106\" />"}, futures);
    doc += "</supportmkt>" + nl;
    return doc;
}

// The callbacks are static and get no context pointer, so they reach their state through this
// single instance.
Recorder &Recorder::Get() {
    static Recorder recorder;
    return recorder;
}

// Leaves inCallback alone: a callback running at this moment will still decrement it, and a reset
// would drive it below zero.
void Recorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    connects_.clear();
    pushes_.clear();
    duringPush = nullptr;
    pushSleepMs = 0;
    callbacks = 0;
}

// Returns a copy made under the lock, so the caller can walk it while callbacks go on appending.
std::vector<ConnectEvent> Recorder::Connects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connects_;
}

std::vector<PushRecord> Recorder::Pushes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushes_;
}

int32_t VA_CALL Recorder::OnConnect(int32_t type, int32_t connection, int32_t state) {
    Recorder &r = Get();
    ++r.inCallback;
    ++r.callbacks;
    {
        std::lock_guard<std::mutex> lock(r.mutex_);
        r.connects_.push_back({type, connection, state});
    }
    --r.inCallback;
    return 0;
}

// Reads everything it needs from the message into a plain record, because tests look at the values
// after the callback has ended. Objects obtained from the message are released here, or the
// ObjectsAlive check in TearDown would fail.
int32_t VA_CALL Recorder::OnPush(int32_t regId, veloapi::IPushMessage *message, int32_t results, int32_t *kind,
                                 int32_t) {
    Recorder &r = Get();
    ++r.inCallback;
    ++r.callbacks;
    PushRecord record;
    record.regId = regId;
    record.results = results;
    // -1 marks a push that came without a kind pointer.
    record.kind = kind ? *kind : -1;
    if (veloapi::ICodeInfo *info = message->CodeInfo(nullptr)) {
        record.code = info->ApiCode();
        record.type = info->MarketType();
        info->Release();
    }
    if (veloapi::ISimpleQuote *quote = message->SimpleQuote(nullptr, -1)) {
        record.last = quote->Last();
        quote->Release();
    }
    if (veloapi::IOrderBook *book = message->OrderBook(nullptr, -1)) {
        record.levels = book->LevelCount();
        if (const veloapi::BookLevel *bid = book->Bid(0)) {
            record.bid1 = bid->price;
            record.bidVolume1 = bid->volume;
        }
        if (const veloapi::BookLevel *ask = book->Ask(0)) record.ask1 = ask->price;
        book->Release();
    }
    if (veloapi::IMinuteData *minutes = message->MinuteData(nullptr)) {
        minutes->Count(&record.minuteCount);
        minutes->Release();
    }
    // Releases the object at once and then tests just the pointer for null, without touching the
    // object again.
    auto present = [](auto *object) {
        if (object) object->Release();
        return object != nullptr;
    };
    record.quota = present(message->SgtQuota(nullptr));
    record.vcm = present(message->Vcm(nullptr));
    record.cas = present(message->Cas(nullptr));
    if (veloapi::ISgtStatus *status = message->SgtStatus(nullptr)) {
        record.status = true;
        record.sgtFlags = status->SpecialFlags();
        status->Release();
    }
    record.neeqLevels = present(message->NeeqLevels(nullptr, -1));
    record.neeqOrders = present(message->NeeqOrders(nullptr, -1));
    if (veloapi::INeeqCombined *combined = message->NeeqCombined(nullptr, -1)) {
        // If Orders gives null, Levels is not requested at all, so neither outcome leaves a
        // reference behind.
        record.neeqCombined = present(combined->Orders()) && present(combined->Levels());
        combined->Release();
    }
    // The hook is copied under the lock but run after it is released. The mutex is not recursive,
    // so a hook that called Pushes or Clear would otherwise deadlock.
    std::function<void()> during;
    {
        std::lock_guard<std::mutex> lock(r.mutex_);
        r.pushes_.push_back(record);
        during = r.duringPush;
    }
    if (during) during();
    if (int ms = r.pushSleepMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // Decremented last, so the hook and the sleep still count as being inside the callback.
    --r.inCallback;
    return 0;
}

// Sleeps at most 500 times 10 ms, then tests once more so that a condition met during the last
// sleep still counts.
bool WaitFor(const std::function<bool()> &condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

void SimTest::SetUp() {
    ASSERT_EQ(sim.error, "");
    ctl.ResetControls();
    // With rate 0 the push threads stay quiet, and tests get their pushes from PushRoundNow in
    // known numbers.
    ctl.SetPushRate(0);
    ctl.SetConnectDelay(0);
    ctl.SetTimeOfDay(100000);
    Recorder::Get().Clear();
}

void SimTest::TearDown() {
    // Skipped when the test has already shut the library down itself and set started_ to false.
    if (started_) sim.UnInitApi();
    Recorder::Get().Clear();
    EXPECT_EQ(ctl.ObjectsAlive(), 0);
}

// The market rows in ProviderXml, by block: 3 + 2 + 3 + 1 + 2 + 5 + 4 = 20. A row added there must
// be counted here too.
constexpr int kProviderTypes = 20;

void SimTest::StartDefault() {
    const std::string name = WriteConfig("sim_test.xml", ProviderXml());
    ASSERT_EQ(sim.InitApi(name.c_str(), &Recorder::OnConnect, 100000), 0);
    // Set before the wait, so that TearDown still shuts the library down when the connect events
    // fail to arrive.
    started_ = true;
    ASSERT_TRUE(WaitFor([] { return Recorder::Get().Connects().size() >= kProviderTypes; }));
}

} // namespace simtest
