#include "host_fixture.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "harness/executable_folder.h"
#include "harness/loaded_library.h"

namespace vs::hardening {

velohost::HostModule *HostTest::module_ = nullptr;
VaSimControl HostTest::sim_;

namespace {
// Shared by every sink, since only the self pointer tells them apart. Static storage leaves the
// other slots null.
void *g_sinkTable[16];
}

MessageSink::MessageSink() : table_(g_sinkTable) { g_sinkTable[VS_MSG_SINK_SLOT] = reinterpret_cast<void *>(&Receive); }

void VS_REGCALL MessageSink::Receive(void *self, const char *text) {
    auto *sink = static_cast<MessageSink *>(self);
    std::lock_guard<std::mutex> lock(sink->mutex_);
    // Constructing a std::string from a null pointer is undefined, so null is recorded as a
    // visible text.
    sink->texts_.push_back(text ? text : "(null)");
}

std::vector<std::string> MessageSink::Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made under the lock, so a caller can walk it while further texts arrive.
    return texts_;
}

size_t MessageSink::Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_.size();
}

void MessageSink::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.clear();
}

// For size 10 the buffer has 138 bytes: guard 0 to 63, record 64 to 73, guard 74 to 137. The
// record itself starts out filled with the mark too, not with zeros.
GuardedRecord::GuardedRecord(size_t size) : bytes_(size + 2 * kGuard, kMark), size_(size) {}

bool GuardedRecord::Intact() const {
    for (size_t i = 0; i < kGuard; ++i)
        if (bytes_[i] != kMark || bytes_[kGuard + size_ + i] != kMark) return false;
    return true;
}

void HostTest::SetUpTestSuite() {
    // The module is static, so a later suite built on this fixture reuses the one already loaded.
    if (module_) return;
#ifdef _WIN32
    // The result is ignored, so a folder that already exists is no error.
    _mkdir(LogFolder().c_str());
#else
    mkdir(LogFolder().c_str(), 0755);
#endif
    module_ = new velohost::HostModule;
    std::string error;
    ASSERT_TRUE(module_->Load(&error)) << error;
    // The provider loads the stand-in by the same path and gets this same library.
    harness::LoadedLibrary api = harness::LoadedLibrary::Open(Folder() + harness::LibraryFileName("veloapi"));
    bool loaded = api && sim_.Load([&](const char *name) { return api.Symbol(name); });
    ASSERT_TRUE(loaded) << "the stand-in's controls";
}

void HostTest::SetUp() {
    ASSERT_NE(module_, nullptr);
    quoteWindow_ = module_->NewWindow();
    statusWindow_ = module_->NewWindow();
}

void HostTest::TearDown() { Stop(); }

VsProviderObject *HostTest::Start(const HostConfig &config) {
    // The extra text comes last: a key in it without a section header of its own would fall under
    // [FutureServer].
    std::string ini = "[log_content]\r\nLogLevel=" + std::to_string(config.logLevel) +
                      "\r\n[APISet]\r\nAPIUser=" + config.apiUser + "\r\nAPIPwd=" + config.apiPassword +
                      "\r\n[StockServer]\r\nserverIP=127.0.0.1\r\nserverPort=7709\r\n"
                      "[FutureServer]\r\nserverIP=127.0.0.1\r\nserverPort=7710\r\n" +
                      config.extra;
    WriteFile(Folder() + "data_svr.ini", ini);
    if (config.backupIni != "-") WriteFile(Folder() + "bakdata.ini", config.backupIni.empty() ? ini : config.backupIni);
    if (!config.keepXml) std::remove((Folder() + "NEWHQSERVER.xml").c_str());
    std::remove(LogPath().c_str());
    // The reset comes before the hook, otherwise it would wipe the failures the hook has just
    // arranged.
    sim_.ResetControls();
    sim_.SetPushRate(0);
    if (config.beforeConstruction) config.beforeConstruction();
    provider_ = module_->GetInstance("", "");
    if (!provider_) return nullptr;
    table_ = provider_->table;
    table_->SetMsgSink(provider_, &sink_);
    table_->RegisterStatusWindow(provider_, statusWindow_);
    if (!config.waitForConnection) return provider_;
    // Gives up after 400 pump calls. A handled message uses up a call as well, and none of these
    // messages is kept in seen_.
    for (int i = 0; i < 400 && !__atomic_load_n(&provider_->FConnected, __ATOMIC_ACQUIRE); ++i) {
        velohost::HostMessage m;
        module_->Pump(&m, 25);
    }
    EXPECT_EQ(__atomic_load_n(&provider_->FConnected, __ATOMIC_ACQUIRE), 1) << "every market connected";
    return provider_;
}

void HostTest::Stop() {
    if (!module_) return;
    if (provider_) {
        // The sink belongs to the test object, so it is detached while the provider still exists.
        table_->SetMsgSink(provider_, nullptr);
        module_->Finalize();
        sim_.ResetControls();
    }
    // Makes a second Stop harmless: TearDown calls it again after a test that has already stopped.
    provider_ = nullptr;
    velohost::HostMessage m;
    // Empties the queue so that leftovers don't reach the next test.
    while (module_->Pump(&m, 0)) {
    }
}

bool HostTest::PumpUntil(const std::function<bool(const velohost::HostMessage &)> &match, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        velohost::HostMessage m;
        if (!module_->Pump(&m, 10)) continue;
        // Recorded before matching, so the matching message is in seen_ too; later ones stay
        // queued.
        seen_.push_back(m);
        if (match && match(m)) return true;
    }
    return false;
}

void HostTest::Drain() {
    velohost::HostMessage m;
    while (module_->Pump(&m, 0)) {
    }
}

std::string HostTest::Folder() { return harness::ExecutableFolder(); }
std::string HostTest::LogFolder() { return Folder() + "log"; }

std::string HostTest::LogPath() {
    char date[16];
    std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof(date), "%Y%m%d", std::localtime(&now));
    return LogFolder() + harness::PathSeparator() + "log" + date + ".log";
}

std::string HostTest::ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A file that can't be opened yields an empty string, the same as an empty file.
    s << in.rdbuf();
    return s.str();
}

void HostTest::WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

namespace {
void *ModuleExport(const char *name) {
    return harness::LoadedLibrary::AlreadyLoaded(HostTest::Folder() + harness::LibraryFileName("veloshell")).Symbol(name);
}
} // namespace

VsGetInstanceFn HostTest::ExportGetInstance() {
    return reinterpret_cast<VsGetInstanceFn>(ModuleExport("getvelohqInstance"));
}
VsFinalizeFn HostTest::ExportFinalize() { return reinterpret_cast<VsFinalizeFn>(ModuleExport("finalize")); }

uint64_t HostTest::ResidentBytes() {
#ifdef _WIN32
    // K32GetProcessMemoryInfo lives in kernel32; the structure is PROCESS_MEMORY_COUNTERS.
    struct Counters {
        DWORD cb, pageFaultCount;
        SIZE_T peakWorkingSet, workingSet, quotaPeakPaged, quotaPaged, quotaPeakNonPaged, quotaNonPaged,
            pagefile, peakPagefile;
    } counters = {};
    counters.cb = sizeof counters;
    using Fn = BOOL(WINAPI *)(HANDLE, void *, DWORD);
    // Through void (*)(): FARPROC has no parameters, the function has.
    static Fn get = reinterpret_cast<Fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
    // Zero means the figure could not be obtained.
    if (!get || !get(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.workingSet;
#else
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    // Both fields count pages: 1500 resident pages of 4096 bytes give 6,144,000 bytes.
    statm >> size >> resident;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
#endif
}

} // namespace vs::hardening
