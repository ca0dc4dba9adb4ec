#include "store/data_index.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vs {
namespace {

bool AllZero(const void *block, size_t size) {
    const uint8_t *bytes = static_cast<const uint8_t *>(block);
    for (size_t i = 0; i < size; i++)
        if (bytes[i]) return false;
    return true;
}

TEST(DataIndexTest, RealTimeRecordIsPreparedForItsStore) {
    auto record = NewDataIndex(StoreKind::RealTime, '1', "600000", 0x101, 1);
    EXPECT_EQ(record->Store, StoreKind::RealTime);
    EXPECT_EQ(record->Market, '1');
    EXPECT_STREQ(record->Code, "600000");
    EXPECT_EQ(record->ApiMarketType, 0x101);
    EXPECT_EQ(record->OutputMode, 1);
    EXPECT_EQ(record->SpeedWindow, 0);
    EXPECT_STREQ(record->Name, "");
    EXPECT_TRUE(record->RealTimeWindows.empty() && record->MinuteWindows.empty() && record->ThirdWindows.empty());
    ASSERT_TRUE(record->MinuteList && record->SecondList && record->NotifyList);
    EXPECT_EQ(record->MinuteList->Count() + record->SecondList->Count() + record->NotifyList->Count(), 0);
    EXPECT_EQ(record->MinuteList->Guard(), &record->Lock);
    EXPECT_EQ(record->NotifyList->Guard(), &record->Lock);

    TQuoteRecord expected{};
    expected.Market = '1';
    std::memcpy(expected.Code, "600000", 7);
    expected.Lock = LockSlot(&record->Lock);
    EXPECT_EQ(std::memcmp(record->Quote.get(), &expected, sizeof expected), 0);
    EXPECT_NE(record->Quote->Lock, 0u);
    EXPECT_FALSE(record->Neeq) << "the NEEQ block is for NEEQ records only";
    EXPECT_EQ(record->PriceInfo->UpLimitPrice, 0);
    EXPECT_TRUE(record->PriceInfo->SgtTag.empty());
    EXPECT_EQ(record->Option->Value21, 0);
}

// A lock at a 4 GiB boundary of a 64-bit address space still gets a slot that is not 0.
TEST(DataIndexTest, LockSlotIsNeverZero) {
    const struct {
        uint64_t address;
        uint32_t slot;
    } cases[] = {
        {0x12345678u, 0x12345678u},
        {0x00007b5012345678ull, 0x12345678u},
        {0x00007b5000000000ull, 0x00007b50u},
        {0x0000000100000000ull, 0x00000001u},
    };
    for (const auto &c : cases) EXPECT_EQ(LockSlotOfAddress(c.address), c.slot) << std::hex << c.address;
}

// The store decides which block is filled: here the Neeq block gets the market, code and lock, and
// the Quote block stays zero.
TEST(DataIndexTest, NeeqRecordHasNoListsButTheNotificationList) {
    auto record = NewDataIndex(StoreKind::Neeq, '9', "430001", 0x10B, 0);
    EXPECT_EQ(record->Store, StoreKind::Neeq);
    EXPECT_FALSE(record->MinuteList);
    EXPECT_FALSE(record->SecondList);
    ASSERT_TRUE(record->NotifyList);
    EXPECT_TRUE(AllZero(record->Quote.get(), sizeof(TQuoteRecord)));
    EXPECT_EQ(record->Neeq->Market, '9');
    EXPECT_STREQ(record->Neeq->Code, "430001");
    EXPECT_EQ(record->Neeq->Lock, LockSlot(&record->Lock));
    // Leaves out the first 40 and the last 24 bytes, since the market, the code and the lock slot
    // are not zero.
    EXPECT_TRUE(AllZero(reinterpret_cast<const uint8_t *>(record->Neeq.get()) + 40, sizeof(TNeeqQuoteRecord) - 40 - 24));
}

// Each field has its own limit: 34 characters in the record, 6 in the quote and 38 in the Neeq
// block. A longer code is cut, not refused.
TEST(DataIndexTest, LongCodesAreStoredCutAndTerminated) {
    const std::string code(60, '7');
    auto real = NewDataIndex(StoreKind::RealTime, '1', code, 0x101, 1);
    EXPECT_EQ(std::string(real->Code), code.substr(0, 34));
    EXPECT_EQ(std::string(real->Quote->Code), code.substr(0, 6));
    EXPECT_EQ(real->Quote->Status, 0) << "the field behind the code stays untouched";
    EXPECT_EQ(real->SpeedWindow, 0);

    auto neeq = NewDataIndex(StoreKind::Neeq, '9', code, 0x10B, 1);
    EXPECT_EQ(std::string(neeq->Neeq->Code), code.substr(0, 38));
    EXPECT_EQ(neeq->Neeq->Last, 0.0);

    auto option = NewDataIndex(StoreKind::RealTime, '1', "10001234", 0xD01, 1); // eight-digit option code
    EXPECT_STREQ(option->Code, "10001234");
    // The quote loses the last two digits, so only the record's own Code still identifies the
    // option.
    EXPECT_STREQ(option->Quote->Code, "100012");
}

// Kind 1 goes to the real-time windows and kind 2 to the minute windows, while kind 3 is not
// stored. A repeated handle, a zero handle and a null record change nothing.
TEST(DataIndexTest, WindowRegistrationByKind) {
    auto record = NewDataIndex(StoreKind::RealTime, '1', "600000", 0x101, 1);
    AddWindowHandle(record.get(), 1, 100);
    AddWindowHandle(record.get(), 1, 100);
    AddWindowHandle(record.get(), 2, 200);
    AddWindowHandle(record.get(), 3, 300);
    AddWindowHandle(record.get(), 1, 0);
    AddWindowHandle(nullptr, 1, 100);
    EXPECT_EQ(record->RealTimeWindows, (WindowArray{100, 0}));
    // No zero was added for this kind, so the 0 is the end mark kept behind the handles.
    EXPECT_EQ(record->MinuteWindows, (WindowArray{200, 0}));
    EXPECT_TRUE(record->ThirdWindows.empty());
}

TEST(DataIndexTest, ReleasingARecordFreesItsListsAndTheirItems) {
    // Run under the address sanitizer: every block appended here must be freed once.
    auto record = NewDataIndex(StoreKind::RealTime, '1', "600000", 0x101, 0);
    std::lock_guard<RecordLock> lock(record->Lock);
    for (int i = 0; i < 3; i++) record->MinuteList->Append(vs_shared_alloc(sizeof(MinutePoint)));
    record->NotifyList->Append(vs_shared_alloc(sizeof(TQuoteRecord)));
    record->SecondList->Append(nullptr);
    // The record, its blocks and the lists go with the unique_ptr after the lock guard.
}

} // namespace
} // namespace vs
