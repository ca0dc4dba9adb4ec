#include "core/provider.h"

#include <cstring>
#include <exception>

#include "api/quote_api_loader.h"
#include "config/code_map.h"
#include "config/read_config.h"
#include "platform/platform.h"
#include "push/notify.h"
#include "push/post_failures.h"
#include "push/queued_notices.h"
#include "support/log_writer.h"
#include "support/time_keys.h"

namespace vs {

namespace {

constexpr uint32_t kTickTimerId = 100;
constexpr uint32_t kTickPeriodMs = 1000;

std::string TextOf(const char *text) { return text ? std::string(text) : std::string(); }

// Runs one destruction step; a failure never stops the steps after it.
template <typename Step> void RunStep(Step step) {
    try {
        step();
    } catch (...) {
    }
}

} // namespace

Provider::Provider(ModuleState &module, const ProviderOptions &options) : module_(module), options_(options) {
    std::memset(&facade_.object, 0, sizeof(facade_.object));
    facade_.object.table = ProviderTable();
    facade_.self = this;
    push_.api = &api_;
    push_.settings = &settings_;
    push_.market = &market_;
    push_.store = &store_;
    push_.vcm = &module_.vcmExpiry;
    push_.refusedPosts = &module_.refusedPosts;
    push_.head = &facade_.object;
    push_.minuteIndex = &FMinuteIndex;
    push_.logFile = &FLogFile;
    push_.showMsg = [this](const std::string &text) { ShowMsg(text); };
    // A restored connection also queues the minute-line backfill: the lines' last minutes
    // are noted before the renewal's pushes can add copies to them.
    push_.resubscribe = [this] {
        backfill_.Queue(0, true);
        Resubscribe();
    };
    push_.resubscribeMarket = [this](int32_t iExch) {
        backfill_.Queue(iExch, false);
        ResubscribeMarket(iExch);
    };
}

Provider::~Provider() = default;

Provider *Provider::Construct(ModuleState &module, const ProviderOptions &options, const char *svrIniName,
                              const char *xmlName) {
    Provider *provider = new Provider(module, options);
    bool built = false;
    try {
        built = provider->RunConstruction(TextOf(svrIniName), TextOf(xmlName));
    } catch (...) {
        built = false;
    }
    if (!built) {
        // A half-built provider is released without calling the quote API and without
        // the shutdown log lines.
        SetCallbackTarget(nullptr);
        delete provider;
        return nullptr;
    }
    return provider;
}

bool Provider::RunConstruction(const std::string &svrIniName, const std::string &xmlName) {
    // 1. Module state.
    facade_.object.reserved1 = 0;
    module_.statusWindows.Clear();
    module_.connState = 0;
    facade_.object.FConnected = 0;
    module_.hadBreak = false;
    // 2. The log lock lives with the module (see WriteLog).
    // 3. The log file of the day of construction.
    FLogFile = LogPathForDate(TodayInt());
    // 4. Names and switches.
    FSvrIniName = svrIniName;
    FXmlName = xmlName;
    facade_.object.FShowMessage = 0;
    settings_.HGTGetHqFromHK = false;
    module_.switches.CheckL2Info = false;
    // 5. The lists are members. 6. The configuration, and the XML file it asks for.
    std::string folder = env().ExecutableFolder();
    ConfigNames names;
    ReadConfig(folder, FLogFile, FSvrIniName, FXmlName, names, settings_, module_.switches);
    FSvrIniName = names.svrIniName;
    FXmlName = names.xmlName;
    FBakIniName = names.bakIniName;
    ArmWatchdog();
    // 7. The code map; the first of two equal keys wins.
    for (const CodeMapEntry &entry : LoadCodeMap(folder)) market_.AddCodeMapping(entry.first, entry.second);
    // 8. The quote API library.
    if (options_.quoteApi)
        api_ = *options_.quoteApi;
    else if (LoadQuoteApi(folder, api_) != LoadOutcome::Complete)
        return false;
    // The recorder of [Record] File, before any callback can run.
    if (!settings_.RecordFile.empty()) {
        recorder_.reset(new QuoteRecorder);
        if (recorder_->Open(settings_.RecordFile)) {
            recorder_->Start();
            push_.recorder = recorder_.get();
        } else {
            recorder_.reset();
        }
    }
    // 9. The market-ready flags. 10. The Level-2 account.
    // (The Level-2 account starts empty with the query service.)
    market_.ClearReadyFlags();
    module_.switches.ApiParamSet = false;
    // The backfill's worker, when the configuration asks for it, before the first connection.
    backfill_.Start();
    // 11. The init thread, with the second argument exactly as the host passed it.
    SetCallbackTarget(this);
    InitThread::Params params;
    params.configName = xmlName;
    params.logFile = FLogFile;
    params.initApi = api_.InitApi;
    params.onStatus = &OnConnectStatus;
    params.newServerMode = &settings_.UseUHQ;
    params.checkL2Info = &module_.switches.CheckL2Info;
    params.accountSet = &module_.switches.ApiParamSet;
    params.retryPauseMs = options_.initRetryPauseMs;
    initThread_.Start(std::move(params));
    // 12. The tick, on a hidden window of the constructing (host's) thread.
    timerWindow_ = env().CreateTimerWindow();
    if (timerWindow_) env().StartTimer(timerWindow_, kTickTimerId, kTickPeriodMs, &Provider::OnTimer, this);
    return true;
}

// Before the init thread starts, so the push path sees its counters from the first report.
void Provider::ArmWatchdog() {
    if (settings_.SilentSeconds.load() <= 0) return;
    WatchdogParts parts;
    parts.silentSeconds = settings_.SilentSeconds.load();
    parts.allHours = settings_.WatchAllHours.load();
    parts.activity = &feedActivity_;
    parts.hasSubscriptions = [this](int32_t type) {
        return subscriptions_.Locked([type](SubscriptionLists &lists) {
            for (int32_t i = 0; i < lists.FSubKeys.Count(); i++)
                if (lists.FSubKeys.Value(i) == type) return true;
            return false;
        });
    };
    parts.resubscribeMarket = [this](int32_t type) { ResubscribeMarket(type); };
    watchdog_ = std::make_unique<SilentFeedWatchdog>(std::move(parts));
    push_.feedActivity = &feedActivity_;
}

void Provider::Destroy(Provider *provider) {
    if (!provider) return;
    RunStep([&] { provider->RunDestruction(); });
    RunStep([&] { delete provider; });
}

void Provider::RunDestruction() {
    // The init thread is stopped first, so InitApi never runs beside UnInitApi.
    RunStep([&] { initThread_.StopAndJoin(); });
    // The backfill asks the quote API and writes into the records: stopped before either goes.
    RunStep([&] { backfill_.Stop(); });
    // 1. Traffic counters: sent, then received.
    RunStep([&] {
        int64_t sent = api_.GetTotalSendbytes ? api_.GetTotalSendbytes() : 0;
        WriteLog(FLogFile, "本次api总发送数据流量(单位：字节)：" + std::to_string(sent), kLogEvent);
    });
    RunStep([&] {
        int64_t received = api_.GetTotalRecebytes ? api_.GetTotalRecebytes() : 0;
        WriteLog(FLogFile, "本次api总接收数据流量(单位：字节)：" + std::to_string(received), kLogEvent);
    });
    // 2. UnInitApi returns after the library's last callback; none reaches us afterwards.
    RunStep([&] {
        if (api_.UnInitApi) api_.UnInitApi();
    });
    SetCallbackTarget(nullptr);
    // No callback writes a record now: the recorder writes what it holds and closes.
    RunStep([&] {
        push_.recorder = nullptr;
        if (recorder_) recorder_->Stop();
    });
    // 3. Every store record, real-time first, each with all it owns; first the queued
    // notifications that point at them are taken back (see push/queued_notices.h).
    RunStep([&] { WithdrawQueuedNotices(store_); });
    RunStep([&] { store_.ReleaseAll(); });
    // 4. The log lock lives with the module.
    // 5. The module forgets the provider (Module::Finalize, once this has run).
    // 6. Volatility band entries.
    RunStep([&] { module_.vcmExpiry.Clear(); });
    // 7. The tick.
    RunStep([&] {
        if (timerWindow_) {
            env().StopTimer(timerWindow_, kTickTimerId);
            env().DestroyTimerWindow(timerWindow_);
            timerWindow_ = 0;
        }
    });
}

void Provider::OnTimer(void *context, uint32_t timerId) {
    try {
        static_cast<Provider *>(context)->Tick(timerId);
    } catch (...) {
    }
}

// Expires the Stock Connect volatility bands whose window has ended: the record's band
// prices go to 0 and the entry becomes inactive, also when no record has the key.
void Provider::Tick(uint32_t timerId) {
    if (timerId != kTickTimerId) return;
    // Notifications the host's queue refused while it was not pumping, posted again with their current values.
    RunStep([&] { RepostMarkedNotices(store_, &module_.refusedPosts); });
    RunStep([this] { module_.refusedPosts.LogPending(); });
    if (watchdog_) RunStep([this] { watchdog_->Tick(env().Now()); });
    std::lock_guard<std::mutex> lock(module_.vcmExpiry.Lock());
    module_.vcmExpiry.ExpireLocked([] { return NowTimeInt(); },
                            [&](const std::string &key) {
                                TDataIndex *record = store_.FRealList.Find(key);
                                if (!record) return;
                                std::lock_guard<RecordLock> recordLock(record->Lock);
                                record->Pushed.limits++;
                                record->PriceInfo->UpLimitPrice = 0;
                                record->PriceInfo->DownLimitPrice = 0;
                            });
}

} // namespace vs
