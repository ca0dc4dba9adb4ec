// The host boundary's calling convention, exercised the way the host calls it: on i686
// the object and two parameters in EAX, EDX, ECX, the rest pushed left to right, the
// callee cleaning the stack. Recording functions of the table's declared types show
// that every parameter arrives in place; the provider's own table is then called the
// same way.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "api/init_thread.h"
#include "core/module_entry.h"
#include "core/module_state.h"
#include "core/provider.h"
#include "fake_quote_library.h"
#include "host_call.h"
#include "provider_fixture.h"
#include "veloshell/host_abi.h"

namespace vs {
namespace {

// Sends raw 32-bit words through HostCall and checks where they land, how the result comes back
// and whether the stack pointer is restored. In the first test the words reach recording
// functions, which copy their parameters into the shared g_seen for comparison. The second test
// calls through the table of an object from GetInstance and checks the effects in the provider and
// in the fake quote library. Both need i386; other builds get a skipped test, while this size
// check of the table applies to every build.
static_assert(sizeof(VsProviderTable) == 25 * sizeof(void *), "25 slots");

#if defined(__i386__)

using testkit::HostCall;

// Cutting a pointer to 32 bits loses nothing here, because this branch is compiled for i386 alone.
uint32_t U(const void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// What the recording functions saw, in the host's parameter order.
uint32_t g_seen[8];
// Fills g_seen from index 0 and leaves later entries as they were. A check must therefore compare
// just the entries its function records, and do so before the next recording call. The array holds
// eight values; the longest list here has seven.
void Seen(std::initializer_list<uint32_t> values) {
    int i = 0;
    for (uint32_t v : values) g_seen[i++] = v;
}

// The stack parameters are declared in reverse of the host's order. The host pushes left to right,
// so its last parameter ends up nearest the top of the stack, where the callee expects its first
// stack parameter. Seen lists them in host order again: hRecvWnd, iOutMode, bAutoUnsub.
int32_t VS_REGCALL RecSubscibe(VsObj *o, const char *pSud, int32_t iFunc, uint8_t bAutoUnsub, uint8_t iOutMode,
                               uint32_t hRecvWnd) {
    Seen({U(o), U(pSud), static_cast<uint32_t>(iFunc), hRecvWnd, iOutMode, bAutoUnsub});
    return 0x11223344;
}
int32_t VS_REGCALL RecSubscribeEx(VsObj *o, const char *pMarkets, const char *pCodes, uint8_t bAutoUnsub,
                                  uint8_t iOutMode, uint32_t hRecvWnd, const char *pFunc) {
    Seen({U(o), U(pMarkets), U(pCodes), U(pFunc), hRecvWnd, iOutMode, bAutoUnsub});
    return 7;
}
int32_t VS_REGCALL RecMinuteData(VsObj *o, const char *markets, const char *codes, VsList **list, int32_t endTime,
                                 int32_t startTime) {
    Seen({U(o), U(markets), U(codes), static_cast<uint32_t>(startTime), static_cast<uint32_t>(endTime), U(list)});
    return -1;
}
// In host order the parameters are o, a, b, text, c, d, e. The first three travel in registers;
// the other four are declared backwards as e, d, c, text.
int32_t VS_REGCALL RecReserved(VsObj *o, int32_t a, int32_t b, int32_t e, int32_t d, int32_t c, const char *text) {
    Seen({U(o), static_cast<uint32_t>(a), static_cast<uint32_t>(b), U(text), static_cast<uint32_t>(c),
          static_cast<uint32_t>(d), static_cast<uint32_t>(e)});
    return 0;
}
int32_t VS_REGCALL RecRecordQuery(VsObj *o, char market, const char *code, uint8_t kind, void *record) {
    // Going through uint8_t keeps a negative char from being sign-extended into the upper 24 bits
    // of the recorded word.
    Seen({U(o), static_cast<uint8_t>(market), U(code), U(record), kind});
    return 0;
}
uint8_t VS_REGCALL RecBatchEx(VsObj *o, const char *markets, const char *codes, VsList **list,
                              const char *functions) {
    Seen({U(o), U(markets), U(codes), U(functions), U(list)});
    return 1;
}
VsProviderObject *VS_REGCALL RecGetInstance(const char *svrIni, const char *xmlName) {
    Seen({U(svrIni), U(xmlName)});
    // The value is a marker to compare with the returned EAX and is never dereferenced.
    return reinterpret_cast<VsProviderObject *>(0x5000);
}

TEST(HostCallingConventionTest, ParametersArriveInPlaceAndTheCalleeCleansTheStack) {
    // Starts at a nonzero value, so the first check cannot pass unless HostCall really writes the
    // result.
    int32_t imbalance = -1;
    EXPECT_EQ(HostCall(&RecSubscibe, 0x100, 0x200, 600001, {0x300, 0xAB01, 0xCD00}, &imbalance), 0x11223344u);
    EXPECT_EQ(imbalance, 0);
    // Byte parameters: only the low byte counts.
    const uint32_t subscibe[] = {0x100, 0x200, 600001, 0x300, 0x01, 0x00};
    EXPECT_TRUE(std::equal(std::begin(subscibe), std::end(subscibe), g_seen));

    EXPECT_EQ(HostCall(&RecSubscribeEx, 1, 2, 3, {4, 5, 0x101, 0x200}, &imbalance), 7u);
    EXPECT_EQ(imbalance, 0);
    const uint32_t subscribeex[] = {1, 2, 3, 4, 5, 1, 0};
    EXPECT_TRUE(std::equal(std::begin(subscribeex), std::end(subscribeex), g_seen));

    // The host gives the start time before the end time although RecMinuteData declares endTime
    // first, so 93000 must land in startTime and 113000 in endTime.
    HostCall(&RecMinuteData, 1, 2, 3, {93000, 113000, 6}, &imbalance);
    EXPECT_EQ(imbalance, 0);
    const uint32_t minute[] = {1, 2, 3, 93000, 113000, 6};
    EXPECT_TRUE(std::equal(std::begin(minute), std::end(minute), g_seen));

    EXPECT_EQ(HostCall(&RecReserved, 1, 2, 3, {4, 5, 6, 7}, &imbalance), 0u);
    EXPECT_EQ(imbalance, 0);
    const uint32_t reserved[] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(std::equal(std::begin(reserved), std::end(reserved), g_seen));

    // 0xFFFFFF31 must arrive as 0x31, the character '1', and 0xFFFFFF02 as 2. This covers a byte
    // parameter in EDX as well as one on the stack.
    HostCall(&RecRecordQuery, 1, 0xFFFFFF31u, 3, {4, 0xFFFFFF02u}, &imbalance);
    EXPECT_EQ(imbalance, 0);
    const uint32_t record[] = {1, '1', 3, 4, 2};
    EXPECT_TRUE(std::equal(std::begin(record), std::end(record), g_seen));

    // A truth value comes back in AL.
    EXPECT_EQ(HostCall(&RecBatchEx, 1, 2, 3, {4, 5}, &imbalance) & 0xFF, 1u);
    EXPECT_EQ(imbalance, 0);
    const uint32_t batch[] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(std::equal(std::begin(batch), std::end(batch), g_seen));

    // The exports take their two texts in EAX and EDX.
    EXPECT_EQ(HostCall(&RecGetInstance, 0x10, 0x20, 0xDEAD, {}, &imbalance), 0x5000u);
    EXPECT_EQ(imbalance, 0);
    EXPECT_EQ(g_seen[0], 0x10u);
    EXPECT_EQ(g_seen[1], 0x20u);
}

class ProviderTableCallTest : public ::testing::Test {
protected:
    // The relocated environment has to be active before GetInstance, so that the provider works in
    // the fake's folder. The library is also loaded here to reach its control block, through which
    // the test reads what the provider handed over.
    void SetUp() override {
        folder_ = testkit::BinSubfolder({"fakeapi", "full"});
        env_ = std::make_unique<testkit::RelocatedEnv>(folder_);
        scope_ = std::make_unique<ScopedEnv>(env_.get());
        ASSERT_TRUE(testkit::MakeFolder(folder_ + "log"));
        uint32_t error = 0;
        void *library = env_->LoadLibraryPath(folder_ + QuoteApiLibraryName(), &error);
        ASSERT_NE(library, nullptr);
        control_ = reinterpret_cast<FakeApiControlFn>(env_->FindSymbol(library, "fake_api_control"))();
        auto getInstance = &GetInstance;
        (void)getInstance;
        object_ = GetInstance("", "");
        ASSERT_NE(object_, nullptr);
    }
    // Finalize runs while the relocated environment is still installed; only then may the scope
    // end, which holds a raw pointer to env_.
    void TearDown() override {
        Finalize();
        scope_.reset();
    }
    std::string folder_;
    std::unique_ptr<testkit::RelocatedEnv> env_;
    std::unique_ptr<ScopedEnv> scope_;
    FakeApiControl *control_ = nullptr;
    VsProviderObject *object_ = nullptr;
};

TEST_F(ProviderTableCallTest, TheProvidersEntriesTakeTheHostsCalls) {
    const VsProviderTable *table = object_->table;
    int32_t imbalance = -1;
    uint32_t o = U(object_);

    // This entry takes one parameter besides the object, so 0xBAD merely fills ECX and must have
    // no effect.
    HostCall(table->RegisterStatusWindow, o, 4242, 0xBAD, {}, &imbalance);
    EXPECT_EQ(imbalance, 0);
    HostCall(table->RegisterStatusWindow, o, 77, 0xBAD, {}, &imbalance);
    HostCall(table->UnregisterStatusWindow, o, 4242, 0xBAD, {}, &imbalance);
    // Unregistering 4242 leaves "0" in its slot instead of closing the gap, so 77 stays second.
    EXPECT_EQ(gStatusWindows.Entries(), (std::vector<std::string>{"0", "77"}));

    HostCall(table->SetLevel, o, 2, 0, {}, &imbalance);
    EXPECT_EQ(imbalance, 0);
    EXPECT_EQ(Provider::FromHost(object_)->Settings().SZLevel.load(), 1);

    char user[] = "trader", password[] = "secret";
    EXPECT_EQ(HostCall(table->SetL2Account, o, U(user), U(password), {}, &imbalance), 0u);
    EXPECT_EQ(imbalance, 0);
    EXPECT_STREQ(control_->lastAccount, "trader");
    // The fake keeps both texts in one buffer, with the password 48 bytes after the start of the
    // account.
    EXPECT_STREQ(control_->lastAccount + 48, "secret");

    EXPECT_EQ(HostCall(table->ReservedQuery, o, 1, 2, {3, 4, 5, 6}, &imbalance), 0u);
    EXPECT_EQ(imbalance, 0);
    // Five and six parameters: the stack is still balanced.
    char codes[] = "1,600000|";
    // The results of these calls are not checked, only that the callee removes its pushed words:
    // three here, four for subscribeex and three for GetMinuteData.
    HostCall(table->subscibe, o, U(codes), 600005, {0, 1, 0}, &imbalance);
    EXPECT_EQ(imbalance, 0);
    char markets[] = "1|", funcs[] = "600001|";
    HostCall(table->subscribeex, o, U(markets), U(codes), {U(funcs), 0, 1, 0}, &imbalance);
    EXPECT_EQ(imbalance, 0);
    VsList *list = nullptr;
    HostCall(table->GetMinuteData, o, U(markets), U(codes), {93000, 150000, U(&list)}, &imbalance);
    EXPECT_EQ(imbalance, 0);
}

#else

TEST(HostCallingConventionTest, NativeBuildsUseThePlatformConvention) {
    GTEST_SKIP() << "the register convention is exercised by the i686 build";
}

#endif

} // namespace
} // namespace vs
