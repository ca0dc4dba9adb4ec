#include "push/quote_recorder.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "push/push_capture.h"
#include "support/log_writer.h"

namespace vs {

using namespace veloapi;

namespace {

constexpr int kWriterPeriodMs = 20; // when the last round found nothing
constexpr int kBusyWriterPeriodMs = 1; // when it wrote: a busy feed is drained at once
constexpr int64_t kDropLinePeriodMs = 1000;
constexpr size_t kStackRecordBytes = 2048; // every record but a long minute line fits

int64_t WallMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool RecordRing::Put(const uint8_t *record, size_t size) {
    std::lock_guard<SpinLock> lock(lock_);
    const size_t capacity = buffer_.size();
    if (size > capacity - used_) return false;
    const size_t head = (tail_ + used_) % capacity;
    const size_t first = std::min(size, capacity - head);
    std::copy(record, record + first, &buffer_[head]);
    std::copy(record + first, record + size, &buffer_[0]);
    used_ += size;
    return true;
}

QuoteRecorder::QuoteRecorder(size_t ringBytes, std::string logFile)
    : ring_(ringBytes), logFile_(std::move(logFile)) {}

QuoteRecorder::~QuoteRecorder() {
    try {
        Stop();
    } catch (...) {
    }
}

void QuoteRecorder::Log(const std::string &text) { WriteLog(logFile_.empty() ? TodayLogPath() : logFile_, text, kLogEvent); }

bool QuoteRecorder::Open(const std::string &path) {
    path_ = path;
    // The setting names a file and nothing else: it is opened as a plain path, never run.
    std::FILE *existing = std::fopen(path.c_str(), "rb");
    size_t size = 0;
    uint8_t header[kRecordFileHeaderSize];
    if (existing) {
        size = std::fread(header, 1, sizeof header, existing);
        std::fclose(existing);
    }
    if (size > 0 && !IsRecordFileHeader(header, size)) {
        Log("行情录制文件[" + path + "]不是本版本的录制文件,不录制行情");
        return false;
    }
    file_ = std::fopen(path.c_str(), "ab");
    if (!file_) {
        Log("行情录制文件[" + path + "]无法打开,不录制行情");
        return false;
    }
    if (size == 0) {
        std::vector<uint8_t> bytes;
        AppendRecordFileHeader(bytes);
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
            std::fclose(file_);
            file_ = nullptr;
            Log("行情录制文件[" + path + "]无法打开,不录制行情");
            return false;
        }
    }
    Log("开始录制行情,文件:[" + path + "]");
    return true;
}

void QuoteRecorder::Start() {
    if (!file_ || writer_.joinable()) return;
    writer_ = std::thread([this] { WriterLoop(); });
}

void QuoteRecorder::Stop() {
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (!file_) return;
    WriteWaiting();
    std::fclose(file_);
    file_ = nullptr;
    const uint64_t dropped = Dropped();
    if (dropped != droppedLogged_) ReportDrops(lastDropLineMs_ + kDropLinePeriodMs);
    Log("行情录制结束,写入" + std::to_string(Written()) + "条记录,丢弃" + std::to_string(dropped) + "条记录");
}

void QuoteRecorder::WriterLoop() {
    std::unique_lock<std::mutex> lock(stopMutex_);
    bool busy = false;
    while (!stopping_) {
        stopCv_.wait_for(lock, std::chrono::milliseconds(busy ? kBusyWriterPeriodMs : kWriterPeriodMs),
                         [this] { return stopping_; });
        lock.unlock();
        try {
            busy = WriteWaiting() > 0;
            ReportDrops(SteadyMs());
        } catch (...) {
        }
        lock.lock();
    }
}

size_t QuoteRecorder::WriteWaiting() {
    if (!file_) return 0;
    // Counted before the ring is drained: what is drained now was put before this load.
    const uint64_t queued = queued_.load(std::memory_order_acquire);
    bool ok = true;
    size_t drained = 0;
    ring_.Drain([&](const uint8_t *bytes, size_t size) {
        drained += size;
        if (ok && std::fwrite(bytes, 1, size, file_) != size) ok = false;
    });
    const uint64_t before = written_.load(std::memory_order_relaxed);
    if (drained == 0) {
        // An earlier drain may have taken records that were counted only after its own
        // load: every record counted now was drained by then, so the count catches up.
        if (queued > before) written_.store(queued, std::memory_order_relaxed);
        return 0;
    }
    if (ok && std::fflush(file_) != 0) ok = false;
    // Records the file refused are lost like those the ring refused, and counted with them.
    if (ok)
        written_.store(std::max(before, queued), std::memory_order_relaxed);
    else if (queued > before) {
        dropped_.fetch_add(queued - before, std::memory_order_relaxed);
        written_.store(queued, std::memory_order_relaxed);
    }
    return drained;
}

void QuoteRecorder::ReportDrops(int64_t nowMs) {
    const uint64_t dropped = Dropped();
    if (dropped == droppedLogged_ || nowMs - lastDropLineMs_ < kDropLinePeriodMs) return;
    Log("行情录制丢弃" + std::to_string(dropped - droppedLogged_) + "条记录(缓冲区已满或写入失败)，累计" +
        std::to_string(dropped) + "条");
    droppedLogged_ = dropped;
    lastDropLineMs_ = nowMs;
}

void QuoteRecorder::Put(const uint8_t *record, size_t size) {
    if (ring_.Put(record, size)) queued_.fetch_add(1, std::memory_order_release);
    else dropped_.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// A record across the ring's end (once per round of the ring): through a buffer, in two
// pieces. Apart from PutEncoded, so that the common record pays nothing for it.
template <class Encode> [[gnu::noinline]] void PutThroughBuffer(QuoteRecorder &recorder, size_t size, Encode encode) {
    if (size <= kStackRecordBytes) {
        uint8_t bytes[kStackRecordBytes];
        encode(bytes);
        recorder.Put(bytes, size);
    } else {
        std::vector<uint8_t> bytes(size);
        encode(bytes.data());
        recorder.Put(bytes.data(), size);
    }
}

} // namespace

// Inlined into the two recorders: a push's record costs no call but its encoding.
template <class Encode> [[gnu::always_inline]] inline void QuoteRecorder::PutEncoded(size_t size, Encode encode) {
    switch (ring_.PutInPlace(size, encode)) {
    case RecordRing::Placed::kStored:
        queued_.fetch_add(1, std::memory_order_release);
        return;
    case RecordRing::Placed::kFull:
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    case RecordRing::Placed::kWraps:
        break;
    }
    PutThroughBuffer(*this, size, encode);
}

bool QuoteRecorder::RecordPush(int32_t regId, IPushMessage *message, int32_t results, const int32_t *resultId,
                               bool hongKongTypes, RecordedPush *out, char *hostMarket) {
    try {
        const int64_t received = WallMicros();
        *hostMarket = CapturePush(message, regId, results, resultId, hongKongTypes, out);
        const RecordedPush &push = *out;
        const size_t size = PushRecordSize(push);
        PutEncoded(size, [&](uint8_t *bytes) { EncodePushRecord(bytes, size, received, push); });
        return true;
    } catch (...) {
        dropped_.fetch_add(1, std::memory_order_relaxed); // no memory for a long minute line
        return false;
    }
}

void QuoteRecorder::RecordConnection(int32_t marketType, int32_t connection, int32_t state) {
    RecordedConnection c;
    c.marketType = marketType;
    c.connection = connection;
    c.state = state;
    const int64_t received = WallMicros();
    PutEncoded(kConnectionRecordSize, [&](uint8_t *out) { EncodeConnectionRecord(out, received, c); });
}

} // namespace vs
