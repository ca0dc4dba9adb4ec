// The record file: what the quote API handed the provider, one record per push and per
// connection report, in the order received. The provider writes it ([Record] File in
// data_svr.ini); the stand-in replays it. docs/host-guide.md describes the same layout.
//
// Every number is little-endian; every field has a fixed size; a record's size is its
// header's first field, so a reader skips records of a type it does not know.
//
// File header, 16 bytes:
//    0  char[8]  "VSQUOTES"
//    8  uint16   version (1)
//   10  uint16   header size (16)
//   12  uint32   0
// Record header, 16 bytes:
//    0  uint32   size of the whole record, header included
//    4  uint16   type: 1 connection report, 2 quote push
//    6  uint16   0
//    8  int64    time received, microseconds since 1970-01-01 00:00 UTC
// Connection report body, 12 bytes: int32 API market type, int32 connection, int32 state.
// Quote push body: int32 regId, int32 results, int32 data kind (*lpResultid; 0 without
// one), uint32 parts (the bits below), then one block per part present, in bit order:
//   code information  104  char[32] API code, char[64] name (each zero-ended, cut to fit),
//                          int32 API market type, char status, 3 zero bytes
//   simple quote      160  char status, 7 zero bytes; double open, high, low, last,
//                          previous close, upper limit, lower limit, amount; int32 volume,
//                          minute index, second part, option int; double futures value,
//                          option value, value 25, value 32, value 33; char[32] option text
//   order book        8 + 24n   int32 level count, int32 n, then n times bid and ask level
//   minute data       8 + 24n   int32 count, int32 n, then n minute items
//   NEEQ levels       12 + 24n  int32 time stamp, int32 level count, int32 n, n times bid, ask
//   NEEQ orders       20 + 12(b + a)  int32 time stamp, int32 bid count, int32 b, int32 ask
//                          count, int32 a, then b bid and a ask orders
//   VCM               24   double upper, lower; int32 start, end
//   CAS               16   double upper, lower
//   SC status         8    int64 special flags
//   SC quota          24   int64 initial, balance; int32 status, 4 zero bytes
// A level is 12 bytes (double price, uint32 volume), a minute item 24 (double price,
// double average price, int64 volume). n counts the leading entries the library gave (a
// null entry ends them); levels are kept up to 10, minute items up to kMaxRecordedMinutes.
// A part the library answered with no object is absent: its bit is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/quote_api.h"

namespace veloapi {

constexpr char kRecordMagic[8] = {'V', 'S', 'Q', 'U', 'O', 'T', 'E', 'S'};
constexpr uint16_t kRecordVersion = 1;
constexpr size_t kRecordFileHeaderSize = 16;
constexpr size_t kRecordHeaderSize = 16;
constexpr uint16_t kRecordConnection = 1;
constexpr uint16_t kRecordPush = 2;
constexpr int32_t kMaxRecordedLevels = 10;
constexpr int32_t kMaxRecordedMinutes = 1440;

// The parts of a quote push record.
enum RecordPart : uint32_t {
    kPartKind = 1u << 0, // the push carried a data kind pointer
    kPartCodeInfo = 1u << 1,
    kPartSimpleQuote = 1u << 2,
    kPartOrderBook = 1u << 3,
    kPartMinuteData = 1u << 4,
    kPartNeeqLevels = 1u << 5,
    kPartNeeqOrders = 1u << 6,
    kPartVcm = 1u << 7,
    kPartCas = 1u << 8,
    kPartSgtStatus = 1u << 9,
    kPartSgtQuota = 1u << 10,
    kPartNeeqCombined = 1u << 11, // the combined object was given (its parts are the two above)
};

// The fields of a push: fixed arrays, so that filling one on the quote API's thread
// allocates nothing (minute items only, for the minute-data push). The fields are left
// uninitialised by a default-initialised push (the quote API's thread fills only what it
// records; the encoder reads only that); RecordedPush{} zeroes them.
//
// The code information and the simple quote are their blocks of the file byte for byte
// (zero bytes included), so that the encoder copies each in one piece.
struct RecordedCodeInfo {
    char apiCode[32];
    char name[64];
    int32_t marketType;
    char status;
    char zero[3];
};

struct RecordedQuote {
    char status;
    char zero[7];
    double open, high, low, last, prevClose, upper, lower, amount;
    int32_t volume, minuteIndex, secondPart, optionInt;
    double futuresValue, optionValue, value25, value32, value33;
    char optionText[32];
};

// Every offset is a multiple of its field's size, so the layout is the same whatever
// alignment the compiler gives a double (4 or 8).
static_assert(sizeof(RecordedCodeInfo) == 104 && offsetof(RecordedCodeInfo, name) == 32 &&
                  offsetof(RecordedCodeInfo, marketType) == 96 && offsetof(RecordedCodeInfo, status) == 100,
              "the code information block's layout");
static_assert(sizeof(RecordedQuote) == 160 && offsetof(RecordedQuote, open) == 8 &&
                  offsetof(RecordedQuote, amount) == 64 && offsetof(RecordedQuote, volume) == 72 &&
                  offsetof(RecordedQuote, optionInt) == 84 && offsetof(RecordedQuote, futuresValue) == 88 &&
                  offsetof(RecordedQuote, value33) == 120 && offsetof(RecordedQuote, optionText) == 128,
              "the simple quote block's layout");

struct RecordedLevels {
    int32_t timeStamp; // NEEQ levels only
    int32_t count;     // as the object says
    int32_t stored;    // levels given, at most kMaxRecordedLevels
    BookLevel bid[kMaxRecordedLevels], ask[kMaxRecordedLevels];
};

struct RecordedOrders {
    int32_t timeStamp, bidCount, askCount;
    int32_t bidStored, askStored;
    BookLevel bid[kMaxRecordedLevels], ask[kMaxRecordedLevels];
};

struct RecordedMinutes {
    int32_t count;
    std::vector<MinuteItem> items;
};

// One quote push, as far as the parts say.
struct RecordedPush {
    int32_t regId, results, kind;
    uint32_t parts;
    RecordedCodeInfo info;
    RecordedQuote quote;
    RecordedLevels book;
    RecordedMinutes minutes;
    RecordedLevels neeqLevels;
    RecordedOrders neeqOrders;
    double vcmUpper, vcmLower;
    int32_t vcmStart, vcmEnd;
    double casUpper, casLower;
    int64_t sgtFlags;
    int64_t quotaInitial, quotaBalance;
    int32_t quotaStatus;
};

struct RecordedConnection {
    int32_t marketType = 0, connection = 0, state = 0;
};

// One record as read back.
struct RecordEntry {
    uint16_t type = 0;
    int64_t receivedUs = 0;
    RecordedConnection connection; // type 1
    RecordedPush push;             // type 2
};

// Copies a text into a fixed field: cut to size - 1 bytes, the rest of the field zeros
// (null: empty). The encoder writes the field as it is, its last byte a zero. Inline: on
// the quote API's thread the field sizes are constants, so the zeroing is a few stores;
// the text's length is found by memchr, which reads no further than its zero. An empty
// text (most option texts) costs no call.
inline void CopyRecordText(char *field, size_t size, const char *text) {
    std::memset(field, 0, size);
    if (!text || !*text) return;
    const void *end = std::memchr(text, 0, size - 1);
    std::memcpy(field, text, end ? static_cast<size_t>(static_cast<const char *>(end) - text) : size - 1);
}

// The 16 bytes every file starts with.
void AppendRecordFileHeader(std::vector<uint8_t> &out);
// True when the bytes start with a file header of this version.
bool IsRecordFileHeader(const uint8_t *data, size_t size);

// Encoders of one whole record (header included): the size first, then the bytes into
// a buffer of at least that size.
constexpr size_t kConnectionRecordSize = kRecordHeaderSize + 12;
// The parts of the pushes most frequent by far: a simple quote with its code information.
constexpr uint32_t kQuoteParts = kPartKind | kPartCodeInfo | kPartSimpleQuote;
size_t PushRecordSizeOfParts(const RecordedPush &p);
// Inline for a simple quote's push.
inline size_t PushRecordSize(const RecordedPush &p) {
    if ((p.parts & ~kQuoteParts) != 0) return PushRecordSizeOfParts(p);
    return kRecordHeaderSize + 16 + ((p.parts & kPartCodeInfo) ? sizeof(RecordedCodeInfo) : 0) +
           ((p.parts & kPartSimpleQuote) ? sizeof(RecordedQuote) : 0);
}
void EncodeConnectionRecord(uint8_t *out, int64_t receivedUs, const RecordedConnection &c);
void EncodePushRecord(uint8_t *out, size_t size, int64_t receivedUs, const RecordedPush &p);

// Reads the record at data[0..size): its length in *used (0 when the bytes end inside a
// record or the size field is impossible). False for a record that cannot be read; a
// record of an unknown type reads as true with that type and nothing else.
bool ReadRecord(const uint8_t *data, size_t size, RecordEntry *out, size_t *used);

// A whole file: false when the header is missing or of another version; a record cut
// short at the end (a file still being written) ends the list quietly.
bool ReadRecordFile(const std::string &bytes, std::vector<RecordEntry> *out);

} // namespace veloapi
