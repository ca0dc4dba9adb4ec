/*
 * Applies pushed NEEQ quotes, levels and orders to a record's NEEQ block in one common sequence.
 * The values are read from the quote API first; the record is then locked for the block update,
 * the log text and the preparation of the notice; file writing and window posting follow once it
 * is free. A failed level or order read travels as an error inside its result and is thrown only
 * after that result was applied, which skips the log lines and the notice.
 */
#include "push/neeq_handlers.h"

#include <mutex>
#include <stdexcept>

#include "push/notify.h"
#include "push/push_common.h"
#include "store/level_writers.h"
#include "store/snapshot.h"
#include "support/gbk_text.h"
#include "support/log_writer.h"
#include "support/pascal_text.h"

namespace vs {

using namespace veloapi;

namespace {

// Tests the level again; callers test it first so that the text is not built when it would be
// dropped.
void LogData(const PushContext &ctx, const std::string &text) {
    if (LogEnabled(kLogData)) WriteLog(LogFileOf(ctx), text, kLogData);
}

// The lines every level handler writes after its update, built under the lock.
void AddReceivedLines(DeferredLog &log, const char *handler, char market, const CodeText &hostCode,
                      const TNeeqQuoteRecord &block) {
    if (!log.Enabled()) return;
    log.Add(std::string(handler) + "收到主推行情。市场:" + std::string(1, market) + "代码:" + hostCode + "最新价:" +
            FloatToStr(block.Last));
    log.Add(std::string("On ") + handler + ":处理行情数据完成>>>>");
}

// Called with the record locked: the exception unwinds through the lock_guard, which releases the
// lock, and passes over the handler's WriteTo and Post, so the windows are not told of this
// update.
void ThrowIfFailed(const char *error) {
    if (error) throw std::runtime_error(error);
}

} // namespace

void DealNEEQSIMPLEQUOTE(PushContext &ctx, char market, IPushMessage *message) {
    const PushSubject<ISimpleQuote> push(ctx, message, [&] { return message->SimpleQuote(nullptr, kAllData); });
    if (!push) return;
    const CodeText &hostCode = push.hostCode;
    if (LogEnabled(kLogData)) LogData(ctx, "处理股转做市基本报价!代码：" + hostCode);
    TDataIndex *record = FindNeeqRecord(ctx, market, hostCode);
    if (!record) return;
    // In the order the update uses them.
    SimpleQuoteValues q;
    q.last = push.data->Last();
    q.open = push.data->Open();
    q.high = push.data->High();
    q.low = push.data->Low();
    q.volume = push.data->Volume();
    q.prevClose = push.data->PrevClose();
    q.amount = push.data->Amount();
    q.upper = push.data->UpperLimit();
    q.lower = push.data->LowerLimit();
    DeferredLog log(kLogData);
    // Declared outside the locked block because it is filled inside and posted after it; it
    // carries the window handles taken under the lock.
    PendingNotice notice;
    {
        std::lock_guard<RecordLock> lock(record->Lock);
        TNeeqQuoteRecord *block = record->Neeq.get();
        record->Pushed.prices++;
        block->Market = market;
        CopyCodeToField(block->Code, hostCode);
        WriteNeeqPrices(block, q);
        block->UpLimit = q.upper;
        block->DownLimit = q.lower;
        // The text is taken from the block just written, so it shows what was stored; it is only
        // collected here, and the file write waits until the lock is released.
        if (log.Enabled())
            log.Add("DealNEEQSIMPLEQUOTE收到主推行情。市场:" + std::string(1, market) + " 代码:" + hostCode +
                    " 最新价:" + FloatToStr(block->Last) + " 今开盘：" + FloatToStr(block->Open) + " 最高价: " +
                    FloatToStr(block->High) + " 最低价:" + FloatToStr(block->Low) + " 成交额:" +
                    FloatToStr(block->Amount) + " 成交量：" + FloatToStr(block->Volume));
        // Comes after the update because a list item made here is a copy of the NEEQ block and
        // must hold the new values. False marks an update, not a first subscription. If the item
        // cannot be allocated, std::bad_alloc leaves the update in place with nothing posted.
        notice.PrepareNeeqLocked(*record, false);
    }
    if (log.Enabled()) log.WriteTo(LogFileOf(ctx));
    notice.Post(ctx.refusedPosts);
}

void DealNEEQZSLevel(PushContext &ctx, char market, IPushMessage *message) {
    const PushSubject<INeeqLevels> push(ctx, message, [&] { return message->NeeqLevels(nullptr, kAllData); });
    if (!push) return;
    const CodeText &hostCode = push.hostCode;
    // The time stamp only feeds the level-5 line; it is asked at every level all the same,
    // so the quote API sees one sequence whatever the threshold.
    const int32_t stamp = push.data->TimeStamp();
    if (LogEnabled(kLogData)) LogData(ctx, "处理股转做市投资者档位行情!代码：" + hostCode + "  时间戳：" + std::to_string(stamp));
    TDataIndex *record = FindNeeqRecord(ctx, market, hostCode);
    if (!record) return;
    const BookLevels read = ReadNEEQZSLevel(LogFileOf(ctx), push.data.get());
    DeferredLog log(kLogData);
    PendingNotice notice;
    {
        std::lock_guard<RecordLock> lock(record->Lock);
        record->Pushed.levels++;
        // Runs even when read.error is set, since the throw follows it. The push is already
        // counted by then, so a failed read counts too.
        ApplyNEEQZSLevel(record->Neeq.get(), read);
        ThrowIfFailed(read.error);
        AddReceivedLines(log, "DealNEEQZSLevel", market, hostCode, *record->Neeq);
        notice.PrepareNeeqLocked(*record, false);
    }
    if (log.Enabled()) log.WriteTo(LogFileOf(ctx));
    notice.Post(ctx.refusedPosts);
}

void DealNEEQZSOrder(PushContext &ctx, char market, IPushMessage *message) {
    const PushSubject<INeeqOrders> push(ctx, message, [&] { return message->NeeqOrders(nullptr, kAllData); });
    if (!push) return;
    const CodeText &hostCode = push.hostCode;
    const int32_t stamp = push.data->TimeStamp(); // asked at every level, as above
    if (LogEnabled(kLogData)) LogData(ctx, "处理股转做市做市商申报行情!代码：" + hostCode + "  时间戳:" + std::to_string(stamp));
    TDataIndex *record = FindNeeqRecord(ctx, market, hostCode);
    if (!record) return;
    const MakerOrders read = ReadNEEQZSOrder(LogFileOf(ctx), push.data.get());
    DeferredLog log(kLogData);
    PendingNotice notice;
    {
        std::lock_guard<RecordLock> lock(record->Lock);
        record->Pushed.levels++;
        ApplyNEEQZSOrder(record->Neeq.get(), read);
        ThrowIfFailed(read.error);
        AddReceivedLines(log, "DealNEEQZSOrder", market, hostCode, *record->Neeq);
        notice.PrepareNeeqLocked(*record, false);
    }
    if (log.Enabled()) log.WriteTo(LogFileOf(ctx));
    notice.Post(ctx.refusedPosts);
}

void DealNEEQZSOrderLevel(PushContext &ctx, char market, IPushMessage *message) {
    // The combined message is unpacked by hand, because its two parts come from one object; if
    // either is missing, neither is applied.
    ApiRef<ICodeInfo> info(message->CodeInfo(nullptr));
    ApiRef<INeeqCombined> combined(message->NeeqCombined(nullptr, kAllData));
    if (!info || !combined) return;
    ApiRef<INeeqOrders> orders(combined->Orders());
    ApiRef<INeeqLevels> levels(combined->Levels());
    if (!orders || !levels) return;
    const CodeText hostCode = HostCodeOf(ctx, info.get());
    const int32_t stamp = orders->TimeStamp(); // asked at every level, as above
    if (LogEnabled(kLogData))
        LogData(ctx, "处理股转做市做市商与投资者申报行情!代码：" + hostCode + "  时间戳:" + std::to_string(stamp));
    TDataIndex *record = FindNeeqRecord(ctx, market, hostCode);
    if (!record) return;
    const MakerOrders readOrders = ReadNEEQZSOrder(LogFileOf(ctx), orders.get());
    // After failed orders the levels are not read at all. The empty BookLevels only fills the
    // variable: the throw on readOrders.error comes before ApplyNEEQZSLevel could use it.
    const BookLevels readLevels =
        readOrders.error ? BookLevels() : ReadNEEQZSLevel(LogFileOf(ctx), levels.get());
    DeferredLog log(kLogData);
    PendingNotice notice;
    {
        std::lock_guard<RecordLock> lock(record->Lock);
        // Counted once for the message, though it carries both orders and levels.
        record->Pushed.levels++;
        ApplyNEEQZSOrder(record->Neeq.get(), readOrders);
        ThrowIfFailed(readOrders.error);
        ApplyNEEQZSLevel(record->Neeq.get(), readLevels);
        // By now the orders are in the block, and they stay there when the levels failed.
        ThrowIfFailed(readLevels.error);
        AddReceivedLines(log, "DealNEEQZSOrderLevel", market, hostCode, *record->Neeq);
        notice.PrepareNeeqLocked(*record, false);
    }
    if (log.Enabled()) log.WriteTo(LogFileOf(ctx));
    notice.Post(ctx.refusedPosts);
}

} // namespace vs
