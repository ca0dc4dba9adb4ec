// A quote API library that lacks one of its thirteen functions: without InitApi the
// provider shows its dialog and goes on; without any other one construction ends with a
// null object, no dialog and no line, and the next call tries again. One variant of the
// fake library per function.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "api/quote_api_binding.h"
#include "core/module_entry.h"
#include "core/module_state.h"
#include "provider_fixture.h"

namespace vs {
namespace {

using testkit::LogTexts;
using testkit::RelocatedEnv;

TEST(MissingFunctionTest, EachMissingFunctionGivesItsOwnOutcome) {
    const char *functions[] = {"InitApi",        "GetSupportMarketInfo", "GetStockInfo",      "SubStock",
                               "UnInitApi",      "SubStockEx",           "CreatRealTimeEX",   "GetRealTimeEx",
                               "SetApiParam",    "GetTotalSendbytes",    "ClearTotalSendbytes", "GetTotalRecebytes",
                               "ClearTotalRecebytes"};
    for (const char *function : functions) {
        SCOPED_TRACE(function);
        std::string variant = std::string("no_") + function;
        for (char &c : variant) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string folder = testkit::BinSubfolder({"fakeapi", variant});
        RelocatedEnv env(folder);
        ScopedEnv scope(&env);
        env.SetNow(2026, 12, 22, 9, 30, 0);
        ASSERT_TRUE(testkit::MakeFolder(folder + "log"));
        const std::string log = folder + "log" + env.PathSeparator() + "log20261222.log";
        testkit::RemoveFile(log);
        uint32_t error = 0;
        ASSERT_NE(env.LoadLibraryPath(folder + QuoteApiLibraryName(), &error), nullptr) << folder;

        VsProviderObject *object = GetInstance("", "");
        if (std::string(function) == "InitApi") {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(env.Dialogs(), std::vector<std::string>{"加载InitApi接口失败Operation aborted"});
            EXPECT_EQ(Finalize(), 0);
            continue;
        }
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(gVelohq, nullptr);
        EXPECT_TRUE(env.Dialogs().empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(LogTexts(log).empty()); // no init thread, no shutdown lines
        EXPECT_EQ(GetInstance("", ""), nullptr); // the next call tries again, as silently
        EXPECT_TRUE(env.Dialogs().empty());
        EXPECT_EQ(Finalize(), 0);
    }
}

} // namespace
} // namespace vs
