// Factories of the data objects: each copies what it needs from a snapshot, carries one
// reference for the receiver, and answers null when the controls drop the next object
// of its kind. Received-traffic counting happens here.
#pragma once

#include <string>
#include <vector>

#include "market.h"
#include "api/quote_api.h"

namespace vasim {

veloapi::ISimpleQuote *MakeSimpleQuote(const SnapshotPtr &snapshot);
veloapi::IOrderBook *MakeOrderBook(const SnapshotPtr &snapshot);
veloapi::ICodeInfo *MakeCodeInfo(const SnapshotPtr &snapshot);
veloapi::IMinuteData *MakeMinuteData(const SnapshotPtr &snapshot);
veloapi::INeeqLevels *MakeNeeqLevels(const SnapshotPtr &snapshot);   // null unless NEEQ
veloapi::INeeqOrders *MakeNeeqOrders(const SnapshotPtr &snapshot);   // null unless NEEQ
veloapi::INeeqCombined *MakeNeeqCombined(const SnapshotPtr &snapshot);
veloapi::IVcm *MakeVcm(const SnapshotPtr &snapshot);                 // null unless Hong Kong
veloapi::ICas *MakeCas(const SnapshotPtr &snapshot);
veloapi::ISgtStatus *MakeSgtStatus(const SnapshotPtr &snapshot);
veloapi::ISgtQuota *MakeSgtQuota(const SnapshotPtr &snapshot);       // null unless 0x506/0x507
veloapi::ICodeEntry *MakeCodeEntry(const std::string &code);
veloapi::IMarketInfo *MakeMarketInfo(int32_t status, std::vector<std::string> codes);
veloapi::IBatchItem *MakeBatchItem(const SnapshotPtr &snapshot);
// The push message of one data kind; never dropped.
veloapi::IPushMessage *MakePushMessage(const SnapshotPtr &snapshot);

} // namespace vasim
