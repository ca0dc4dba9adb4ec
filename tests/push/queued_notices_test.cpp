// Quote notifications queued when the provider goes: its own are taken back from the
// queues this thread can reach, everything else stays, and a record with a window of
// another thread's queue outlives the provider.
#include "push/queued_notices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "push/notify.h"
#include "push_fixture.h"
#include "veloshell/host_abi.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "veloshell/posix_messages.h"
#endif

namespace vs::testkit {
namespace {

using QueuedNoticesTest = PushTest;

// A window of the calling thread that the real queue delivers to.
uint32_t OwnWindow() {
#ifdef _WIN32
    HWND hwnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
#else
    static uint32_t next = 7001;
    return next++;
#endif
}

void DestroyOwnWindow(uint32_t window) {
#ifdef _WIN32
    DestroyWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)));
#else
    (void)window;
#endif
}

// Everything queued for the calling thread, in order.
std::vector<Post> Drain() {
    std::vector<Post> seen;
#ifdef _WIN32
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message >= WM_USER)
            seen.push_back({static_cast<uint32_t>(reinterpret_cast<uintptr_t>(msg.hwnd)), msg.message,
                            static_cast<intptr_t>(msg.wParam), static_cast<intptr_t>(msg.lParam)});
#else
    VsPosixMessage m;
    while (vs_posix_get_message(&m, 0)) seen.push_back({m.window, m.message, m.wParam, m.lParam});
#endif
    return seen;
}

TEST_F(QueuedNoticesTest, OwnNotificationsAreTakenBackEverythingElseStays) {
    Drain();
    const uint32_t host = OwnWindow();
    TDataIndex *quote = AddRecord('1', "600000", 0x101, 1, {host});
    TDataIndex *neeq = AddNeeqRecord('9', "430001", 1, {host});
    const intptr_t quoteList = ListOf(quote);
    const intptr_t neeqBlock = reinterpret_cast<intptr_t>(neeq->Neeq.get());
    Env &system = SystemEnv();
    int foreign = 0;
    const std::vector<Post> queued = {
        {host, 2025, 263, quoteList}, {host, 2028, 2, 1},        {host, 2025, 263, reinterpret_cast<intptr_t>(&foreign)},
        {host, 2025, 263, neeqBlock}, {host, 1234, 5, quoteList}, {host, 2025, 263, quoteList},
    };
    for (const Post &p : queued) ASSERT_TRUE(system.PostWindowMessage(p.window, p.message, p.wParam, p.lParam));

    EXPECT_EQ(WithdrawQueuedNotices(store_), 3u);
    EXPECT_EQ(store_.FRealList.Count() + store_.FNeeqList.Count(), 0);
    const std::vector<Post> left = Drain();
    // The host's own 2025 is posted back behind the other messages on Windows.
    std::vector<Post> expected = {{host, 2028, 2, 1}, {host, 1234, 5, quoteList}};
#ifdef _WIN32
    expected.push_back({host, 2025, 263, reinterpret_cast<intptr_t>(&foreign)});
#else
    expected.insert(expected.begin() + 1, {host, 2025, 263, reinterpret_cast<intptr_t>(&foreign)});
#endif
    EXPECT_EQ(left, expected);
    DestroyOwnWindow(host);
}

#ifdef _WIN32
// A window of another thread: its queue cannot be searched, so the record stays whole and
// a notice read there later still finds its list.
TEST_F(QueuedNoticesTest, RecordWithAWindowOfAnotherThreadIsKept) {
    HWND other = nullptr;
    HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr), done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread owner([&] {
        other = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetEvent(created);
        WaitForSingleObject(done, INFINITE); // does not pump meanwhile
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != 2025) continue;
            const VsList *list = reinterpret_cast<const VsList *>(msg.lParam);
            ASSERT_EQ(list->count, 1);
            const auto *item = static_cast<const THostQuote *>(list->items[0]);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(item->Code) + 1, item->Code[0]), "600000");
        }
        DestroyWindow(other);
    });
    WaitForSingleObject(created, INFINITE);
    const uint32_t window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(other));
    TDataIndex *kept = AddRecord('1', "600000", 0x101, 1, {window});
    AddRecord('1', "600001", 0x101, 1, {}); // freed
    NotifyRealTimeWindows(*kept, &refusedPosts_);           // recorded by the test's environment, makes the item
    ASSERT_TRUE(SystemEnv().PostWindowMessage(window, 2025, 263, ListOf(kept)));
    const size_t keptBefore = KeptRecordCount();
    EXPECT_EQ(WithdrawQueuedNotices(store_), 0u);
    EXPECT_EQ(KeptRecordCount(), keptBefore + 1);
    EXPECT_EQ(store_.FRealList.Count(), 0);
    SetEvent(done);
    owner.join();
    CloseHandle(created);
    CloseHandle(done);
}
#endif

} // namespace
} // namespace vs::testkit
