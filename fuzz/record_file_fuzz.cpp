// The record file reader on any bytes (the stand-in replays files it is given): it never
// reads past the bytes, every record it returns re-encodes to a record that reads back
// the same, and counts stay within their limits.
#include "fuzz_check.h"

#include <cstring>
#include <string>
#include <vector>

#include "api/quote_record.h"

using namespace veloapi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Half the inputs get a valid header, so the records behind it are reached.
    std::string bytes;
    if (size > 0 && data[0] % 2 == 0) {
        std::vector<uint8_t> header;
        AppendRecordFileHeader(header);
        bytes.assign(header.begin(), header.end());
        bytes.append(reinterpret_cast<const char *>(data) + 1, size - 1);
    } else {
        bytes.assign(reinterpret_cast<const char *>(data), size);
    }
    std::vector<RecordEntry> entries;
    if (!ReadRecordFile(bytes, &entries)) return 0;
    for (const RecordEntry &e : entries) {
        REQUIRE(e.type == kRecordConnection || e.type == kRecordPush);
        if (e.type != kRecordPush) continue;
        const RecordedPush &p = e.push;
        REQUIRE(p.book.stored >= 0 && p.book.stored <= kMaxRecordedLevels);
        REQUIRE(p.neeqLevels.stored >= 0 && p.neeqLevels.stored <= kMaxRecordedLevels);
        REQUIRE(p.neeqOrders.bidStored >= 0 && p.neeqOrders.bidStored <= kMaxRecordedLevels);
        REQUIRE(p.neeqOrders.askStored >= 0 && p.neeqOrders.askStored <= kMaxRecordedLevels);
        REQUIRE(p.minutes.items.size() <= static_cast<size_t>(kMaxRecordedMinutes));
        REQUIRE(p.info.apiCode[sizeof p.info.apiCode - 1] == 0 && p.info.name[sizeof p.info.name - 1] == 0);
        // What was read writes back to a record that reads the same.
        std::vector<uint8_t> again(PushRecordSize(p));
        EncodePushRecord(again.data(), again.size(), e.receivedUs, p);
        RecordEntry back;
        size_t used = 0;
        REQUIRE(ReadRecord(again.data(), again.size(), &back, &used) && used == again.size());
        std::vector<uint8_t> twice(PushRecordSize(back.push));
        EncodePushRecord(twice.data(), twice.size(), back.receivedUs, back.push);
        REQUIRE(twice == again);
    }
    return 0;
}
