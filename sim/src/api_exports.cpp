// The thirteen functions of the quote API.
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <type_traits>

#include "controls.h"
#include "harness/executable_folder.h"
#include "library.h"
#include "quote_objects.h"
#include "request_objects.h"
#include "sim_config.h"
#include "sim_export.h"
#include "sim_log.h"

using namespace vasim;
using veloapi::ConnectCallback;
using veloapi::PushCallback;

namespace {

// Status given when ShouldFail makes a call fail on request. The functions that return an object
// give null instead, and the GetTotal ones -1.
constexpr int32_t kInjectedFailure = -100;
// Inclusive: 4000 codes pass, 4001 give -4.
constexpr int32_t kMaxBatchCodes = 4000;

// Stops at the first zero or one byte before the field's end, so a field without a terminator is
// never read into its neighbour: 48 bytes with no zero give a 47-byte string.
std::string AccountField(const char *field) {
    size_t n = 0;
    while (n < static_cast<size_t>(veloapi::kAccountFieldSize - 1) && field[n] != '\0') ++n;
    return std::string(field, n);
}

// SubStock calls this before its failure and session checks, so refused calls are counted and
// recorded too. The record is built locally and stored under lastMutex in one assignment, so a
// reader holding that lock never sees two calls mixed.
void RecordSubStock(int32_t operation, int32_t type, int32_t type2, const char *code, int32_t kindCount,
                    const int32_t *kinds, PushCallback onPush, int32_t flag) {
    Controls &c = Ctl();
    if (operation >= 0 && operation <= 2) c.subStock[operation].fetch_add(1);
    else c.subStockOther.fetch_add(1);
    // The zeroing matters: strncpy writes no terminator when it cuts a long code, so code[63] must
    // already be 0. It also leaves an empty code for a null pointer and 0 in unused kinds.
    VaSimSubStockCall call{};
    call.operation = operation;
    call.marketType = type;
    call.marketType2 = type2;
    if (code) std::strncpy(call.code, code, sizeof(call.code) - 1);
    call.kindCount = kindCount;
    // The count is kept as given while the copy stops at 32: a call with 40 kinds records
    // kindCount 40 and the first 32 kinds. A negative count or null array copies none.
    for (int32_t i = 0; kinds && i < kindCount && i < 32; ++i) call.kinds[i] = kinds[i];
    call.hasCallback = onPush ? 1 : 0;
    call.flag = flag;
    std::lock_guard<std::mutex> lock(c.lastMutex);
    c.lastSubStock = call;
    c.hasLastSubStock = true;
}

// The provider calls InitApi again at once after a failure: the same reason is written
// once, and how often it repeated when something else happens.
void LogInitFailure(const std::string &reason) {
    // Allocated once and never deleted, so a call made while the process is shutting down still
    // finds a live mutex and string.
    static std::mutex *mutex = new std::mutex();
    static std::string *previous = new std::string();
    static int repeated = 0;
    std::lock_guard<std::mutex> lock(*mutex);
    // Three equal failures followed by a success log the reason once, then "2 more times". The
    // success passes an empty reason, which also clears the stored one, so the same failure later
    // is written again.
    if (!reason.empty() && reason == *previous) {
        ++repeated;
        return;
    }
    if (repeated > 0) SimLog("(InitApi failed the same way " + std::to_string(repeated) + " more times)");
    repeated = 0;
    *previous = reason;
    if (!reason.empty()) SimLog("InitApi failed: " + reason);
}

int32_t DoInitApi(const char *configName, ConnectCallback onStatus, int32_t size) {
    Library &lib = Lib();
    std::lock_guard<std::mutex> lifecycle(lib.lifecycle);
    if (CurrentSession()) {
        SimLog("InitApi refused: already initialised");
        return -3;
    }
    if (!configName) {
        LogInitFailure("no configuration name");
        return -1;
    }
    // A host that passes no XML name gets the provider's file of the default name, so an
    // empty name reads that file.
    const std::string path = harness::BesideExecutable(*configName ? configName : "NEWHQSERVER.xml");
    ApiConfig config;
    std::string error;
    if (!ReadApiConfig(path, &config, &error)) {
        LogInitFailure(error);
        return -2;
    }
    Account account;
    bool hasAccount;
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        hasAccount = lib.hasAccount;
        account = lib.account;
    }
    auto session = std::make_shared<Session>(config, onStatus, hasAccount ? &account : nullptr, Ctl().seed.load());
    Ctl().sentBytes = 0;
    Ctl().receivedBytes = 0;
    if (std::shared_ptr<const ReplayScript> replay = PendingReplay()) {
        session->SetReplay(replay);
        SimLog("InitApi: replaying " + std::to_string(replay->entries.size()) + " records" +
               (replay->fast ? " as fast as it can" : " at the recorded pace"));
    }
    const int32_t delay = Ctl().connectDelayMs.load();
    // A replay starts after the usual delay too: the library is set up before its first report.
    session->Start(session->Replaying() && delay < 0 ? kDefaultConnectDelayMs : delay);
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        lib.session = session;
    }
    LogInitFailure(std::string());
    SimLog("InitApi: " + path + ", " + std::to_string(config.connections.size()) + " connections, size " +
           std::to_string(size));
    return 0;
}

int32_t DoUnInitApi() {
    // Must come before the lifecycle lock: Stop waits for running callbacks, so a callback that
    // got this far would wait for itself.
    if (CallbackGate::InsideCallback()) {
        SimLog("UnInitApi refused: called from inside a callback");
        return -2;
    }
    Library &lib = Lib();
    std::lock_guard<std::mutex> lifecycle(lib.lifecycle);
    std::shared_ptr<Session> session = CurrentSession();
    if (!session) return -1;
    // Runs without lib.mutex, because a callback still finishing may call SetApiParam, which needs
    // that lock; holding it here could block both sides.
    session->Stop();
    {
        // Only the library's reference goes; a call on another thread that already copied the
        // pointer keeps the Session object alive until it is done. The account must be set again
        // before the next InitApi.
        std::lock_guard<std::mutex> lock(lib.mutex);
        lib.session.reset();
        lib.hasAccount = false;
        lib.account = Account();
    }
    SimLog("UnInitApi: stopped");
    return 0;
}

} // namespace

extern "C" {

// Standard exceptions become -9 here, so they do not cross the C boundary into the host.
VA_EXPORT int32_t VA_CALL InitApi(const char *configName, ConnectCallback onStatus, int32_t size) {
    if (ShouldFail(kFnInitApi)) {
        LogInitFailure("failure injected");
        return kInjectedFailure;
    }
    try {
        return DoInitApi(configName, onStatus, size);
    } catch (const std::exception &e) {
        LogInitFailure(e.what());
        return -9;
    }
}

VA_EXPORT veloapi::IMarketInfo *VA_CALL GetSupportMarketInfo(int32_t type, int32_t size, int32_t *result) {
    Ctl().getSupportMarketInfo.fetch_add(1);
    // Set to -1 first, so every early return already reports "no object"; 0 is written only once
    // an object exists.
    if (result) *result = -1;
    if (ShouldFail(kFnGetSupportMarketInfo)) return nullptr;
    std::shared_ptr<Session> session = CurrentSession();
    if (!session || !session->Serves(type)) return nullptr;
    CountSent(32);
    veloapi::IMarketInfo *info = MakeMarketInfo(session->State(type), session->CodeList(type));
    if (info && result) *result = 0;
    return info;
}

VA_EXPORT veloapi::IStockInfo *VA_CALL GetStockInfo(int32_t type, const char *code) {
    Ctl().getStockInfo.fetch_add(1);
    if (ShouldFail(kFnGetStockInfo)) return nullptr;
    std::shared_ptr<Session> session = CurrentSession();
    std::string canonical;
    // Canonical both checks the code and yields the spelling used from here on. Requests refused
    // here add nothing to the sent bytes.
    if (!session || !session->Serves(type) || !session->market().Canonical(type, code, &canonical)) return nullptr;
    CountSent(32 + static_cast<int64_t>(canonical.size()));
    return MakeStockInfo(session, type, canonical);
}

VA_EXPORT int32_t VA_CALL SubStock(int32_t operation, int32_t type, int32_t type2, const char *code, int32_t kindCount,
                                   const int32_t *kinds, PushCallback onPush, int32_t flag) {
    RecordSubStock(operation, type, type2, code, kindCount, kinds, onPush, flag);
    if (ShouldFail(kFnSubStock)) return kInjectedFailure;
    std::shared_ptr<Session> session = CurrentSession();
    if (!session) return -1;
    // A 6-byte code with 2 kinds counts 32 + 6 + 8 = 46. A negative kind count adds 0, so the
    // total cannot shrink. Counted before Subscribe, hence also when that refuses.
    CountSent(32 + (code ? static_cast<int64_t>(std::strlen(code)) : 0) + 4 * (kindCount > 0 ? kindCount : 0));
    return session->Subscribe(operation, type, code, kindCount, kinds, onPush);
}

VA_EXPORT int32_t VA_CALL UnInitApi() {
    // An injected failure returns before anything is stopped, so the session keeps running.
    if (ShouldFail(kFnUnInitApi)) return kInjectedFailure;
    return DoUnInitApi();
}

VA_EXPORT int32_t VA_CALL SubStockEx(int32_t operation, int32_t type, int32_t codeCount, const char **codes,
                                     int32_t kindCount, const int32_t *kinds, PushCallback onPush, int32_t flag) {
    if (ShouldFail(kFnSubStockEx)) return kInjectedFailure;
    std::shared_ptr<Session> session = CurrentSession();
    if (!session) return -1;
    if (codeCount < 0 || (codeCount > 0 && !codes)) return -4;
    int32_t result = 0;
    for (int32_t i = 0; i < codeCount; ++i) {
        CountSent(32 + (codes[i] ? static_cast<int64_t>(std::strlen(codes[i])) : 0));
        int32_t one = session->Subscribe(operation, type, codes[i], kindCount, kinds, onPush);
        // Keeps the first non-zero result but goes on with the remaining codes: results 0, -3, 0
        // return -3, with the third code still processed. No codes give 0.
        if (result == 0) result = one;
    }
    return result;
}

VA_EXPORT veloapi::IBatchRequest *VA_CALL CreatRealTimeEX() {
    if (ShouldFail(kFnCreatRealTimeEX) || !CurrentSession()) return nullptr;
    return MakeBatchRequest();
}

VA_EXPORT int32_t VA_CALL GetRealTimeEx(veloapi::IBatchRequest *request, int32_t type, int32_t codeCount,
                                        const char **codes, int32_t zero) {
    Ctl().getRealTimeEx.fetch_add(1);
    if (ShouldFail(kFnGetRealTimeEx)) return kInjectedFailure;
    std::shared_ptr<Session> session = CurrentSession();
    if (!session) return -1;
    if (!request) return -2;
    if (!session->Serves(type)) return -3;
    // Null codes are accepted only with a count of 0.
    if (codeCount < 0 || codeCount > kMaxBatchCodes || (codeCount > 0 && !codes)) return -4;
    return FillBatchRequest(request, session, type, codeCount, codes);
}

VA_EXPORT int32_t VA_CALL SetApiParam(int32_t zero, const void *accountBlock) {
    Ctl().setApiParam.fetch_add(1);
    if (ShouldFail(kFnSetApiParam)) return kInjectedFailure;
    if (zero != 0 || !accountBlock) return -1;
    const char *block = static_cast<const char *>(accountBlock);
    // The second field starts right after the first, so the caller's block must span two fields.
    Account account{AccountField(block), AccountField(block + veloapi::kAccountFieldSize)};
    std::shared_ptr<Session> session;
    {
        Library &lib = Lib();
        std::lock_guard<std::mutex> lock(lib.mutex);
        lib.hasAccount = true;
        lib.account = account;
        session = lib.session;
    }
    // Called after lib.mutex is released, so the work on the session does not hold up other users
    // of that lock. The copied pointer keeps the session alive if UnInitApi runs meanwhile.
    if (session) session->SetAccount(account);
    return 0;
}

VA_EXPORT int64_t VA_CALL GetTotalSendbytes() {
    if (ShouldFail(kFnGetTotalSendbytes)) return -1;
    return Ctl().sentBytes.load();
}

VA_EXPORT void VA_CALL ClearTotalSendbytes() {
    // With no result to return, an injected failure shows only in the counter keeping its value.
    if (!ShouldFail(kFnClearTotalSendbytes)) Ctl().sentBytes = 0;
}

VA_EXPORT int64_t VA_CALL GetTotalRecebytes() {
    if (ShouldFail(kFnGetTotalRecebytes)) return -1;
    return Ctl().receivedBytes.load();
}

VA_EXPORT void VA_CALL ClearTotalRecebytes() {
    if (!ShouldFail(kFnClearTotalRecebytes)) Ctl().receivedBytes = 0;
}

} // extern "C"

// The exports must have exactly the types the provider resolves them as.
static_assert(std::is_same<decltype(&InitApi), veloapi::InitApiFn>::value, "InitApi");
// Lookup by name checks no signature, so a changed parameter would otherwise surface only at run
// time; here it stops the build.
static_assert(std::is_same<decltype(&GetSupportMarketInfo), veloapi::GetSupportMarketInfoFn>::value, "GetSupportMarketInfo");
static_assert(std::is_same<decltype(&GetStockInfo), veloapi::GetStockInfoFn>::value, "GetStockInfo");
static_assert(std::is_same<decltype(&SubStock), veloapi::SubStockFn>::value, "SubStock");
static_assert(std::is_same<decltype(&UnInitApi), veloapi::UnInitApiFn>::value, "UnInitApi");
static_assert(std::is_same<decltype(&SubStockEx), veloapi::SubStockExFn>::value, "SubStockEx");
static_assert(std::is_same<decltype(&CreatRealTimeEX), veloapi::CreatRealTimeEXFn>::value, "CreatRealTimeEX");
static_assert(std::is_same<decltype(&GetRealTimeEx), veloapi::GetRealTimeExFn>::value, "GetRealTimeEx");
static_assert(std::is_same<decltype(&SetApiParam), veloapi::SetApiParamFn>::value, "SetApiParam");
static_assert(std::is_same<decltype(&GetTotalSendbytes), veloapi::GetTotalSendbytesFn>::value, "GetTotalSendbytes");
static_assert(std::is_same<decltype(&ClearTotalSendbytes), veloapi::ClearTotalSendbytesFn>::value, "ClearTotalSendbytes");
static_assert(std::is_same<decltype(&GetTotalRecebytes), veloapi::GetTotalRecebytesFn>::value, "GetTotalRecebytes");
static_assert(std::is_same<decltype(&ClearTotalRecebytes), veloapi::ClearTotalRecebytesFn>::value, "ClearTotalRecebytes");
