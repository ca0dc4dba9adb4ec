/*
 * Copies what a push message offers into a plain RecordedPush. CapturePush first writes the ids
 * and the kind, then reads the code information, whose market type gives the host market, and
 * passes that market to CaptureParts, which picks the objects to ask for by kind. An object the
 * message does not return leaves its bit in parts clear and its fields unwritten, so a reader must
 * test the bit before using the fields. CaptureParts adds bits to a parts value that CapturePush
 * has already assigned, so it cannot run on its own.
 */
#include "push/push_capture.h"

#include "api/api_ref.h"
#include "market/market_table.h"
#include "veloshell/host_markets.h"

namespace vs {

using namespace veloapi;

namespace {

constexpr int32_t kAllData = -1; // the "-1" of the message's data operations

// Stores complete pairs only: a null bid or ask ends the copy, and nothing of that level is kept.
// The ask is not requested when the bid is null. With count 5, room for at least 3 and no ask at
// index 3, entries 0 to 2 are filled and 3 is returned; a zero or negative count returns 0.
template <class Levels> int32_t ReadLevelPairs(Levels *levels, int32_t count, BookLevel *bid, BookLevel *ask) {
    int32_t n = 0;
    for (; n < count && n < kMaxRecordedLevels; ++n) {
        const BookLevel *b = levels->Bid(n);
        const BookLevel *a = b ? levels->Ask(n) : nullptr;
        if (!b || !a) break;
        bid[n] = *b;
        ask[n] = *a;
    }
    return n;
}

// Takes a callable for one side, because the bids and asks of NEEQ orders have separate counts and
// may end at different depths.
template <class Side> int32_t ReadSide(Side side, int32_t count, BookLevel *out) {
    int32_t n = 0;
    for (; n < count && n < kMaxRecordedLevels; ++n) {
        const BookLevel *level = side(n);
        if (!level) break;
        out[n] = *level;
    }
    return n;
}

void ReadQuote(ISimpleQuote *q, RecordedQuote *r) {
    r->status = q->Status();
    r->open = q->Open();
    r->high = q->High();
    r->low = q->Low();
    r->last = q->Last();
    r->prevClose = q->PrevClose();
    r->upper = q->UpperLimit();
    r->lower = q->LowerLimit();
    r->amount = q->Amount();
    r->volume = q->Volume();
    r->minuteIndex = q->MinuteIndex();
    r->secondPart = q->SecondPart();
    r->futuresValue = q->FuturesValue();
    r->optionValue = q->OptionValue();
    r->optionInt = q->OptionInt();
    CopyRecordText(r->optionText, sizeof r->optionText, q->OptionText());
    r->value25 = q->Value25();
    r->value32 = q->Value32();
    r->value33 = q->Value33();
}

void ReadNeeqLevels(INeeqLevels *l, RecordedLevels *r) {
    r->timeStamp = l->TimeStamp();
    r->count = l->LevelCount();
    // count stays as reported, even above kMaxRecordedLevels, while stored says how many leading
    // entries of bid and ask hold data.
    r->stored = ReadLevelPairs(l, r->count, r->bid, r->ask);
}

void ReadNeeqOrders(INeeqOrders *o, RecordedOrders *r) {
    r->timeStamp = o->TimeStamp();
    r->bidCount = o->BidCount();
    r->askCount = o->AskCount();
    r->bidStored = ReadSide([o](int32_t i) { return o->Bid(i); }, r->bidCount, r->bid);
    r->askStored = ReadSide([o](int32_t i) { return o->Ask(i); }, r->askCount, r->ask);
}

// Inlined into the kinds that read a simple quote: the common push pays no call for it.
[[gnu::always_inline]] inline bool CaptureQuote(IPushMessage *message, RecordedPush *out) {
    ApiRef<ISimpleQuote> quote(message->SimpleQuote(nullptr, kAllData));
    if (!quote) return false;
    ReadQuote(quote.get(), &out->quote);
    out->parts |= kPartSimpleQuote;
    return true;
}

void CaptureParts(IPushMessage *message, char market, RecordedPush *out) {
    switch (out->kind) {
    case 2: {
        ApiRef<IMinuteData> minutes(message->MinuteData(nullptr));
        if (minutes) {
            out->parts |= kPartMinuteData;
            // Starts at zero so that the loop does nothing if the call leaves it unset.
            int32_t count = 0;
            minutes->Count(&count);
            out->minutes.count = count;
            for (int32_t i = 0; i < count && i < kMaxRecordedMinutes; ++i) {
                const MinuteItem *item = minutes->Item(i);
                if (!item) break;
                // Appends without clearing first, so out must arrive with an empty list, or the
                // lines of an earlier push would stay in front.
                out->minutes.items.push_back(*item);
            }
        }
        // Asked for even without minute data; the result can be ignored because the bit in parts
        // records it.
        CaptureQuote(message, out);
        break;
    }
    case 3:
        CaptureQuote(message, out);
        // market is 0 without code information, so the quota is then not asked for.
        if (market == VS_MARKET_SZ_HK_CONNECT) {
            ApiRef<ISgtQuota> quota(message->SgtQuota(nullptr));
            if (quota) {
                out->parts |= kPartSgtQuota;
                out->quotaInitial = quota->Initial();
                out->quotaBalance = quota->Balance();
                out->quotaStatus = quota->Status();
            }
        }
        break;
    case 5: {
        ApiRef<IOrderBook> book(message->OrderBook(nullptr, kAllData));
        if (book) {
            out->parts |= kPartOrderBook;
            out->book.count = book->LevelCount();
            out->book.stored = ReadLevelPairs(book.get(), out->book.count, out->book.bid, out->book.ask);
        }
        break;
    }
    case 6: {
        ApiRef<INeeqLevels> levels(message->NeeqLevels(nullptr, kAllData));
        if (levels) {
            out->parts |= kPartNeeqLevels;
            ReadNeeqLevels(levels.get(), &out->neeqLevels);
        }
        break;
    }
    case 7: {
        ApiRef<INeeqOrders> orders(message->NeeqOrders(nullptr, kAllData));
        if (orders) {
            out->parts |= kPartNeeqOrders;
            ReadNeeqOrders(orders.get(), &out->neeqOrders);
        }
        break;
    }
    case 12: {
        ApiRef<INeeqCombined> combined(message->NeeqCombined(nullptr, kAllData));
        if (!combined) break;
        out->parts |= kPartNeeqCombined;
        // Orders and levels go into the same fields that kinds 7 and 6 fill, and either may be
        // missing; kPartNeeqCombined marks where they came from.
        ApiRef<INeeqOrders> orders(combined->Orders());
        if (orders) {
            out->parts |= kPartNeeqOrders;
            ReadNeeqOrders(orders.get(), &out->neeqOrders);
        }
        ApiRef<INeeqLevels> levels(combined->Levels());
        if (levels) {
            out->parts |= kPartNeeqLevels;
            ReadNeeqLevels(levels.get(), &out->neeqLevels);
        }
        break;
    }
    case 17: {
        ApiRef<IVcm> vcm(message->Vcm(nullptr));
        if (vcm) {
            out->parts |= kPartVcm;
            out->vcmUpper = vcm->Upper();
            out->vcmLower = vcm->Lower();
            out->vcmStart = vcm->StartTime();
            out->vcmEnd = vcm->EndTime();
        }
        break;
    }
    case 18: {
        ApiRef<ICas> cas(message->Cas(nullptr));
        if (cas) {
            out->parts |= kPartCas;
            out->casUpper = cas->Upper();
            out->casLower = cas->Lower();
        }
        break;
    }
    case 19: {
        ApiRef<ISgtStatus> status(message->SgtStatus(nullptr));
        if (status) {
            out->parts |= kPartSgtStatus;
            out->sgtFlags = status->SpecialFlags();
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

char CapturePush(IPushMessage *message, int32_t regId, int32_t results, const int32_t *resultId, bool hongKongTypes,
                 RecordedPush *out) {
    out->regId = regId;
    out->results = results;
    out->kind = resultId ? *resultId : 0;
    // Assigned rather than or-ed, since out may be uninitialised, and done before the return on a
    // null message. A null resultId leaves kPartKind clear, which tells its kind 0 from a reported
    // 0.
    out->parts = resultId ? uint32_t{kPartKind} : 0u;
    if (!message) return 0;
    char market = 0;
    {
        ApiRef<ICodeInfo> info(message->CodeInfo(nullptr));
        if (info) {
            out->parts |= kPartCodeInfo;
            CopyRecordText(out->info.apiCode, sizeof out->info.apiCode, info->ApiCode());
            CopyRecordText(out->info.name, sizeof out->info.name, info->Name());
            out->info.marketType = info->MarketType();
            out->info.status = info->Status();
            market = HostMarketOfPush(out->info.marketType, hongKongTypes);
        }
    }
    // Runs even when market is 0: the dispatch ignores such a push, but its record still carries
    // the objects.
    if (resultId) CaptureParts(message, market, out);
    return market;
}

} // namespace vs
