// The 25 operations of the host's table, called with random texts, characters, kinds,
// windows and lists against the quote API stand-in (which pushes, flaps its connections
// and drops objects at random when an input says so), in one provider that lives across
// inputs (renewed now and then so memory stays bounded). Every host buffer has guard
// bytes on both sides; every list the provider fills must hold valid blocks.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "core/module_entry.h"
#include "harness/executable_folder.h"
#include "harness/loaded_library.h"
#include "platform/platform.h"
#include "veloapi_control.h"
#include "veloshell/host_abi.h"
#include "veloshell/posix_messages.h"
#include "veloshell/vs_list.h"

namespace {


// The system's services with sleeps that return at once (readiness waits and pauses
// cost nothing) and dialogs that are never shown.
class FuzzEnv : public vs::ForwardingEnv {
public:
    explicit FuzzEnv(std::string folder) : ForwardingEnv(vs::SystemEnv()), folder_(std::move(folder)) {}
    void SleepMs(uint32_t) override {}
    void ShowMessageDialog(const std::string &) override {}
    std::string ExecutableFolder() override { return folder_; }

private:
    std::string folder_;
};

// A message receiver as the host hands it over: entry 14 of its table takes the texts.
struct Sink {
    void **table;
};
void *g_sinkTable[16];
size_t g_sinkTexts = 0;
void VS_REGCALL SinkReceive(void *, const char *text) {
    REQUIRE(text != nullptr);
    g_sinkTexts += std::strlen(text) > 0 ? 1 : 0;
}
Sink g_sink{g_sinkTable};

VsProviderObject *g_provider = nullptr;
VaSimControl g_sim;
size_t g_runs = 0;

std::string Folder() { return harness::ExecutableFolder(); }

void Start() {
    g_provider = vs::GetInstance("", "");
    REQUIRE(g_provider != nullptr);
    for (int i = 0; i < 500 && !__atomic_load_n(&g_provider->FConnected, __ATOMIC_ACQUIRE); ++i) usleep(2000);
    g_sim.SetPushRate(0);
    g_sinkTable[VS_MSG_SINK_SLOT] = reinterpret_cast<void *>(&SinkReceive);
    g_provider->table->SetMsgSink(g_provider, &g_sink);
}

int Setup() {
    static FuzzEnv env(Folder());
    vs::SetEnv(&env);
    const char ini[] =
        "[APISet]\r\nAPIUser=fz\r\nAPIPwd=fz\r\n"
        "[StockServer]\r\nserverIP=127.0.0.1\r\nserverPort=7709\r\n"
        "[FutureServer]\r\nserverIP=127.0.0.1\r\nserverPort=7710\r\n";
    for (const char *name : {"data_svr.ini", "bakdata.ini"}) {
        std::ofstream out(Folder() + name, std::ios::binary);
        out << ini;
    }
    // No log folder: every line is formatted and then lost, as the logger's rules say.
    harness::LoadedLibrary api = harness::LoadedLibrary::Open(Folder() + harness::LibraryFileName("veloapi"));
    REQUIRE(api && g_sim.Load([&](const char *name) { return api.Symbol(name); }));
    Start();
    return 0;
}

// A host buffer with guard bytes on both sides.
struct Guarded {
    explicit Guarded(size_t size) : bytes(size + 2 * kGuard, kMark), size(size) {}
    void *Record() { return bytes.data() + kGuard; }
    void Check() const {
        for (size_t i = 0; i < kGuard; ++i) {
            REQUIRE(bytes[i] == kMark);
            REQUIRE(bytes[kGuard + size + i] == kMark);
        }
    }
    static constexpr size_t kGuard = 64;
    static constexpr unsigned char kMark = 0xA5;
    std::vector<unsigned char> bytes;
    size_t size;
};

// A text parameter: null, or a random text (kept alive for the call).
struct Texts {
    std::deque<std::string> keep; // stable addresses while more are added
    const char *Next(FuzzedDataProvider &in) {
        if (in.ConsumeIntegralInRange<int>(0, 15) == 0) return nullptr;
        keep.push_back(in.ConsumeRandomLengthString(256));
        return keep.back().c_str();
    }
};

// A list parameter: a null variable, a variable holding no list, or a host list.
struct ListVar {
    explicit ListVar(FuzzedDataProvider &in) : shape(in.ConsumeIntegralInRange<int>(0, 3)) {
        if (shape >= 2) list = vs_list_new();
    }
    VsList **Arg() { return shape == 0 ? nullptr : &list; }
    void Check() {
        if (shape >= 2) {
            REQUIRE(list != nullptr);
            for (int32_t i = 0; i < list->count; ++i) REQUIRE(list->items[i] != nullptr);
            vs_list_free(list);
        } else if (shape == 1) {
            REQUIRE(list == nullptr);
        }
    }
    int shape;
    VsList *list = nullptr;
};

size_t RecordSize(int op, uint8_t kind) {
    switch (op) {
    case 3: case 6: return kind == 1 ? 552 : 528;                  // GetPrice, GetCachedPrice
    case 4: return kind == 1 ? 1392 : 1360;                        // GetHostPrice
    case 8: return kind != 0 ? 1392 : 1360;                        // GetCachedHostPrice
    default: return 600;                                           // GetNeeqQuote
    }
}

void Drain() {
    VsPosixMessage m;
    while (vs_posix_get_message(&m, 0)) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int once = Setup();
    (void)once;
    if (++g_runs % 20000 == 0) { // a fresh provider keeps the store bounded in long runs
        vs::Finalize();
        Drain();
        Start();
    }
    FuzzedDataProvider in(data, size);
    VsProviderObject *o = g_provider;
    const VsProviderTable *t = o->table;
    Texts tx;
    const int op = in.ConsumeIntegralInRange<int>(0, 27);
    const char market = in.ConsumeIntegral<char>();
    const uint8_t kind = in.ConsumeIntegralInRange<uint8_t>(0, 3);
    const uint32_t window = in.ConsumeBool() ? 0 : in.ConsumeIntegral<uint32_t>();
    const uint8_t mode = in.ConsumeIntegralInRange<uint8_t>(0, 2);
    const int32_t number = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>()
                                            : (in.ConsumeBool() ? 600001 : 600019 + in.ConsumeIntegralInRange<int>(-18, 0));
    switch (op) {
    case 0: t->subscibe(o, tx.Next(in), number, in.ConsumeBool(), mode, window); break;
    case 21: t->subscribeex(o, tx.Next(in), tx.Next(in), in.ConsumeBool(), mode, window, tx.Next(in)); break;
    case 1: { ListVar l(in); t->GetPriceFromServer(o, l.Arg(), tx.Next(in), tx.Next(in)); l.Check(); break; }
    case 2: t->PrefetchPrices(o, number, tx.Next(in)); break;
    case 3: case 4: case 6: case 8: case 23: {
        const bool null = in.ConsumeIntegralInRange<int>(0, 7) == 0;
        Guarded g(RecordSize(op, kind));
        void *record = null ? nullptr : g.Record();
        const char *code = tx.Next(in);
        if (op == 23) t->GetNeeqQuote(o, market, code, record);
        else if (op == 3) t->GetPrice(o, market, code, kind, record);
        else if (op == 4) t->GetHostPrice(o, market, code, kind, record);
        else if (op == 6) t->GetCachedPrice(o, market, code, kind, record);
        else t->GetCachedHostPrice(o, market, code, kind, record);
        g.Check();
        break;
    }
    case 5: { ListVar l(in); t->GetPriceBatch(o, l.Arg(), tx.Next(in)); l.Check(); break; }
    case 7: { ListVar l(in); t->GetCachedPriceList(o, tx.Next(in), l.Arg()); l.Check(); break; }
    case 9: { ListVar l(in); t->GetCachedHostPriceList(o, tx.Next(in), l.Arg()); l.Check(); break; }
    case 10: {
        ListVar l(in);
        const int32_t end = in.ConsumeIntegral<int32_t>();
        t->GetMinuteData(o, tx.Next(in), tx.Next(in), l.Arg(), end, number);
        l.Check();
        break;
    }
    case 11: {
        VsList *list = t->GetMinuteList(o, market, tx.Next(in));
        if (list) for (int32_t i = 0; i < list->count; ++i) REQUIRE(list->items[i] != nullptr);
        break;
    }
    case 12: REQUIRE(t->ReservedQuery(o, number, window, 1, 2, 3, tx.Next(in)) == 0); break;
    case 13: {
        VsList *list = t->GetAuxList(o, market, tx.Next(in));
        if (list) for (int32_t i = 0; i < list->count; ++i) REQUIRE(list->items[i] != nullptr);
        break;
    }
    case 14: t->unSubBatch(o, tx.Next(in), window); break;
    case 15: t->unSub(o, market, tx.Next(in), number); break;
    case 16: REQUIRE(t->UnBookFunc(o, tx.Next(in), tx.Next(in), window) == -1); break;
    case 17: t->RegisterStatusWindow(o, window); break;
    case 18: t->UnregisterStatusWindow(o, window); break;
    case 19: t->SetLevel(o, number); break;
    case 20: t->SetMsgSink(o, in.ConsumeBool() ? nullptr : &g_sink); break;
    case 22: {
        ListVar l(in);
        uint8_t ok = t->GetPriceFromServerBatchEX(o, tx.Next(in), tx.Next(in), l.Arg(), tx.Next(in));
        REQUIRE(ok == 0 || ok == 1);
        l.Check();
        break;
    }
    case 24: t->SetL2Account(o, tx.Next(in), tx.Next(in)); break;
    case 25: g_sim.PushRoundNow(); break;
    case 26: // the quote API starts or stops answering no object now and then
        g_sim.DropObjectsAtRandom(static_cast<uint32_t>(number), in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int32_t>(1, 500));
        break;
    default: // connections break and come back: renewals with whatever was subscribed
        g_sim.BreakMarket(VA_SIM_ALL_MARKETS);
        g_sim.RestoreMarket(VA_SIM_ALL_MARKETS);
        break;
    }
    Drain();
    return 0;
}
