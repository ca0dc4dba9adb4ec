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
// allocates nothing (minute items only, for the minute-data push). The arrays are left
// uninitialised by a default-initialised push (the quote API's thread fills only what it
// records; the encoder reads only that); RecordedPush() zeroes them.
struct RecordedCodeInfo {
    char apiCode[32];
    char name[64];
    int32_t marketType = 0;
    char status = 0;
};

struct RecordedQuote {
    char status = 0;
    double open = 0, high = 0, low = 0, last = 0, prevClose = 0, upper = 0, lower = 0, amount = 0;
    int32_t volume = 0, minuteIndex = 0, secondPart = 0, optionInt = 0;
    double futuresValue = 0, optionValue = 0, value25 = 0, value32 = 0, value33 = 0;
    char optionText[32];
};

struct RecordedLevels {
    int32_t timeStamp = 0; // NEEQ levels only
    int32_t count = 0;     // as the object says
    int32_t stored = 0;    // levels given, at most kMaxRecordedLevels
    BookLevel bid[kMaxRecordedLevels], ask[kMaxRecordedLevels];
};

struct RecordedOrders {
    int32_t timeStamp = 0, bidCount = 0, askCount = 0;
    int32_t bidStored = 0, askStored = 0;
    BookLevel bid[kMaxRecordedLevels], ask[kMaxRecordedLevels];
};

struct RecordedMinutes {
    int32_t count = 0;
    std::vector<MinuteItem> items;
};

// One quote push, as far as the parts say.
struct RecordedPush {
    int32_t regId = 0, results = 0, kind = 0;
    uint32_t parts = 0;
    RecordedCodeInfo info;
    RecordedQuote quote;
    RecordedLevels book;
    RecordedMinutes minutes;
    RecordedLevels neeqLevels;
    RecordedOrders neeqOrders;
    double vcmUpper = 0, vcmLower = 0;
    int32_t vcmStart = 0, vcmEnd = 0;
    double casUpper = 0, casLower = 0;
    int64_t sgtFlags = 0;
    int64_t quotaInitial = 0, quotaBalance = 0;
    int32_t quotaStatus = 0;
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
// the quote API's thread the field sizes are constants and the texts short.
inline void CopyRecordText(char *field, size_t size, const char *text) {
    std::memset(field, 0, size);
    if (text)
        for (size_t i = 0; i + 1 < size && text[i]; ++i) field[i] = text[i];
}

// The 16 bytes every file starts with.
void AppendRecordFileHeader(std::vector<uint8_t> &out);
// True when the bytes start with a file header of this version.
bool IsRecordFileHeader(const uint8_t *data, size_t size);

// Encoders of one whole record (header included): the size first, then the bytes into
// a buffer of at least that size.
constexpr size_t kConnectionRecordSize = kRecordHeaderSize + 12;
size_t PushRecordSize(const RecordedPush &p);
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
