/*
 * Fills gaps in the minute lines of subscribed codes from a single background thread. Queue turns
 * the current time-sharing and speed subscriptions into a batch of jobs, and Run takes batches in
 * order and lets Fill request each code's history and write it into the record's line. mutex_
 * guards running_, busy_ and the batch queue, while a line is touched only under its record's
 * Lock; neither is held during an API request. Start must have succeeded before Queue has any
 * effect, and Stop drops waiting batches and joins the thread.
 */
#include "subscribe/minute_backfill.h"

#include <chrono>
#include <set>

#include "store/minute_history.h"
#include "subscribe/code_list.h"
#include "support/log_writer.h"

namespace vs {

namespace {

// "<market>|<code>" of a time-sharing key; "<window>|<market>,<code>|" of a speed key.
bool CodeOfMinKey(const std::string &key, char *market, std::string *code) {
    // The market is a single character, so the bar must sit at index 1: "1|600000" gives market
    // '1' and code "600000".
    const size_t bar = key.find('|');
    if (bar != 1) return false;
    *market = key[0];
    *code = key.substr(2);
    return true;
}

bool CodeOfSpeedKey(const std::string &key, char *market, std::string *code) {
    const size_t bar = key.find('|');
    // The length test comes before the indexing, so bar + 2 is inside the key. In "12|1,600000|"
    // the bar is at 2 and the size is 12, so the market is '1' and the code is the 12 - 2 - 4 = 6
    // characters from index 5.
    if (bar == std::string::npos || key.size() < bar + 4 || key[bar + 2] != ',' || key.back() != '|') return false;
    *market = key[bar + 1];
    *code = key.substr(bar + 3, key.size() - bar - 4);
    return true;
}

} // namespace

// Puts points[k] at minute from + k, overwriting minutes the line has and appending those it
// lacks, and returns how many were written. The caller holds the record's Lock. With from 10, five
// points and 11 minutes in the line, minute 10 is replaced and 11 to 14 are appended: 5 written.
// An empty answer writes nothing.
int32_t WriteBackfilledMinutes(TDataList &line, int32_t from, const std::vector<MinutePoint> &points) {
    const int32_t lastAnswered = from + static_cast<int32_t>(points.size()) - 1;
    int32_t written = 0;
    for (size_t k = 0; k < points.size(); k++) {
        const int32_t minute = from + static_cast<int32_t>(k);
        // Read again on each pass because an append lengthens the line.
        const int32_t count = line.Count();
        if (minute >= count) {
            AppendMinutePoint(line, points[k]);
            written++;
            continue;
        }
        // When the answer ends exactly at the line's last minute, that minute keeps the line's own
        // value. With from 10, three points and 13 minutes, 10 and 11 are replaced and 12 is left:
        // 2 written.
        if (minute == count - 1 && minute == lastAnswered) continue;
        SharedBlock<MinutePoint> block = NewSharedBlock<MinutePoint>();
        *block = points[k];
        // Ownership is given up only once Replace has accepted the block; otherwise block still
        // disposes of it.
        if (line.Replace(minute, block.get())) {
            block.release();
            written++;
        }
    }
    return written;
}

MinuteBackfill::MinuteBackfill(SubscriptionBook &subscriptions, QuoteStore &store, MarketIndex &market,
                               const QuoteApiFunctions &api, const ProviderSettings &settings)
    : subscriptions_(subscriptions), store_(store), market_(market), api_(api), settings_(settings) {}

MinuteBackfill::~MinuteBackfill() { Stop(); }

void MinuteBackfill::Start() {
    // With the setting at 0 or below no thread exists and running_ stays false, which turns Queue
    // into a no-op.
    if (settings_.BackfillMinutes.load() <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return;
    // Set before the thread is created, since Run leaves as soon as it sees running_ false. The
    // new thread cannot look until this lock is released.
    running_ = true;
    try {
        worker_ = std::thread([this] { Run(); });
    } catch (...) {
        // No thread to be had: the lines keep their copies, as without the setting.
        running_ = false;
    }
}

void MinuteBackfill::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return;
        running_ = false;
        batches_.clear();
    }
    wake_.notify_all();
    // Joined without mutex_, which Run needs in order to see running_ false. A request already
    // under way is finished first, so Stop can take as long as that request.
    if (worker_.joinable()) worker_.join();
    idle_.notify_all();
}

void MinuteBackfill::Queue(int32_t apiMarketType, bool allMarkets) {
    try {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running_) return;
        }
        std::vector<BackfillJob> jobs = CollectJobs(apiMarketType, allMarkets);
        if (jobs.empty()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Tested a second time because the jobs were collected without the lock: a Stop in
            // between has already cleared the queue, and a batch added now would be left behind.
            if (!running_) return;
            batches_.push_back({allMarkets ? 0 : apiMarketType, std::move(jobs)});
        }
        wake_.notify_one();
    } catch (...) {
        // Out of memory: the line keeps its copies, as without the backfill.
    }
}

std::vector<BackfillJob> MinuteBackfill::CollectJobs(int32_t apiMarketType, bool allMarkets) {
    // Time-sharing and speed subscribers both read the minute line; a code with both is asked once.
    std::set<std::string> seen;
    std::vector<BackfillJob> jobs;
    auto consider = [&](char market, const std::string &code) {
        const std::string key = CodeKey(market, code);
        if (!seen.insert(key).second) return;
        TDataIndex *record = store_.FRealList.Find(key);
        if (!record || (!allMarkets && record->ApiMarketType != apiMarketType)) return;
        BackfillJob job;
        {
            std::lock_guard<RecordLock> lock(record->Lock);
            if (!record->MinuteList || record->MinuteList->Count() == 0) return;
            // The last minute held is asked for again, since it may have been incomplete when the
            // line stopped growing. A line of 120 minutes gives from 119; an empty or absent line
            // gives no job.
            job.from = record->MinuteList->Count() - 1;
        }
        job.record = record;
        job.market = market;
        job.apiMarketType = record->ApiMarketType;
        // The code the time-sharing subscription loaded the line with.
        job.apiCode = market_.HostToApiCode(std::string(1, market) + "," + code);
        jobs.push_back(std::move(job));
    };
    char market = 0;
    std::string code;
    for (const std::string &key : subscriptions_.MinSubKeys())
        if (CodeOfMinKey(key, &market, &code)) consider(market, code);
    for (const std::string &key : subscriptions_.SpeedSubKeys())
        if (CodeOfSpeedKey(key, &market, &code)) consider(market, code);
    return jobs;
}

void MinuteBackfill::Run() {
    for (;;) {
        Batch batch;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Cleared under the same lock that inspects the queue, so WaitIdle cannot mistake the
            // moment between two batches for idleness.
            busy_ = false;
            idle_.notify_all();
            wake_.wait(lock, [&] { return !running_ || !batches_.empty(); });
            if (!running_) return;
            batch = std::move(batches_.front());
            batches_.pop_front();
            busy_ = true;
        }
        try {
            const std::string dayLog = TodayLogPath();
            int32_t written = 0;
            for (const BackfillJob &job : batch.jobs) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Checked before each job so that Stop waits for at most the current code and
                    // not the whole batch.
                    if (!running_) break;
                }
                written += Fill(job, dayLog);
            }
            WriteLog(dayLog,
                     "分时补齐完成，市场号：" + std::to_string(batch.apiMarketType) + "，代码数：" +
                         std::to_string(batch.jobs.size()) + "，写入分钟数：" + std::to_string(written),
                     kLogEvent);
        } catch (...) {
        }
    }
}

int32_t MinuteBackfill::Fill(const BackfillJob &job, const std::string &dayLog) {
    try {
        const std::string marketText(1, job.market);
        // The request GetMinuteData makes, without a lock held.
        const MinuteHistory history =
            RequestMinuteHistory(api_, job.apiMarketType, UpperAscii(job.apiCode), marketText, job.from);
        int32_t written = 0;
        {
            std::lock_guard<RecordLock> lock(job.record->Lock);
            // The list is tested again because the lock was free during the request. The line may
            // also have grown past job.from meanwhile, which WriteBackfilledMinutes handles by
            // reading the present count.
            if (job.record->MinuteList) written = WriteBackfilledMinutes(*job.record->MinuteList, job.from, history.points);
        }
        // Points that arrived before the failure have been written by now; logging waits until the
        // record's lock is released.
        if (history.failed)
            WriteLog(dayLog, "分时补齐出错:" + marketText + "," + job.apiCode + ":" + history.failure, kLogEvent);
        return written;
    } catch (...) {
        try {
            WriteLog(dayLog, "分时补齐出错:" + std::string(1, job.market) + "," + job.apiCode + ":", kLogEvent);
        } catch (...) {
        }
        // A failed code counts as 0 minutes and the batch goes on with the next one.
        return 0;
    }
}

// True once the queue is empty and no batch is in progress, or when the worker is not running;
// false on timeout. busy_ is needed because a batch leaves the queue before its work begins.
bool MinuteBackfill::WaitIdle(int32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return !running_ || (batches_.empty() && !busy_); });
}

} // namespace vs
