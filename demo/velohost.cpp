// velohost: a small host for veloshell. It loads the provider from its own folder as the
// trading client does, writes a sample configuration when there is none, and runs a
// message loop that shows what the provider tells it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "host_module.h"

using namespace velohost;

namespace {

struct Options {
    int seconds = 20;
};

void Usage() {
    std::printf("usage: velohost [--seconds N]\n");
}

bool ParseOptions(int argc, char **argv, Options *options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            options->seconds = std::atoi(argv[++i]);
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "velohost: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

bool FileExists(const std::string &path) {
    std::ifstream in(path);
    return static_cast<bool>(in);
}

// Servers on the loopback address: the stand-in quote API connects nowhere.
const char kSampleIni[] =
    "[InfoServer]\r\nHGTGetHqFromHK=0\r\nCheckL2Info=0\r\nCustomInitMaket=0\r\nUseNewNEEQZS=0\r\nUseUHQ=0\r\n"
    "[log_content]\r\nLogLevel=0\r\n"
    "[CustomInitMaket]\r\nMarket=\r\n"
    "[APISet]\r\nAPIUser=demo\r\nAPIPwd=demo\r\nAPILogLevel=7\r\n"
    "[StockServer]\r\nUSEL2=0\r\nserverIP=127.0.0.1\r\nserverPort=7709\r\n"
    "[FutureServer]\r\nserverIP=127.0.0.1\r\nserverPort=7710\r\n";

void WriteSampleConfig(const std::string &folder) {
    for (const char *name : {"data_svr.ini", "bakdata.ini"}) {
        std::string path = folder + name;
        if (FileExists(path)) continue;
        std::ofstream out(path, std::ios::binary);
        out << kSampleIni;
        std::printf("wrote sample %s\n", path.c_str());
    }
    std::string log = folder + "log";
#ifdef _WIN32
    _mkdir(log.c_str());
#else
    mkdir(log.c_str(), 0755);
#endif
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        Usage();
        return 2;
    }
    std::string folder = HostModule::ExecutableFolder();
    WriteSampleConfig(folder);

    HostModule module;
    std::string error;
    if (!module.Load(&error)) {
        std::fprintf(stderr, "velohost: %s\n", error.c_str());
        return 1;
    }
    VsProviderObject *provider = module.GetInstance("", "");
    if (!provider) {
        std::fprintf(stderr, "velohost: the provider could not be constructed\n");
        return 1;
    }
    uint32_t statusWindow = module.NewWindow();
    provider->table->RegisterStatusWindow(provider, statusWindow);
    std::printf("veloshell provider ready; running for %d s\n", options.seconds);

    int notices = 0, quotes = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
    while (std::chrono::steady_clock::now() < end) {
        HostMessage m;
        if (!module.Pump(&m, 200)) continue;
        if (m.message == VS_WM_STATUS) {
            ++notices;
            std::printf("status notice: %s\n", m.wParam == 2 ? "all markets connected"
                                               : m.wParam == 1 ? "all markets broken"
                                                               : "Level-2 login failure");
        } else if (m.message == VS_WM_QUOTE) {
            ++quotes;
        }
    }
    module.Finalize();
    char date[16];
    std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof(date), "%Y%m%d", std::localtime(&now));
    std::printf("summary: %d status notices, %d quote notifications\n", notices, quotes);
    std::printf("log file: %slog%clog%s.log\n", folder.c_str(), HostModule::Separator(), date);
    return 0;
}
