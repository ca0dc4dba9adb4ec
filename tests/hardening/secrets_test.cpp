// No log line at any level, no message-log text and no posted record carries the
// Level-2 password or the quote API's password: a whole session at level 5 with both
// set (subscriptions, pushes, a Level-2 login refused, break and restore, queries,
// failures, finalize), then every log file and everything the host received is searched.
#include <gtest/gtest.h>

#include <filesystem>

#include "host_fixture.h"
#include "veloshell/vs_list.h"

namespace vs::hardening {
namespace {

const char kApiPassword[] = "ApiPw-7781x";
const char kL2Password[] = "L2Pw-5521y";

class SecretsTest : public HostTest {
protected:
    // Pumps for a while, keeping a copy of every record the host was pointed at.
    void PumpAndKeep(int ms) {
        size_t from = seen_.size();
        PumpAll(ms);
        for (size_t i = from; i < seen_.size(); ++i) {
            const velohost::HostMessage &m = seen_[i];
            received_ += std::to_string(m.wParam) + ";" + std::to_string(m.lParam) + "\n";
            if (m.message != VS_WM_QUOTE || m.lParam == 0) continue;
            const VsList *list = reinterpret_cast<const VsList *>(m.lParam);
            for (int32_t k = 0; k < list->count; ++k)
                received_.append(static_cast<const char *>(list->items[k]), 552); // the smallest item
        }
    }
    std::string received_;
};

bool Holds(const std::string &bytes, const char *secret) { return bytes.find(secret) != std::string::npos; }

TEST_F(SecretsTest, NoLogMessageOrRecordCarriesEitherPassword) {
    HostConfig config;
    config.logLevel = 5;
    config.apiUser = "apiuser";
    config.apiPassword = kApiPassword;
    ASSERT_NE(Start(config), nullptr);
    sim_.SetPushRate(20);
    // The Level-2 account differs from the connection's: the Level-2 login is refused.
    EXPECT_EQ(table_->SetL2Account(provider_, "l2user", kL2Password), 0);
    EXPECT_EQ(table_->subscibe(provider_, "1,600000|2,000001|I,00700|5,IF2612|", 600001, 0, 1, quoteWindow_), 0);
    EXPECT_EQ(table_->subscribeex(provider_, "9|1|", "430001|10000001|", 0, 0, quoteWindow_, "700000|500000|"), 0);
    table_->SetLevel(provider_, 2);
    table_->subscibe(provider_, "1,600004|", 600001, 0, 1, quoteWindow_); // Level-2: not ready, a failure text
    table_->SetLevel(provider_, 1);
    for (int i = 0; i < 3; ++i) sim_.PushRoundNow();
    PumpAndKeep(300);
    ASSERT_GT(sim_.BreakMarket(VA_SIM_ALL_MARKETS), 0);
    PumpAndKeep(100);
    ASSERT_GT(sim_.RestoreMarket(VA_SIM_ALL_MARKETS), 0);
    sim_.PushRoundNow();
    PumpAndKeep(300);
    unsigned char record[1392] = {};
    table_->GetHostPrice(provider_, '1', "600000", 1, record);
    table_->GetCachedHostPrice(provider_, '2', "000001", 1, record);
    received_.append(reinterpret_cast<char *>(record), sizeof record);
    table_->GetPrice(provider_, '1', "600000", 1, nullptr); // a failed fill: message log
    table_->GetPriceFromServer(provider_, nullptr, "", "600000|");
    VsList *list = vs_list_new();
    table_->GetCachedPriceList(provider_, "1,600000|9,430001|", &list);
    for (int32_t i = 0; i < list->count; ++i) received_.append(static_cast<char *>(list->items[i]), 552);
    vs_list_free(list);
    table_->UnBookFunc(provider_, "", "", quoteWindow_);
    table_->unSubBatch(provider_, "2,000001|", quoteWindow_);
    table_->SetL2Account(provider_, "l2user", kL2Password);
    PumpAndKeep(100);
    Stop();

    std::vector<std::string> texts = sink_.Texts();
    ASSERT_FALSE(texts.empty()) << "the session reached the message log";
    for (const std::string &text : texts) {
        EXPECT_FALSE(Holds(text, kApiPassword)) << text;
        EXPECT_FALSE(Holds(text, kL2Password)) << text;
    }
    EXPECT_FALSE(Holds(received_, kApiPassword));
    EXPECT_FALSE(Holds(received_, kL2Password));
    size_t files = 0, lines = 0;
    for (const std::string &folder : {Folder(), LogFolder()}) {
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".log") continue;
            const std::string bytes = ReadFile(entry.path().string());
            ++files;
            EXPECT_FALSE(Holds(bytes, kApiPassword)) << entry.path();
            EXPECT_FALSE(Holds(bytes, kL2Password)) << entry.path();
            if (entry.path().string() == LogPath())
                for (char c : bytes) lines += c == '\n';
        }
    }
    EXPECT_GE(files, 1u);
    EXPECT_GT(lines, 50u) << "the level-5 log was written";
    // The password's only home is the XML file the quote API reads.
    EXPECT_TRUE(Holds(ReadFile(Folder() + "NEWHQSERVER.xml"), kApiPassword));
}

} // namespace
} // namespace vs::hardening
