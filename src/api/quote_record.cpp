#include "api/quote_record.h"

#include <cstring>

namespace veloapi {

namespace {

// The machines the module runs on are little-endian (i686, x86-64): the file's byte order
// is their own, so fields are copied as they are.
static_assert(sizeof(double) == 8 && sizeof(BookLevel) == 12 && sizeof(MinuteItem) == 24, "fixed field sizes");

class Out {
public:
    explicit Out(uint8_t *p) : p_(p) {}
    template <class T> void Put(T v) {
        std::memcpy(p_, &v, sizeof v);
        p_ += sizeof v;
    }
    void Bytes(const void *src, size_t n) {
        if (n) std::memcpy(p_, src, n);
        p_ += n;
    }
    // A block copied as it is (a constant size: the copy is inline).
    template <class T> uint8_t *Block(const T &block) {
        uint8_t *at = p_;
        std::memcpy(p_, &block, sizeof block);
        p_ += sizeof block;
        return at;
    }
    void Zeros(size_t n) {
        std::memset(p_, 0, n);
        p_ += n;
    }

private:
    uint8_t *p_;
};

class In {
public:
    In(const uint8_t *p, size_t n) : p_(p), end_(p + n) {}
    template <class T> bool Get(T *v) {
        if (static_cast<size_t>(end_ - p_) < sizeof *v) return false;
        std::memcpy(v, p_, sizeof *v);
        p_ += sizeof *v;
        return true;
    }
    bool Bytes(void *dst, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n) return false;
        if (n) std::memcpy(dst, p_, n);
        p_ += n;
        return true;
    }
    template <class T> bool Block(T *block) { return Bytes(block, sizeof *block); }
    bool Skip(size_t n) {
        if (static_cast<size_t>(end_ - p_) < n) return false;
        p_ += n;
        return true;
    }
    // A stored count: 0..max, and that many entries of entrySize must follow.
    bool Count(int32_t *n, int32_t max, size_t entrySize) {
        if (!Get(n) || *n < 0 || *n > max) return false;
        return static_cast<size_t>(end_ - p_) >= static_cast<size_t>(*n) * entrySize;
    }

private:
    const uint8_t *p_;
    const uint8_t *end_;
};

void PutHeader(Out &o, uint32_t size, uint16_t type, int64_t receivedUs) {
    o.Put<uint32_t>(size);
    o.Put<uint16_t>(type);
    o.Put<uint16_t>(0);
    o.Put<int64_t>(receivedUs);
}

// The bytes of a code information or simple quote block at `at` that the file holds as
// zeros whatever the push held: its zero bytes and each text's last byte (the texts as
// CopyRecordText filled them). Applied to a block being written and to one just read.
void ClearCodeInfoZeros(uint8_t *at) {
    at[offsetof(RecordedCodeInfo, apiCode) + sizeof(RecordedCodeInfo::apiCode) - 1] = 0;
    at[offsetof(RecordedCodeInfo, name) + sizeof(RecordedCodeInfo::name) - 1] = 0;
    std::memset(at + offsetof(RecordedCodeInfo, zero), 0, sizeof(RecordedCodeInfo::zero));
}

void ClearQuoteZeros(uint8_t *at) {
    std::memset(at + offsetof(RecordedQuote, zero), 0, sizeof(RecordedQuote::zero));
    at[offsetof(RecordedQuote, optionText) + sizeof(RecordedQuote::optionText) - 1] = 0;
}

bool Has(uint32_t parts, uint32_t part) { return (parts & part) != 0; }

} // namespace

void AppendRecordFileHeader(std::vector<uint8_t> &out) {
    uint8_t header[kRecordFileHeaderSize];
    Out o(header);
    o.Bytes(kRecordMagic, sizeof kRecordMagic);
    o.Put<uint16_t>(kRecordVersion);
    o.Put<uint16_t>(static_cast<uint16_t>(kRecordFileHeaderSize));
    o.Put<uint32_t>(0);
    out.insert(out.end(), header, header + sizeof header);
}

bool IsRecordFileHeader(const uint8_t *data, size_t size) {
    if (size < kRecordFileHeaderSize || std::memcmp(data, kRecordMagic, sizeof kRecordMagic) != 0) return false;
    uint16_t version, headerSize;
    std::memcpy(&version, data + 8, 2);
    std::memcpy(&headerSize, data + 10, 2);
    return version == kRecordVersion && headerSize == kRecordFileHeaderSize;
}

void EncodeConnectionRecord(uint8_t *out, int64_t receivedUs, const RecordedConnection &c) {
    Out o(out);
    PutHeader(o, static_cast<uint32_t>(kConnectionRecordSize), kRecordConnection, receivedUs);
    o.Put<int32_t>(c.marketType);
    o.Put<int32_t>(c.connection);
    o.Put<int32_t>(c.state);
}

size_t PushRecordSizeOfParts(const RecordedPush &p) {
    size_t n = kRecordHeaderSize + 16;
    if (Has(p.parts, kPartCodeInfo)) n += sizeof(RecordedCodeInfo);
    if (Has(p.parts, kPartSimpleQuote)) n += sizeof(RecordedQuote);
    if (Has(p.parts, kPartOrderBook)) n += 8 + 24 * static_cast<size_t>(p.book.stored);
    if (Has(p.parts, kPartMinuteData)) n += 8 + 24 * p.minutes.items.size();
    if (Has(p.parts, kPartNeeqLevels)) n += 12 + 24 * static_cast<size_t>(p.neeqLevels.stored);
    if (Has(p.parts, kPartNeeqOrders))
        n += 20 + 12 * static_cast<size_t>(p.neeqOrders.bidStored + p.neeqOrders.askStored);
    if (Has(p.parts, kPartVcm)) n += 24;
    if (Has(p.parts, kPartCas)) n += 16;
    if (Has(p.parts, kPartSgtStatus)) n += 8;
    if (Has(p.parts, kPartSgtQuota)) n += 24;
    return n;
}

void EncodePushRecord(uint8_t *out, size_t size, int64_t receivedUs, const RecordedPush &p) {
    Out o(out);
    PutHeader(o, static_cast<uint32_t>(size), kRecordPush, receivedUs);
    o.Put<int32_t>(p.regId);
    o.Put<int32_t>(p.results);
    o.Put<int32_t>(p.kind);
    o.Put<uint32_t>(p.parts);
    if (Has(p.parts, kPartCodeInfo)) ClearCodeInfoZeros(o.Block(p.info));
    if (Has(p.parts, kPartSimpleQuote)) ClearQuoteZeros(o.Block(p.quote));
    if ((p.parts & ~kQuoteParts) == 0) return; // most pushes: no other part to look for
    if (Has(p.parts, kPartOrderBook)) {
        o.Put<int32_t>(p.book.count);
        o.Put<int32_t>(p.book.stored);
        for (int32_t i = 0; i < p.book.stored; ++i) {
            o.Put(p.book.bid[i]);
            o.Put(p.book.ask[i]);
        }
    }
    if (Has(p.parts, kPartMinuteData)) {
        o.Put<int32_t>(p.minutes.count);
        o.Put<int32_t>(static_cast<int32_t>(p.minutes.items.size()));
        o.Bytes(p.minutes.items.data(), p.minutes.items.size() * sizeof(MinuteItem));
    }
    if (Has(p.parts, kPartNeeqLevels)) {
        o.Put<int32_t>(p.neeqLevels.timeStamp);
        o.Put<int32_t>(p.neeqLevels.count);
        o.Put<int32_t>(p.neeqLevels.stored);
        for (int32_t i = 0; i < p.neeqLevels.stored; ++i) {
            o.Put(p.neeqLevels.bid[i]);
            o.Put(p.neeqLevels.ask[i]);
        }
    }
    if (Has(p.parts, kPartNeeqOrders)) {
        const RecordedOrders &r = p.neeqOrders;
        for (int32_t v : {r.timeStamp, r.bidCount, r.bidStored, r.askCount, r.askStored}) o.Put<int32_t>(v);
        o.Bytes(r.bid, sizeof(BookLevel) * static_cast<size_t>(r.bidStored));
        o.Bytes(r.ask, sizeof(BookLevel) * static_cast<size_t>(r.askStored));
    }
    if (Has(p.parts, kPartVcm)) {
        o.Put<double>(p.vcmUpper);
        o.Put<double>(p.vcmLower);
        o.Put<int32_t>(p.vcmStart);
        o.Put<int32_t>(p.vcmEnd);
    }
    if (Has(p.parts, kPartCas)) {
        o.Put<double>(p.casUpper);
        o.Put<double>(p.casLower);
    }
    if (Has(p.parts, kPartSgtStatus)) o.Put<int64_t>(p.sgtFlags);
    if (Has(p.parts, kPartSgtQuota)) {
        o.Put<int64_t>(p.quotaInitial);
        o.Put<int64_t>(p.quotaBalance);
        o.Put<int32_t>(p.quotaStatus);
        o.Zeros(4);
    }
}

namespace {

bool ReadPushBody(In &in, RecordedPush *p) {
    if (!in.Get(&p->regId) || !in.Get(&p->results) || !in.Get(&p->kind) || !in.Get(&p->parts)) return false;
    const uint32_t parts = p->parts;
    if (Has(parts, kPartCodeInfo)) {
        if (!in.Block(&p->info)) return false;
        ClearCodeInfoZeros(reinterpret_cast<uint8_t *>(&p->info));
    }
    if (Has(parts, kPartSimpleQuote)) {
        if (!in.Block(&p->quote)) return false;
        ClearQuoteZeros(reinterpret_cast<uint8_t *>(&p->quote));
    }
    if (Has(parts, kPartOrderBook)) {
        if (!in.Get(&p->book.count) || !in.Count(&p->book.stored, kMaxRecordedLevels, 24)) return false;
        for (int32_t i = 0; i < p->book.stored; ++i)
            if (!in.Get(&p->book.bid[i]) || !in.Get(&p->book.ask[i])) return false;
    }
    if (Has(parts, kPartMinuteData)) {
        int32_t n = 0;
        if (!in.Get(&p->minutes.count) || !in.Count(&n, kMaxRecordedMinutes, sizeof(MinuteItem))) return false;
        p->minutes.items.resize(static_cast<size_t>(n));
        if (!in.Bytes(p->minutes.items.data(), static_cast<size_t>(n) * sizeof(MinuteItem))) return false;
    }
    if (Has(parts, kPartNeeqLevels)) {
        RecordedLevels &l = p->neeqLevels;
        if (!in.Get(&l.timeStamp) || !in.Get(&l.count) || !in.Count(&l.stored, kMaxRecordedLevels, 24)) return false;
        for (int32_t i = 0; i < l.stored; ++i)
            if (!in.Get(&l.bid[i]) || !in.Get(&l.ask[i])) return false;
    }
    if (Has(parts, kPartNeeqOrders)) {
        RecordedOrders &r = p->neeqOrders;
        if (!in.Get(&r.timeStamp) || !in.Get(&r.bidCount) || !in.Count(&r.bidStored, kMaxRecordedLevels, 0) ||
            !in.Get(&r.askCount) || !in.Count(&r.askStored, kMaxRecordedLevels, 0) ||
            !in.Bytes(r.bid, sizeof(BookLevel) * static_cast<size_t>(r.bidStored)) ||
            !in.Bytes(r.ask, sizeof(BookLevel) * static_cast<size_t>(r.askStored)))
            return false;
    }
    if (Has(parts, kPartVcm) && (!in.Get(&p->vcmUpper) || !in.Get(&p->vcmLower) || !in.Get(&p->vcmStart) ||
                                 !in.Get(&p->vcmEnd)))
        return false;
    if (Has(parts, kPartCas) && (!in.Get(&p->casUpper) || !in.Get(&p->casLower))) return false;
    if (Has(parts, kPartSgtStatus) && !in.Get(&p->sgtFlags)) return false;
    if (Has(parts, kPartSgtQuota) &&
        (!in.Get(&p->quotaInitial) || !in.Get(&p->quotaBalance) || !in.Get(&p->quotaStatus) || !in.Skip(4)))
        return false;
    return true;
}

} // namespace

bool ReadRecord(const uint8_t *data, size_t size, RecordEntry *out, size_t *used) {
    *used = 0;
    if (size < kRecordHeaderSize) return false;
    uint32_t length;
    std::memcpy(&length, data, 4);
    if (length < kRecordHeaderSize || length > size) return false;
    *used = length;
    *out = RecordEntry();
    std::memcpy(&out->type, data + 4, 2);
    std::memcpy(&out->receivedUs, data + 8, 8);
    In in(data + kRecordHeaderSize, length - kRecordHeaderSize);
    switch (out->type) {
    case kRecordConnection:
        return in.Get(&out->connection.marketType) && in.Get(&out->connection.connection) &&
               in.Get(&out->connection.state);
    case kRecordPush:
        return ReadPushBody(in, &out->push);
    default:
        return true; // a later version's record: skipped by its size
    }
}

bool ReadRecordFile(const std::string &bytes, std::vector<RecordEntry> *out) {
    const uint8_t *data = reinterpret_cast<const uint8_t *>(bytes.data());
    if (!IsRecordFileHeader(data, bytes.size())) return false;
    size_t at = kRecordFileHeaderSize;
    while (at < bytes.size()) {
        RecordEntry entry;
        size_t used = 0;
        const bool ok = ReadRecord(data + at, bytes.size() - at, &entry, &used);
        if (used == 0) break; // cut short at the end
        if (ok && (entry.type == kRecordConnection || entry.type == kRecordPush)) out->push_back(std::move(entry));
        at += used;
    }
    return true;
}

} // namespace veloapi
