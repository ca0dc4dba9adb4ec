/*
 * Runs the built module inside the test process against loopback settings. The suite setup writes
 * the ini files and loads one module that later suites reuse, while each test gets two new windows
 * and a teardown that finalizes and empties the queue. StartProvider builds the provider and pumps
 * until it reports a connection; PumpUntil then drives the same queue and records what it reads.
 */
#include "product_fixture.h"

#include <ctime>
#include <fstream>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "harness/executable_folder.h"
#include "harness/loaded_library.h"

namespace vs::integration {

velohost::HostModule *ProductTest::module_ = nullptr;
VaSimControl ProductTest::sim_;

const char kProductIni[] =
    "[log_content]\r\nLogLevel=3\r\n"
    "[APISet]\r\nAPIUser=it\r\nAPIPwd=it\r\n"
    "[StockServer]\r\nserverIP=127.0.0.1\r\nserverPort=7709\r\n"
    "[FutureServer]\r\nserverIP=127.0.0.1\r\nserverPort=7710\r\n";

void ProductTest::WriteServerIni(const std::string &extra) {
    std::ofstream out(harness::ExecutableFolder() + "data_svr.ini", std::ios::binary);
    // Opening the stream truncates the file, so settings from an earlier call vanish and an empty
    // extra restores the plain configuration.
    out << kProductIni << extra;
}

void ProductTest::SetUpTestSuite() {
    if (module_) return; // every suite of this fixture shares the one loaded module
    std::string folder = harness::ExecutableFolder();
    for (const char *name : {"data_svr.ini", "bakdata.ini"}) {
        std::ofstream out(folder + name, std::ios::binary);
        out << kProductIni;
    }
#ifdef _WIN32
    _mkdir((folder + "log").c_str());
#else
    mkdir((folder + "log").c_str(), 0755);
#endif
    module_ = new velohost::HostModule;
    std::string error;
    ASSERT_TRUE(module_->Load(&error)) << error;
}

void ProductTest::SetUp() {
    ASSERT_NE(module_, nullptr);
    statusWindow_ = module_->NewWindow();
    quoteWindow_ = module_->NewWindow();
}

void ProductTest::TearDown() {
    // Finalize comes before the drain so that notices still queued at shutdown cannot reach the
    // next test through the shared module. A test that already finalized gets a second call here.
    if (module_) module_->Finalize();
    velohost::HostMessage m;
    while (module_ && module_->Pump(&m, 0)) {
    }
}

VsProviderObject *ProductTest::StartProvider() {
    provider_ = module_->GetInstance("", "");
    if (!provider_) return nullptr;
    std::string folder = harness::ExecutableFolder();
    harness::LoadedLibrary api = harness::LoadedLibrary::AlreadyLoaded(folder + harness::LibraryFileName("veloapi"));
    bool loaded = api && sim_.Load([&](const char *name) { return api.Symbol(name); });
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function; a failure
    // marks the test but the provider is still returned.
    EXPECT_TRUE(loaded) << "the stand-in's controls";
    provider_->table->RegisterStatusWindow(provider_, statusWindow_);
    // The connection reports may come before the window is registered: wait for the
    // markets instead of the notice.
    // A loaded machine (sanitizer lanes built beside) can take seconds to initialise: wait
    // up to 20 s, and say so when it never connects instead of failing later on stray data.
    for (int i = 0; i < 800 && !__atomic_load_n(&provider_->FConnected, __ATOMIC_ACQUIRE); ++i) {
        velohost::HostMessage m;
        // Messages read here are dropped and do not enter seen_.
        module_->Pump(&m, 25);
    }
    EXPECT_TRUE(__atomic_load_n(&provider_->FConnected, __ATOMIC_ACQUIRE)) << "the provider never connected";
    return provider_;
}

bool ProductTest::PumpUntil(const std::function<bool(const velohost::HostMessage &)> &match, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        velohost::HostMessage m;
        if (!module_->Pump(&m, 20)) continue;
        // Stored before matching, so after a true result seen_.back() is the message that matched.
        seen_.push_back(m);
        if (match(m)) return true;
    }
    return false;
}

std::string ProductTest::LogPath() const {
    char date[16];
    // The name follows the local date at each call, so calls on either side of midnight give
    // different files.
    std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof(date), "%Y%m%d", std::localtime(&now));
    return harness::ExecutableFolder() + "log" + harness::PathSeparator() + "log" + date +
           ".log";
}

} // namespace vs::integration
