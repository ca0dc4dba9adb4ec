// TDataIndex, the store record of one code, with the blocks and lists it owns. A record
// owns everything it points to and frees each part exactly once when it is destroyed.
//
// Lock: one lock per record (Lock) guards its quote and NEEQ blocks, its window arrays,
// its minute list and its notification list; the lists' host-facing Delete takes it.
// The lock slot of the block that the record's store gives a lock (the quote block on
// real-time records, the NEEQ block on NEEQ records) names it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "market/data_list.h"
#include "market/window_handles.h"
#include "veloshell/records.h"
#include "veloshell/vs_list.h"

namespace vs {

// The price-information block (internal; reaches the host through THostQuote).
struct TPriceInfoExtra {
    double UpLimitPrice = 0;   // 涨停价: from every simple quote, overridden by VCM and CAS
    double DownLimitPrice = 0; // 跌停价
    double ThirdPrice = 0;     // never set; FillHostQuote carries it to the host
    int32_t VcmStartTime = 0;  // HHMMSS
    int32_t VcmEndTime = 0;    // HHMMSS
    std::string SgtTag;         // "SGTED" once a Stock Connect status push was seen
    std::string BoardLotStatus; // "11" or "01"
    std::string OddLotStatus;   // "11" or "01"
    double InitialQuota = 0;
    double DailyQuotaBalance = 0;
    int32_t QuotaStatus = 0;
};

// The option block (internal): operations 20, 21 and 22 of the simple quote.
struct SZOptionExtra {
    double Value20 = 0;
    int32_t Value21 = 0;
    char Text22[6] = {}; // at most 5 characters
};

// Frees a block of the shared allocator.
struct SharedBlockFree {
    void operator()(void *block) const { vs_shared_free(block); }
};
template <class T>
using SharedBlock = std::unique_ptr<T, SharedBlockFree>;

// A zero-filled block from the shared allocator; throws std::bad_alloc when none is left.
template <class T>
SharedBlock<T> NewSharedBlock() {
    void *block = vs_shared_alloc(sizeof(T));
    if (!block) throw std::bad_alloc();
    return SharedBlock<T>(static_cast<T *>(block));
}

enum class StoreKind { RealTime, Neeq };

// The slots a minute line's item array takes with its first point: a trading day up to
// 15:15 under every session rule (256 minute indexes for stocks, 271 for financial and 286
// for commodity futures). The host reads the line in place while pushes append to it, so
// its array is sized for the day once instead of growing under the reader; a longer line
// still grows, keeping the replaced array until the record goes (see TDataList).
constexpr int32_t kMinuteLineDaySlots = 288;

// How many pushes have written a record's prices and its levels (NEEQ: investor levels and
// market-maker orders), counted under the record's lock. A snapshot takes the counts before
// it asks the quote API and writes a part only while its count is unchanged, so a snapshot
// fetched while pushes arrive never puts older values over a newer push; a snapshot's own
// write of a real-time record's part counts too. Every writer of a real-time record's
// prices, levels or limit prices counts its write: the notification item compares only
// the parts whose count moved (store/host_quote.h).
struct PushCounts {
    uint32_t prices = 0;
    uint32_t levels = 0;
    uint32_t limits = 0; // the limit prices (PriceInfo), which the snapshot does not write
};

// A part every record has, held inside the record instead of in a block of its own (one
// allocation and one pointer less per code, and beside the fields a push writes with it);
// it keeps the pointer-like access of the record's other parts.
template <class T>
class InlinePart {
public:
    T *operator->() { return &value_; }
    const T *operator->() const { return &value_; }
    T &operator*() { return value_; }
    const T &operator*() const { return value_; }
    T *get() { return &value_; }
    const T *get() const { return &value_; }
    explicit operator bool() const { return true; }

private:
    T value_{};
};

// The fields come in the order of use: first what a push reads and writes (the lock, the
// counts, the mode, the quote block's address, the notification list, the windows, the
// option and price parts, the name), then what subscriptions and queries use.
struct TDataIndex {
    RecordLock Lock; // first: the lists that point to it are destroyed before it
    PushCounts Pushed; // guarded by Lock
    StoreKind Store = StoreKind::RealTime;
    char Market = 0;
    uint8_t OutputMode = 0;        // 0: copies of the block; 1: THostQuote (NEEQ: the block itself)
    // A quote notification to one of its windows was refused; the tick posts it again.
    std::atomic<bool> RepostPending{false};
    int32_t SpeedWindow = 0;       // rise/fall-speed window in seconds, 0 = none
    SharedBlock<TQuoteRecord> Quote;
    std::unique_ptr<TDataList> NotifyList; // at most one item
    // The notification item that mode-1 notifications appended as a THostQuote; compared
    // with the list's item (never read through), so a switch to mode 0 can replace it.
    const void *HostQuoteItem = nullptr;
    WindowArray RealTimeWindows;   // kind 1: told about changes
    InlinePart<SZOptionExtra> Option;
    char Name[32] = {};            // at most 31 bytes
    InlinePart<TPriceInfoExtra> PriceInfo;
    char Code[35] = {};            // at most 34 characters
    int32_t ApiMarketType = 0;
    std::unique_ptr<TDataList> MinuteList; // MinutePoint blocks; real-time records only
    WindowArray MinuteWindows;     // kind 2: time-sharing subscribers
    WindowArray ThirdWindows;      // never filled
    std::unique_ptr<TDataList> SecondList; // never filled; real-time records only
    // That item once replaced by a switch to mode 0: kept for a host that may still read it.
    SharedBlock<THostQuote> RetiredHostQuote;
    // NEEQ records only: no real-time handler reads it and no notification of a real-time
    // record carries it, so a real-time record leaves it unallocated (600 bytes a code).
    SharedBlock<TNeeqQuoteRecord> Neeq;

    TDataIndex() = default;
    TDataIndex(const TDataIndex &) = delete;
    TDataIndex &operator=(const TDataIndex &) = delete;
};

// The 32-bit lock slot of a host-visible block: the low 32 bits of the lock's address,
// or its upper 32 bits when the low ones are all zero, so that a lock's slot is never 0.
uint32_t LockSlot(const RecordLock *lock);
uint32_t LockSlotOfAddress(uint64_t address);

// A record prepared for a store: market code and code set (the code cut to the field,
// the quote block's code to 6 and the NEEQ block's to 38 characters), every block
// zero-filled, the notification list created; the real-time store also creates the
// minute and second lists and names the record's lock in the quote block, the NEEQ store
// creates the NEEQ block and names the lock in it. The output mode is stored as given: a real-time record
// with a mode other than 0 and 1 receives no notifications, a NEEQ record treats it as 0.
// Throws std::bad_alloc when memory runs out.
std::unique_ptr<TDataIndex> NewDataIndex(StoreKind store, char market, const std::string &code,
                                         int32_t apiMarketType, uint8_t outputMode);

// Registers a window on a record: kind 1 real-time, kind 2 time-sharing. Nothing happens
// for a null record, handle 0 or another kind. Takes the record's lock.
void AddWindowHandle(TDataIndex *record, int kind, uint32_t handle);

} // namespace vs
