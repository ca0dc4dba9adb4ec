/*
 * Turns each connection report into shared state and messages. A login failure is posted and
 * logged, and the report ends there; a break or a connection updates the market's ready flag, the
 * group bits, the pending-break flag and FConnected under one lock. What follows from them is kept
 * in local flags, and the notices and resubscriptions act on those once the lock is released.
 */
#include "push/connection_status.h"

#include <mutex>
#include <string>

#include "market/market_table.h"
#include "platform/platform.h"
#include "push/post_failures.h"
#include "support/log_writer.h"

namespace vs {

namespace {

// 1 | 2 | 4, one broken bit per group; shifted left by 3 these become 8 | 16 | 32 = 56, the mask
// below.
constexpr uint32_t kAllBrokenBits = 7;
constexpr uint32_t kAllConnectedBits = 56;
constexpr intptr_t kNoticeAllBroken = 1;
constexpr intptr_t kNoticeAllConnected = 2;
constexpr intptr_t kNoticeLParam = 1;

void PostNotice(const ConnectionBook &book, intptr_t wParam) {
    // An empty std::function throws when called, so a book without a window list posts and counts
    // nothing.
    if (!book.statusWindows) return;
    Env &e = env();
    // A refused status notice is counted but not repeated: the next change sends another.
    uint32_t refused = 0;
    for (uint32_t window : book.statusWindows())
        if (!e.PostWindowMessage(window, VS_WM_STATUS, wParam, kNoticeLParam)) refused++;
    if (book.refusedPosts) book.refusedPosts->Count(refused);
}

void StoreConnected(const PushContext &ctx, uint8_t value) {
    if (ctx.head) __atomic_store_n(&ctx.head->FConnected, value, __ATOMIC_RELEASE);
}

} // namespace

uint32_t BrokenBitOf(int32_t apiMarketType) {
    switch (ConnectionGroupOf(apiMarketType)) {
    case ConnectionGroup::kA: return 1;
    case ConnectionGroup::kB: return 2;
    case ConnectionGroup::kC: return 4;
    default: return 0;
    }
}

uint32_t ConnectedBitOf(int32_t apiMarketType) { return BrokenBitOf(apiMarketType) << 3; }

const char *Level2FailureText(int32_t state) {
    switch (state) {
    case -2: return "Level2登录失败: 用户名密码错误";
    case -3: return "Level2在线用户数超出现限制";
    case -4: return "Level2登录其他错误：如用户名密码到期等，请查阅veloapi日志确认";
    default: return nullptr;
    }
}

void HandleConnectStatus(PushContext &ctx, ConnectionBook &book, int32_t marketType, int32_t connection,
                         int32_t state) {
    if (LogEnabled(kLogTrace))
        WriteLog(TodayLogPath(),
                 "市场:" + std::to_string(marketType) + "连接号:" + std::to_string(connection) + "状态:" +
                     std::to_string(state),
                 kLogTrace);

    if (const char *text = Level2FailureText(state)) {
        // The negative state itself is the wParam, so a window can tell these from notices 1 and
        // 2.
        PostNotice(book, state);
        WriteLog(TodayLogPath(), std::to_string(marketType) + ":  " + text, kLogEvent);
        return;
    }

    const uint32_t broken = BrokenBitOf(marketType);
    const uint32_t connected = ConnectedBitOf(marketType);
    if (state == -1 || state == 4) {
        bool allBroken = false;
        {
            std::lock_guard<std::mutex> lock(*book.lock);
            if (ctx.market) ctx.market->SetConnectionReady(marketType, false);
            book.hadBreak->store(true);
            uint32_t bits = book.connState->load();
            // From 56 (all connected), a break of A gives (56 | 1) ^ 8 = 49, of B then 35, of C
            // then 7; that meets the mask, and the XOR below leaves 0.
            if (broken) bits = (bits | broken) ^ connected;
            if ((bits & kAllBrokenBits) == kAllBrokenBits) {
                allBroken = true;
                StoreConnected(ctx, 0);
                bits ^= kAllBrokenBits;
            }
            book.connState->store(bits);
        }
        if (allBroken) PostNotice(book, kNoticeAllBroken);
        return;
    }

    if (state == veloapi::kStateConnected) {
        bool allConnected = false, renewAll = false, renewMarket = false;
        {
            std::lock_guard<std::mutex> lock(*book.lock);
            if (ctx.market) ctx.market->SetConnectionReady(marketType, true);
            uint32_t bits = book.connState->load();
            // From 0, A connecting gives (0 | 8) ^ 1 = 9, B then 27, C then 63; all three
            // connected bits are set, and the XOR with 7 leaves 56.
            if (broken) bits = (bits | connected) ^ broken;
            if ((bits & kAllConnectedBits) == kAllConnectedBits) {
                allConnected = true;
                StoreConnected(ctx, 1);
                bits ^= kAllBrokenBits;
                // Cleared before the renewal runs, so a break reported meanwhile is kept.
                if (book.hadBreak->exchange(false)) renewAll = true;
            }
            book.connState->store(bits);
            // Read after the exchange and under the same lock: a break just claimed by the full
            // renewal reads false here, so one report does not start both renewals.
            renewMarket = book.hadBreak->load();
        }
        if (allConnected) PostNotice(book, kNoticeAllConnected);
        if (renewAll && ctx.resubscribe) ctx.resubscribe();
        if (renewMarket && ctx.resubscribeMarket) ctx.resubscribeMarket(marketType);
    }
}

} // namespace vs
