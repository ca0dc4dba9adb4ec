// The recorder of [Record] File: every quote push and connection report the quote API
// hands the provider, appended to the record file (api/quote_record.h) by a writer thread
// of its own, so the quote API's threads never wait on the disk.
//
// The callbacks put whole records into a bounded byte ring under a short lock; the writer
// drains it every 20 ms, or every millisecond while records keep coming. A record that does not fit is dropped and counted; the writer
// logs the count once a second while records are being dropped, and the totals when
// recording ends. Lock order: the ring's lock is a leaf.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/quote_api.h"
#include "api/quote_record.h"
#include "config/settings.h"

namespace vs {

// The ring's lock: held for a copy of a few hundred bytes, so a spin is cheaper than a
// mutex on the quote API's threads. Waiters yield.
class SpinLock {
public:
    void lock() {
        while (locked_.exchange(true, std::memory_order_acquire))
            while (locked_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};

// A ring of whole records: many writers under a short lock, one reader.
class RecordRing {
public:
    explicit RecordRing(size_t capacity) : buffer_(capacity) {}
    // False (nothing stored) when the record does not fit beside what is waiting.
    bool Put(const uint8_t *record, size_t size);
    enum class Placed { kStored, kFull, kWraps };
    // Lets encode(out) write a record of size bytes straight into the ring, under the
    // lock, when they lie in one piece after what is waiting: no copy through a buffer.
    // kWraps (nothing stored) when they would cross the ring's end: the caller encodes into
    // a buffer of its own and calls Put. encode must not throw.
    template <class Encode> Placed PutInPlace(size_t size, Encode encode) {
        std::lock_guard<SpinLock> lock(lock_);
        const size_t capacity = buffer_.size();
        if (size > capacity - used_) return Placed::kFull;
        size_t head = tail_ + used_;
        if (head >= capacity) head -= capacity;
        if (size > capacity - head) return Placed::kWraps;
        encode(&buffer_[head]);
        used_ += size;
        return Placed::kStored;
    }
    // Hands what is waiting to write (at most two calls: the ring wraps), then frees it.
    // One reader at a time; the writers go on beside it.
    template <class Write> void Drain(Write write) {
        size_t tail, used;
        {
            std::lock_guard<SpinLock> lock(lock_);
            tail = tail_;
            used = used_;
        }
        if (used == 0) return;
        const size_t first = std::min(used, buffer_.size() - tail);
        write(&buffer_[tail], first);
        if (used > first) write(&buffer_[0], used - first);
        std::lock_guard<SpinLock> lock(lock_);
        tail_ = (tail + used) % buffer_.size();
        used_ -= used;
    }

private:
    SpinLock lock_; // guards tail_ and used_; the bytes they cover belong to the reader
    std::vector<uint8_t> buffer_;
    size_t tail_ = 0, used_ = 0;
};

class QuoteRecorder {
public:
    // logFile: where the recorder's lines go; empty: the current day's file.
    explicit QuoteRecorder(size_t ringBytes = kDefaultRingBytes, std::string logFile = std::string());
    ~QuoteRecorder(); // stops
    QuoteRecorder(const QuoteRecorder &) = delete;
    QuoteRecorder &operator=(const QuoteRecorder &) = delete;

    static constexpr size_t kDefaultRingBytes = 4u << 20;

    // Opens the file for appending (created when missing, its header written when empty;
    // a file that starts otherwise is refused) and logs the start. False, logged, when it
    // cannot be used: nothing is recorded then.
    bool Open(const std::string &path);
    // The writer thread; Open must have succeeded.
    void Start();
    // Drains, writes and closes; logs the totals. Call it once no callback can run.
    void Stop();

    // From the quote API's threads. Never blocks on the disk; never throws. RecordPush
    // reads the push into *out (push/push_capture.h) and stores its record: the dispatch
    // hands *out on to the handlers, so the message is read once. False, the record
    // dropped and counted, when there was no memory to capture it (a long minute line):
    // *out is then incomplete. *hostMarket: CapturePush's.
    bool RecordPush(int32_t regId, veloapi::IPushMessage *message, int32_t results, const int32_t *resultId,
                    bool hongKongTypes, veloapi::RecordedPush *out, char *hostMarket);
    void RecordConnection(int32_t marketType, int32_t connection, int32_t state);
    // Stores an encoded record (the two above end here).
    void Put(const uint8_t *record, size_t size);
    // Stores a record of size bytes that encode(out) writes; encode must not throw.
    template <class Encode> void PutEncoded(size_t size, Encode encode);

    // The writer's one-second line: logs the records dropped since the last line when at
    // least a second has passed since it (nowMs: a steady clock in milliseconds).
    void ReportDrops(int64_t nowMs);
    // Writes what the ring holds (the bytes drained); the writer thread calls it, tests
    // without a thread too.
    size_t WriteWaiting();

    uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }
    uint64_t Written() const { return written_.load(std::memory_order_relaxed); }
    bool IsOpen() const { return file_ != nullptr; }

private:
    void WriterLoop();
    void Log(const std::string &text);

    RecordRing ring_;
    std::string logFile_;
    std::string path_;
    std::FILE *file_ = nullptr; // the writer's
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> queued_{0};  // records put into the ring
    std::atomic<uint64_t> written_{0}; // records the file took
    uint64_t droppedLogged_ = 0;       // the writer's
    int64_t lastDropLineMs_ = -1000000;
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace vs
