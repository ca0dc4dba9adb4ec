// velohost: a small host for veloshell. It loads the provider from its own folder as the
// trading client does, writes a sample configuration when there is none, subscribes a
// watch list across the markets and draws a live board from the notifications the
// provider posts; a scripted break and restore shows the subscriptions renewed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <windows.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "backfill_view.h"
#include "board.h"
#include "harness/executable_folder.h"
#include "harness/loaded_library.h"
#include "host_module.h"
#include "ini_setting.h"
#include "message_sink.h"
#include "query_commands.h"
#include "quote_view.h"
#include "record_options.h"
#include "setup_check.h"
#include "terminal.h"
#include "veloapi_control.h"
#include "veloshell/function_numbers.h"
#include "veloshell/records.h"
#include "veloshell/version.h"
#include "veloshell/vs_list.h"

using namespace velohost;

namespace {

// Shanghai and Shenzhen stocks, NEEQ, both Stock Connect links and the futures exchanges.
const char kDefaultWatchList[] =
    "1,600000|1,600519|1,601318|2,000001|2,300750|2,000858|9,430047|I,00700|J,00700|5,IF2603|c,cu2603|"
    "b,m2605|a,SR605|d,sc2604|";

// What the command line asks for. Times are seconds since the host started, and a negative number
// means the option was not given, so 0 is still a usable value. A text in quote, minutes or batch
// turns the run into a one-shot query without a board.
struct Options {
    int seconds = 20;
    bool level2 = false;
    bool plain = false;
    std::string watch = kDefaultWatchList;
    double breakAt = -1, restoreAt = -1;
    int pushRate = -1;
    int watchdog = -1;
    double silenceAt = -1, resumeAt = -1;
    bool backfill = false;
    std::string quote, minutes, batch;
    std::string record, replay;
    bool replayFast = false;
};

// --backfill: the stand-in's clock is held in the morning session, and Shanghai breaks for
// this many minutes of it.
constexpr int32_t kBackfillClock = 103000;
constexpr int32_t kBackfillBreakMinutes = 5;
// Seconds after the start, used when --backfill comes without --break-at.
constexpr double kBackfillBreakAt = 3;

// Runs before InitOut has set up the terminal, for --help as well as after a bad option, hence
// printf rather than Print.
void Usage() {
    std::printf(
        "usage: velohost [options]\n"
        "  --seconds N         how long the board runs (default 20)\n"
        "  --level2            Shanghai and Shenzhen at Level-2 (SetLevel 2 and the Level-2 account)\n"
        "  --watch LIST        codes in the host's list form, e.g. 1,600000|2,000001|\n"
        "  --break-at S        break every market connection after S seconds\n"
        "  --restore-at S      restore them after S seconds (the subscriptions are renewed)\n"
        "  --push-rate N       pushes per code per second of the quote API stand-in\n"
        "  --watchdog N        renew a market that stays connected but pushes nothing for N seconds: writes\n"
        "                      [Watchdog] SilentSeconds=N and AllHours=1 into data_svr.ini (0 turns it off)\n"
        "  --silence-at S      the stand-in stops pushing Shanghai after S seconds, connection kept\n"
        "  --resume-at S       and pushes it again after S seconds\n"
        "  --backfill          fill the minute line after a break ([Watchdog] BackfillMinutes=1): Shanghai\n"
        "                      breaks for five minutes of the stand-in's clock at --break-at (default 3 s)\n"
        "  --plain             print snapshots instead of drawing in place\n"
        "  --quote M,CODE      print one code's host quote record and exit\n"
        "  --minutes M,CODE    print one code's minute line and exit\n"
        "  --batch LIST        print a batch request's host quote records and exit\n"
        "  --record FILE       record every push and connection report into FILE ([Record] File)\n"
        "  --replay FILE       the quote API stand-in replays FILE at its recorded pace\n"
        "  --replay-fast       ... or as fast as it can\n"
        "  --version           print the version and exit\n"
        "exit status: 0 done, 1 the module or the quote API library cannot be loaded, 2 bad options,\n"
        "  3 no market connected within the wait, 4 a subscription answered -1,\n"
        "  5 the folder lacks what the provider needs (a log folder)\n");
}

// Fills the options from left to right, so a repeated option keeps its last value. --version and
// --help end the process here with status 0; false makes main print the usage and leave with
// status 2.
bool ParseOptions(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and steps i past it. At the end of the line it returns false, so
        // the chain below falls through to the error branch, as for a lone --seconds.
        auto value = [&](std::string *out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        // The name is compared before value runs, so an argument is consumed only by the option it
        // belongs to. For --watchdog a negative number becomes 0: -3 is written as 0 and turns the
        // watchdog off, while the default -1 leaves the ini alone.
        if (arg == "--seconds" && value(&v)) o->seconds = std::atoi(v.c_str());
        else if (arg == "--level2") o->level2 = true;
        else if (arg == "--plain") o->plain = true;
        else if (arg == "--watch" && value(&v)) o->watch = v;
        else if (arg == "--break-at" && value(&v)) o->breakAt = std::atof(v.c_str());
        else if (arg == "--restore-at" && value(&v)) o->restoreAt = std::atof(v.c_str());
        else if (arg == "--push-rate" && value(&v)) o->pushRate = std::atoi(v.c_str());
        else if (arg == "--watchdog" && value(&v)) o->watchdog = std::max(0, std::atoi(v.c_str()));
        else if (arg == "--silence-at" && value(&v)) o->silenceAt = std::atof(v.c_str());
        else if (arg == "--resume-at" && value(&v)) o->resumeAt = std::atof(v.c_str());
        else if (arg == "--backfill") o->backfill = true;
        else if (arg == "--quote" && value(&v)) o->quote = v;
        else if (arg == "--minutes" && value(&v)) o->minutes = v;
        else if (arg == "--batch" && value(&v)) o->batch = v;
        else if (arg == "--record" && value(&v)) o->record = v;
        else if (arg == "--replay" && value(&v)) o->replay = v;
        else if (arg == "--replay-fast") o->replayFast = true;
        else if (arg == "--version") {
            std::printf("velohost, the veloshell demo host, version %s\n", VELOSHELL_VERSION);
            std::exit(0);
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            std::exit(0);
        } else {
            // Also reached by a known option whose value is missing.
            std::fprintf(stderr, "velohost: unknown or incomplete option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// Servers on the loopback address: the stand-in quote API connects nowhere.
const char kSampleIni[] =
    "[InfoServer]\r\nHGTGetHqFromHK=0\r\nCheckL2Info=0\r\nCustomInitMaket=0\r\nUseNewNEEQZS=0\r\nUseUHQ=0\r\n"
    "[log_content]\r\nLogLevel=0\r\n"
    "[CustomInitMaket]\r\nMarket=\r\n"
    "[APISet]\r\nAPIUser=demo\r\nAPIPwd=demo\r\nAPILogLevel=7\r\n"
    "[StockServer]\r\nUSEL2=0\r\nserverIP=127.0.0.1\r\nserverPort=7709\r\n"
    "[FutureServer]\r\nserverIP=127.0.0.1\r\nserverPort=7710\r\n";

// Gives the folder what the provider needs for a first run. Print is used here, so InitOut must
// have run.
void WriteSampleConfig(const std::string &folder) {
    for (const char *name : {"data_svr.ini", "bakdata.ini"}) {
        std::string path = folder + name;
        // An existing file is never overwritten, so edited settings survive; each of the two files
        // is tested by itself.
        if (FileExists(path)) continue;
        // Binary, because the sample text carries its own CR LF and text mode on Windows would add
        // a second CR.
        std::ofstream out(path, std::ios::binary);
        out << kSampleIni;
        Print("wrote sample %s\n", path.c_str());
    }
    // The result of creating the folder is not looked at: it fails when the folder exists already,
    // and CheckFolder tests the outcome afterwards.
    std::string log = folder + "log";
#ifdef _WIN32
    _mkdir(log.c_str());
#else
    mkdir(log.c_str(), 0755);
#endif
}

// --watchdog: the provider reads its setting at construction. Every hour counts, so the
// demo shows the renewal whatever the time of day.
void WriteWatchdogSetting(const std::string &folder, int seconds) {
    const std::string ini = folder + "data_svr.ini";
    // AllHours is written only when SilentSeconds was. Zero seconds sets both keys to 0.
    bool ok = SetIniValue(ini, "Watchdog", "SilentSeconds", std::to_string(seconds)) &&
              SetIniValue(ini, "Watchdog", "AllHours", seconds > 0 ? "1" : "0");
    // Both formats take the same two arguments, so the choice needs no second call.
    Print(ok ? "set [Watchdog] SilentSeconds=%d in %s\n" : "could not set [Watchdog] SilentSeconds=%d in %s\n",
          seconds, ini.c_str());
}

// The watchdog's lines that the provider's log gained since the last call.
class WatchdogLines {
public:
    // Reads on from offset_, which stands just behind the last complete line read. An empty path,
    // when there is no log yet, gives no lines and leaves the offset alone.
    std::vector<std::string> Take(const std::string &log) {
        std::vector<std::string> lines;
        if (log.empty()) return lines;
        std::ifstream in(log, std::ios::binary);
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        // A file shorter than the offset is not the one read before, such as a new day's log, so
        // reading starts again at its beginning.
        if (size < offset_) offset_ = 0;
        in.seekg(offset_);
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break; // a line still being written: read it next time
            // Moved before the filter below, so lines of other kinds are not read again at the
            // next call.
            offset_ = in.tellg();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find("未收到行情推送") == std::string::npos && line.find("行情推送已恢复") == std::string::npos)
                continue;
            // Drops everything up to the first colon; a line without a colon is kept whole.
            const size_t colon = line.find(':');
            lines.push_back(colon == std::string::npos ? line : line.substr(colon + 1));
        }
        return lines;
    }
    // Starts behind what the log already holds, so notices left by earlier runs on the same day do
    // not show up on this board.
    void SkipTo(const std::string &log) {
        std::ifstream in(log, std::ios::binary | std::ios::ate);
        // Opening with ate puts the position at the end, so tellg is the size. Without a log the
        // offset is 0, and a log created later is read from its first line.
        offset_ = log.empty() || !in ? 0 : static_cast<std::streamoff>(in.tellg());
    }

private:
    std::streamoff offset_ = 0;
};

// The stand-in's control functions, from the quote API library the provider loaded.
bool LoadSimControl(const std::string &folder, VaSimControl *control) {
    // Looks for the copy already in the process instead of loading one, so it has to run after the
    // provider was constructed. When it answers false, main goes on without scripted events and
    // counters.
    harness::LoadedLibrary api = harness::LoadedLibrary::AlreadyLoaded(folder + harness::LibraryFileName("veloapi"));
    return api && control->Load([&](const char *name) { return api.Symbol(name); });
}

// Words for the wParam of a VS_WM_STATUS message. Main also relies on the value 2, which ends its
// wait for the connections; an unlisted value is shown as its number.
std::string StatusText(intptr_t wParam) {
    switch (wParam) {
    case 1: return "all market connections broken";
    case 2: return "all market connections up";
    case -2: return "Level-2 login failed: user or password";
    case -3: return "Level-2 login failed: too many users online";
    case -4: return "Level-2 login failed: other error";
    default: return "status " + std::to_string(static_cast<long long>(wParam));
    }
}

void PrintQuoteTable(const std::vector<QuoteView> &quotes) {
    Print("%-3s %-8s %-12s %10s %10s %10s %10s %10s %12s %14s\n", "mkt", "code", "name", "last", "prev", "open",
                "high", "low", "volume", "amount");
    for (const QuoteView &q : quotes) {
        std::string name = ToTerminal(q.name);
        // printf pads by bytes, but the name is UTF-8 with wide characters, so the padding is
        // worked out in columns. A name of four Chinese characters takes 12 bytes but 8 columns,
        // and needs 4 spaces to fill 12.
        int pad = 12 - DisplayWidth(q.name);
        // The pair %*s with an empty text prints the padding. A market of 0 is shown as a question
        // mark, since the zero byte itself would not be visible.
        Print("%-3c %-8s %s%*s %10.3f %10.3f %10.3f %10.3f %10.3f %12.0f %14.0f\n", q.market ? q.market : '?',
                    q.code.c_str(), name.c_str(), pad > 0 ? pad : 0, "", q.last, q.prevClose, q.open, q.high, q.low,
                    q.volume, q.amount);
    }
}

// Runs whichever one-shot queries were given, in a fixed order, and returns 1 when at least one
// failed. A failed query does not stop the next.
int RunQueries(VsProviderObject *p, uint32_t window, const Options &o) {
    int status = 0;
    if (!o.quote.empty()) {
        THostQuote record;
        std::memset(&record, 0, sizeof(record));
        // The text is one market character, a comma and the code: "1,600000" gives '1' and
        // "600000". Anything of two characters or fewer has no code and answers -1 without a call.
        int32_t r = o.quote.size() > 2 ? p->table->GetHostPrice(p, o.quote[0], o.quote.c_str() + 2, 1, &record) : -1;
        if (r == 0) PrintQuoteTable({ReadHostQuote(&record)});
        else std::printf("GetHostPrice %s answered %d\n", o.quote.c_str(), r), status = 1;
    }
    // The bitwise or keeps an earlier failure when this query succeeds.
    if (!o.minutes.empty()) status |= PrintMinuteLine(p, window, o.minutes);
    if (!o.batch.empty()) status |= PrintBatch(p, o.batch);
    return status;
}

// Why the folder cannot serve a host, before anything is loaded; "" when it can.
std::string CheckFolder(const std::string &folder, int *status) {
    // WriteSampleConfig has tried to create this folder by now, so a failure here means it could
    // not be made, for instance because a file has the name.
    const std::string log = folder + "log";
    if (!IsFolder(log)) {
        *status = kExitBadFolder;
        return "velohost: " + log + " is not a folder" +
               (FileExists(log) ? " (a file of that name is in the way)" : "") +
               ".\n  The provider writes its daily log only into an existing folder named log beside the host's\n"
               "  executable and never creates it; remove or rename what is in the way, or create the folder.\n";
    }
    // Tested ahead of loading, so a missing library gets its own explanation instead of a failed
    // construction later.
    const std::string api = folder + QuoteApiFileName();
    if (!FileExists(api)) {
        *status = kExitNoModule;
        return "velohost: " + api + " is missing.\n  The provider loads the quote API library from the host's " +
               "folder; build the stand-in\n  (cmake --build ... --target veloapi) or put the vendor's library there.\n";
    }
    return "";
}

// Subscribes the watch list for real-time quotes: output mode 1, automatic entries. When
// the provider answers -1 (it stops at the first code it cannot subscribe), each code is
// tried alone, without a window, to say which ones fail and why.
int32_t SubscribeWatchList(VsProviderObject *provider, const Options &o, uint32_t window, MessageSink &sink,
                           const SetupCheck &check, std::string *explanation) {
    const VsProviderTable *table = provider->table;
    // Discards older texts, so that what is taken after the call belongs to this subscription.
    sink.Take();
    // The table's declarations list the stack parameters in reverse (see host_abi.h):
    // bAutoUnsub 1, iOutMode 1, hRecvWnd.
    int32_t result = table->subscibe(provider, o.watch.c_str(), VS_FUNC_REAL_TIME_L1, 1, 1, window);
    if (result == 0) return 0;
    // Saved before the single tries, which fill the sink with texts of their own.
    std::vector<std::string> first = sink.Take();
    std::string failed;
    // Walks entries of the form market, comma, code, bar. For "1,600000|2,000001|" the first bar
    // is at 8, the code is 6 characters from 2, and the next entry starts at 9; after the second
    // bar i is 18, the length, and the loop ends.
    for (size_t i = 0; i + 2 < o.watch.size();) {
        size_t bar = o.watch.find('|', i);
        // The last entry may lack its bar; the end of the list then serves as one.
        if (bar == std::string::npos) bar = o.watch.size();
        const std::string one = o.watch.substr(i, bar - i) + "|";
        const char market = o.watch[i];
        const std::string code = o.watch.substr(i + 2, bar - i - 2);
        i = bar + 1;
        // Window 0 and bAutoUnsub 0, unlike the call for the whole list.
        if (table->subscibe(provider, one.c_str(), VS_FUNC_REAL_TIME_L1, 0, 1, 0) == 0) {
            // Throws away the texts of a code that worked, or they would be reported with the next
            // one that fails.
            sink.Take();
            continue;
        }
        failed += check.ExplainCode(market, code, o.level2, sink.Take());
    }
    // Each code worked on its own, so the texts of the first attempt are the only explanation
    // left.
    if (failed.empty())
        for (const std::string &m : first) failed += "    the provider's message: " + ToTerminal(m) + "\n";
    *explanation = "velohost: subscibe of the watch list answered " + std::to_string(result) +
                   ": the provider subscribes code by code and stops at the first code it cannot subscribe.\n"
                   "  Codes that cannot be subscribed now:\n" + failed;
    // The first answer counts even when the single tries succeeded, so main still ends with status
    // 4.
    return result;
}

} // namespace

// The order of the steps matters. The ini settings are written and a replay is set before the
// module is loaded, because the provider reads the ini at its construction. Then come the sink,
// the status window and the level, the wait for the connections, and either the one-shot queries
// or the subscriptions and the board loop. The last reads from the provider stand before Finalize,
// and the summary is printed after it.
int main(int argc, char **argv) {
    // Taken first, because the end of the run, the connection wait, the scripted events and the
    // board's times all count from it.
    const auto start = std::chrono::steady_clock::now();
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        Usage();
        return kExitUsage;
    }
    // --seconds is the whole run, the wait for the connections included.
    const auto end = start + std::chrono::milliseconds(static_cast<int64_t>(options.seconds) * 1000);
    InitOut(!options.plain);
    std::string folder = harness::ExecutableFolder();
    WriteSampleConfig(folder);
    // Zero counts as given and is written, to switch off a watchdog that an earlier run left in
    // the ini.
    if (options.watchdog >= 0) WriteWatchdogSetting(folder, options.watchdog);
    int setupStatus = kExitOk;
    std::string problem = CheckFolder(folder, &setupStatus);
    if (!problem.empty()) {
        std::fputs(problem.c_str(), stderr);
        return setupStatus;
    }
    SetupCheck check(folder);
    std::string error;
    // Called without --record too: the empty File then replaces the name a former run had set, so
    // that run's recording is not continued.
    if (!WriteRecordSetting(folder + "data_svr.ini", options.record)) {
        std::fprintf(stderr, "velohost: cannot write the [Record] section of %sdata_svr.ini\n", folder.c_str());
        return kExitBadFolder;
    }
    VaSimControl sim;
    if (!options.replay.empty()) {
        if (!StartReplay(folder, options.replay, options.replayFast, &sim, &error)) {
            std::fprintf(stderr, "velohost: --replay: %s\n", error.c_str());
            return kExitUsage;
        }
        Print("replaying %s%s\n", options.replay.c_str(), options.replayFast ? " as fast as it can" : "");
    }
    if (!options.record.empty()) Print("recording into %s\n", options.record.c_str());
    // The option owns its key: set by --backfill, switched off again by a run without it.
    const std::string serverIni = folder + "data_svr.ini";
    if (options.backfill || HasIniKey(serverIni, "Watchdog", "BackfillMinutes"))
        SetIniValue(serverIni, "Watchdog", "BackfillMinutes", options.backfill ? "1" : "0");

    HostModule module;
    if (!module.Load(&error)) {
        std::fprintf(stderr, "velohost: %s\n", error.c_str());
        return kExitNoModule;
    }
    // The ini must be complete by this point; later changes to it would miss the provider's
    // construction.
    VsProviderObject *provider = module.GetInstance("", "");
    if (!provider) {
        std::fprintf(stderr,
                     "velohost: the provider could not be constructed: %s%s lacks one of the thirteen quote API "
                     "functions\n  or cannot be loaded.\n%s",
                     folder.c_str(), QuoteApiFileName(), check.QuoteApiLogTail(5).c_str());
        return kExitNoModule;
    }
    const VsProviderTable *table = provider->table;
    // The provider may call this object from its own threads until it is finalized. Being declared
    // after module, the sink is destroyed before it, so each return below this point calls
    // Finalize first.
    MessageSink sink;
    table->SetMsgSink(provider, sink.HostObject());
    uint32_t statusWindow = module.NewWindow();
    uint32_t quoteWindow = module.NewWindow();
    // Registered before the wait below, which depends on the status messages posted to this
    // window.
    table->RegisterStatusWindow(provider, statusWindow);
    if (options.level2) {
        // Set ahead of the subscriptions, which are to run at this level.
        table->SetLevel(provider, 2);
        table->SetL2Account(provider, "demo", "demo");
    }
    // The provider has loaded the quote API by now, which AlreadyLoaded depends on. With --replay
    // this binds the same control object a second time.
    bool haveSim = LoadSimControl(folder, &sim);
    if (haveSim && options.pushRate >= 0) sim.SetPushRate(options.pushRate);
    if (haveSim && options.backfill) sim.SetTimeOfDay(kBackfillClock);

    Board board(Out().CanRedraw(), start);
    board.ShowDepth(options.level2);
    if (!options.plain && !Out().CanRedraw()) Print("plain snapshots: %s\n", Out().PlainReason().c_str());
    std::map<intptr_t, int> statusCounts;

    // Wait until the markets are up (the all-connected notice), as a host waits for it; at
    // most five seconds, and never past the end of the run.
    auto connectDeadline = std::min(start + std::chrono::seconds(5), end);
    bool connected = false, anyNotice = false;
    while (!connected && std::chrono::steady_clock::now() < connectDeadline) {
        HostMessage m;
        // Waits in slices of 50 ms so the deadline is checked even when nothing arrives.
        if (module.Pump(&m, 50) && m.message == VS_WM_STATUS) {
            statusCounts[m.wParam]++;
            board.Notice(StatusText(m.wParam));
            // Other notices, such as a failed Level-2 login, are shown and counted but do not end
            // the wait.
            connected = m.wParam == 2;
            anyNotice = true;
        }
    }
    VaSimCounters counters{};
    if (haveSim) sim.GetCounters(&counters);
    if (!anyNotice && (!haveSim || counters.connectEvents == 0)) {
        // Measured before Finalize, so the time of the shutdown is not part of it.
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        module.Finalize();
        Print("velohost: no market connected within %.1f s.\n%s", waited, check.ExplainNoConnection().c_str());
        return kExitNotConnected;
    }
    if (!connected)
        board.Notice("no all-connected notice yet: it needs Shanghai, Shenzhen and futures each connected");

    // One-shot queries end the run here, before the watch list is subscribed or a board is drawn.
    if (!options.quote.empty() || !options.minutes.empty() || !options.batch.empty()) {
        int status = RunQueries(provider, quoteWindow, options);
        module.Finalize();
        return status;
    }

    // The same split as in SubscribeWatchList, so the board has a row for each entry that is
    // subscribed below.
    for (size_t i = 0; i + 2 < options.watch.size();) {
        size_t bar = options.watch.find('|', i);
        if (bar == std::string::npos) bar = options.watch.size();
        board.Watch(options.watch[i], options.watch.substr(i + 2, bar - i - 2));
        i = bar + 1;
    }
    std::string explanation;
    if (SubscribeWatchList(provider, options, quoteWindow, sink, check, &explanation) != 0) {
        module.Finalize();
        Out().Write(explanation);
        return kExitNotSubscribed;
    }
    board.Notice("watch list subscribed");
    // The rise/fall speed over five minutes, read back from the store's raw records.
    std::string speedList = "300|" + options.watch;
    // The leading 300 is the span in seconds, five minutes. No window receives these results;
    // readStore fetches them from the store before each drawing.
    table->subscibe(provider, speedList.c_str(), VS_FUNC_RISE_FALL_SPEED, /*bAutoUnsub*/ 0, /*iOutMode*/ 1,
                    /*hRecvWnd*/ 0);

    // The rise/fall speed and the order book as the store holds them (raw records).
    auto readStore = [&] {
        board.ForEachRow([&](char market, const std::string &code, double *speed, bool *hasSpeed) {
            // Filled only when GetCachedPrice answers 0, so the speed and the book are read from
            // it in that case alone.
            TQuoteRecord raw;
            *hasSpeed = table->GetCachedPrice(provider, market, code.c_str(), 1, &raw) == 0;
            *speed = *hasSpeed ? ReadQuoteSpeed(&raw) : 0;
            if (*hasSpeed) board.SetBook(market, code, ReadQuoteRecord(&raw));
        });
    };
    // --backfill: the watch list's first Shanghai code (else 600000) on the minute line.
    std::string backfillCode = "600000";
    // The added bar lets the first entry match the same pattern as the later ones, and keeps the
    // search from matching inside a code.
    const std::string items = "|" + options.watch;
    const size_t shanghai = items.find("|1,");
    if (shanghai != std::string::npos) {
        const size_t bar = items.find('|', shanghai + 1);
        // For "|1,600000|" the match is at 0 and the next bar at 9, so the code is the 6
        // characters from 3.
        const std::string code = items.substr(shanghai + 3, bar == std::string::npos ? std::string::npos : bar - shanghai - 3);
        // An entry without a code, "1,|", leaves the default in place.
        if (!code.empty()) backfillCode = code;
    }
    // Stays -1 when no break happened or no minute line was held; the report at the end is then
    // left out.
    int32_t heldLast = -1;
    // GetMinuteList is asked for this code at the break and needs the minutes this subscription
    // loads.
    if (options.backfill)
        table->subscibe(provider, ("1," + backfillCode + "|").c_str(), VS_FUNC_TIME_SHARING, /*bAutoUnsub*/ 0,
                        /*iOutMode*/ 1, /*hRecvWnd*/ 0);
    // Negative until a break without --backfill has happened; that also keeps the renewal count
    // off the status line.
    int64_t subscribeCallsAtBreak = -1;
    // Each scripted event happens once: its flag is set in the pass that carries it out.
    bool broke = false, restored = false;
    bool silenced = false, resumed = false;
    // The API's type for Shanghai differs by level, and SilenceMarket has to be given the one this
    // run uses.
    const int32_t shanghaiType = options.level2 ? 0x201 : 0x101;
    // Read back from the ini rather than from the options, since an earlier run or the user may
    // have set it. A missing key gives "", which atoi turns into 0.
    const std::string armed = IniValue(folder + "data_svr.ini", "Watchdog", "SilentSeconds");
    if (std::atoi(armed.c_str()) > 0) board.Notice("silent-feed watchdog armed: " + armed + " s");
    WatchdogLines watchdogLines;
    watchdogLines.SkipTo(check.ProviderLog());
    // The first plain snapshot waits a second, for the first notifications to arrive.
    auto nextDraw = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.plain ? 1000 : 0);
    while (std::chrono::steady_clock::now() < end) {
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (haveSim && options.backfill && !broke &&
            elapsed >= (options.breakAt >= 0 ? options.breakAt : kBackfillBreakAt)) {
            broke = true;
            // Read before the break, while the line still ends at the last live minute. With 61
            // points held, heldLast is 60.
            const VsList *line = table->GetMinuteList(provider, '1', backfillCode.c_str());
            heldLast = line ? line->count - 1 : -1;
            sim.BreakMarketFor(0x101, kBackfillBreakMinutes);
            board.Notice("scripted break of Shanghai for five minutes of the stand-in's clock, then restored");
        }
        if (haveSim && !options.backfill && !broke && options.breakAt >= 0 && elapsed >= options.breakAt) {
            broke = true;
            // Counted before the connections go down, so that later calls show up as renewals.
            sim.GetCounters(&counters);
            subscribeCallsAtBreak = counters.subStock[1];
            sim.BreakMarket(VA_SIM_ALL_MARKETS);
            board.Notice("scripted break of every market connection");
        }
        // Waits for a break, so --restore-at without one does nothing, and a time earlier than the
        // break takes effect in the same pass as the break.
        if (haveSim && broke && !restored && options.restoreAt >= 0 && elapsed >= options.restoreAt) {
            restored = true;
            sim.RestoreMarket(VA_SIM_ALL_MARKETS);
            board.Notice("scripted restore of every market connection");
        }
        if (haveSim && !silenced && options.silenceAt >= 0 && elapsed >= options.silenceAt) {
            silenced = true;
            sim.SilenceMarket(shanghaiType, 1);
            board.Notice("scripted silence of the Shanghai feed (its connection is kept)");
        }
        // Likewise acts only once the feed was silenced.
        if (haveSim && silenced && !resumed && options.resumeAt >= 0 && elapsed >= options.resumeAt) {
            resumed = true;
            sim.SilenceMarket(shanghaiType, 0);
            board.Notice("the Shanghai feed pushes again");
        }
        for (const std::string &line : watchdogLines.Take(check.ProviderLog()))
            board.Notice("provider log: " + ToTerminal(line));
        if (haveSim && subscribeCallsAtBreak >= 0) {
            sim.GetCounters(&counters);
            // The calls made since the break: 14 at the break and 26 now show as 12.
            board.SetStatusLine("subscriptions renewed: " +
                                std::to_string(static_cast<long long>(counters.subStock[1] - subscribeCallsAtBreak)));
        }
        // Texts may arrive on other threads. Taking them here keeps the board, which has no lock,
        // on this thread alone.
        for (const std::string &text : sink.Take()) board.Notice("provider message: " + ToTerminal(text));
        HostMessage m;
        // Handles messages until the next drawing is due. A quiet 20 ms also ends this loop, so
        // the scripted events and the log are looked at again between drawings.
        while (std::chrono::steady_clock::now() < std::min(nextDraw, end) && module.Pump(&m, 20)) {
            if (m.message == VS_WM_STATUS) {
                statusCounts[m.wParam]++;
                board.Notice(StatusText(m.wParam));
            } else if (m.message == VS_WM_QUOTE && m.wParam == VS_QUOTE_WPARAM) {
                // The message's lParam is the address of a list whose first item is a host quote
                // record.
                const VsList *list = reinterpret_cast<const VsList *>(m.lParam);
                // Skips an empty list and goes on with the next message, without counting it.
                if (!list || list->count < 1 || !list->items[0]) continue;
                QuoteView quote = ReadHostQuote(list->items[0]);
                board.CountNotification(quote.market);
                board.Update(quote);
            }
        }
        if (std::chrono::steady_clock::now() >= nextDraw) {
            readStore();
            board.Draw();
            // Counted from the end of the drawing, so a slow terminal does not cause a run of
            // overdue drawings.
            nextDraw = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.plain ? 5000 : 250);
        }
    }
    // A last look at the store, so the final board shows the state at the end of the run and not
    // that of the last interval.
    readStore();
    board.Draw();
    // Taken before Finalize, or the time of the shutdown would lower the rates in the summary.
    double seconds = board.ElapsedSeconds();
    // Reads the minute line from the provider, so it must come before Finalize.
    if (options.backfill && heldLast >= 0) PrintBackfilledMinutes(provider, '1', backfillCode, heldLast);
    module.Finalize();

    Print("\nsummary after %.1f s\n", seconds);
    // The test for zero avoids dividing by an empty run time.
    Print("  quote notifications: %d (%.0f per second)\n", board.TotalNotifications(),
          seconds > 0 ? board.TotalNotifications() / seconds : 0.0);
    for (const auto &entry : board.NotificationsByMarket()) Print("    %-16s %d\n", MarketName(entry.first), entry.second);
    for (const auto &entry : statusCounts)
        Print("  status notices '%s': %d\n", StatusText(entry.first).c_str(), entry.second);
    if (haveSim) {
        // Fetched again after Finalize, so the pushes handled up to the shutdown are included.
        sim.GetCounters(&counters);
        Print("  pushes handled: %lld (%.0f per second)\n", static_cast<long long>(counters.pushes),
              seconds > 0 ? counters.pushes / seconds : 0.0);
        // Meaningful only at this point, since the objects are in use until Finalize.
        Print("  quote API objects still alive after finalize: %d\n", sim.ObjectsAlive());
        Print("  (notifications are the quote messages posted to the board's window: one per code at subscription,\n"
              "   then one per simple-quote, order-book or Stock Connect push of a watched code; pushes are every\n"
              "   data item the quote API handed to the provider, of every kind, so the two differ)\n");
    }
    Print("  all-connected notices repeat: the provider posts one on every connected report once Shanghai,\n"
          "  Shenzhen and futures have each reported connected\n");
    const std::string log = check.ProviderLog();
    if (!log.empty()) Print("  log file: %s (iconv -f GBK to read)\n", log.c_str());
    else Print("  the provider wrote no log file today\n");
    return kExitOk;
}
