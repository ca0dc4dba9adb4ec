/*
 * Control interface of the quote API stand-in (veloapi.dll / libveloapi.so).
 *
 * The stand-in implements the thirteen functions and the objects of
 * src/api/quote_api.h over a deterministic simulated market with its own
 * threads. These extra functions let tests, the demo and the benchmarks steer it.
 * They are plain C functions with the platform's default calling convention (cdecl
 * on i686), exported undecorated beside the API functions; load them by name
 * (GetProcAddress / dlsym) from the same library. Every control call is thread-safe.
 *
 * Behaviour of the stand-in where the quote API contract leaves a choice:
 *
 * Lifecycle
 * - InitApi(name, onStatus, size): a relative name is resolved against the folder of
 *   the executable; an empty name stands for "NEWHQSERVER.xml", the file the provider
 *   writes when the host names none. The XML must have a <supportmkt ...> root with a closing tag; each
 *   <connection user=".." password=".."> element lists <market mkttype="0x..."/> rows
 *   (hexadecimal with 0x, any letter case). A document without connections is valid
 *   and serves no market. A missing or malformed file, a second InitApi while
 *   initialised, or an injected failure gives a non-zero result; the reason goes to
 *   "veloapi_sim.log" beside the executable. The size argument is only logged.
 *   Traffic counters restart at every successful InitApi.
 * - Served market types: those listed in the XML that the stand-in knows (0x101 0x201
 *   0x102 0x202 0xD01 0xD02 0x10B 0x506 0x507 0x502 0x503 0x303 0x304 0x305 0x306
 *   0x30D 0x1103 0x1104 0x1105 0x1106); other listed types are logged and ignored.
 * - Connection: after the connect delay (VaSimSetConnectDelay, default 20 ms) the
 *   connection thread reports state 6 for each served type, in XML order, with the
 *   1-based number of its connection element. A Level-2 type (0x201, 0x202) whose
 *   account, given earlier by SetApiParam, differs from the user and password of its
 *   connection element reports -2 instead. The state of a type starts at 0 and is the
 *   last state reported; pushes flow only while it is 6 and the type is not silenced
 *   (VaSimSilenceMarket).
 * - UnInitApi closes the callback gate, stops and joins the connection and push
 *   threads and waits for callbacks running on other threads (VaSimPushRoundNow);
 *   it returns only after the last callback has returned, and none runs afterwards.
 *   Called from inside a callback it refuses (non-zero) instead of deadlocking.
 *   Without a running library it answers -1. Subscriptions, states and the
 *   SetApiParam account end with it; controls, seed and counters stay.
 *
 * Requests
 * - GetSupportMarketInfo(type, size, result): an object for every served type (status
 *   = the type's current state; code count/entries = the type's universe); none for a
 *   type not served or before InitApi. *result (when not null) gets 0, or -1 with no
 *   object. The size is a hint, not a limit.
 * - GetStockInfo(type, code): none for a type not served, an empty code, a code longer
 *   than 31 bytes or one with blanks or control bytes. A code outside the universe is
 *   still served: its instrument is generated from the code (name "模拟" + code) and
 *   the seed; it never appears in a market's code list. Codes match without regard to
 *   ASCII letter case; the code information gives the universe's own spelling.
 * - Each instrument's data is copied into the object when the object is made;
 *   objects never change afterwards. Texts and levels stay valid while it is held.
 *   Level and item indexes out of range give a null pointer. MinuteData Count()
 *   writes the count (when the pointer is not null) and returns 0.
 * - Stock-information operations 3/5/6/14/16 given a push callback register pushes of
 *   that data for the code, like SubStock operation 1 with kind 2/3/5/6/7 would.
 * - Batch: GetRealTimeEx(request, type, count, codes, 0) replaces the request's items
 *   by one item per servable code, in order (others are left out). Non-zero for a
 *   request not made by CreatRealTimeEX, a type not served, count outside 0..4000 or
 *   codes null.
 *
 * Subscriptions (SubStock(op, type, type2, code, count, kinds, cb, flag))
 * - Keyed by the first market type and the code; type2 and flag are recorded only.
 *   Operation 1 adds the kinds and takes the callback; 0 removes the given kinds (all
 *   kinds when the count is 0), the subscription ends when none is left; 2 (overlay)
 *   keeps the code subscribed with exactly the given kinds, other codes untouched.
 *   Non-zero for another operation, a type not served, a bad code, or a negative
 *   count; the last-arguments record and the counters see every call.
 * - Pushes: cb(regId, message, 1, &kind, 0); regId is the subscription's number, fixed
 *   while it lives. The message is borrowed (released by the stand-in after the
 *   callback returns); each object it returns carries one reference. A push round
 *   moves each subscribed instrument one step and then pushes each subscribed kind
 *   in ascending order. Push threads (two, or as VaSimSetPushThreads says; codes split
 *   between them) run rounds at the push rate (default 1 per code per second). In those rounds kinds 17, 18 and
 *   19 are pushed only now and then (every 10th, 15th and 20th step of the code);
 *   VaSimPushRoundNow pushes every subscribed kind.
 * - Message operations answer for the pushed code whatever its kind: code
 *   information, simple quote, order book and minute data always; NEEQ objects only
 *   for 0x10B; VCM, CAS and status only for 0x502, 0x503, 0x506, 0x507; quota only
 *   for 0x506 and 0x507.
 *
 * Market
 * - Deterministic from the seed (VaSimReseed, default 20261222); 0x201/0x202 share
 *   their instruments with 0x101/0x102. Prices are whole ticks within the limit prices.
 *   Order books have 10 levels for 0x201 and 0x202, 5 otherwise. Minute index and
 *   minute data count follow the session rule of the type: 0x303/0x1103 open 9:15
 *   with a 135-minute morning, 0x304/0x305/0x306/0x1104/0x1105/0x1106 open 9:00 with
 *   150, all others 9:30 with 120; the afternoon starts at 13:00 (13:01 is the next
 *   index after 11:30) and runs 120 minutes. Before the opening the count is 0.
 *
 * SetApiParam(0, block): bytes 0..47 user, 48..95 password (each read up to its zero
 * or 47 bytes). Kept for the next connect; while initialised each served Level-2
 * type is checked at once: a mismatch reports -2, a match after a failure reports 6.
 * Non-zero for a null block or a first argument other than 0.
 *
 * Traffic (estimates): sent bytes grow by 32 + code length (+4 per kind, +code bytes
 * per batch code) per request; received bytes by 16 per push plus the estimated size
 * of every data object handed out (ObjectWireSize in sim/src/controls.cpp).
 */
#ifndef VELOAPI_CONTROL_H
#define VELOAPI_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Market type argument that stands for every served market type. */
#define VA_SIM_ALL_MARKETS 0

/* Object kinds for VaSimDropNextObjects. */
enum VaSimObjectKind {
    VA_SIM_OBJ_MARKET_INFO = 1,
    VA_SIM_OBJ_CODE_ENTRY = 2,
    VA_SIM_OBJ_STOCK_INFO = 3,
    VA_SIM_OBJ_SIMPLE_QUOTE = 4,
    VA_SIM_OBJ_ORDER_BOOK = 5,
    VA_SIM_OBJ_CODE_INFO = 6,
    VA_SIM_OBJ_MINUTE_DATA = 7,
    VA_SIM_OBJ_NEEQ_LEVELS = 8,
    VA_SIM_OBJ_NEEQ_ORDERS = 9,
    VA_SIM_OBJ_NEEQ_COMBINED = 10,
    VA_SIM_OBJ_VCM = 11,
    VA_SIM_OBJ_CAS = 12,
    VA_SIM_OBJ_SGT_STATUS = 13,
    VA_SIM_OBJ_SGT_QUOTA = 14,
    VA_SIM_OBJ_BATCH_REQUEST = 15,
    VA_SIM_OBJ_BATCH_ITEM = 16,
    VA_SIM_OBJ_KIND_END = 17
};

typedef struct VaSimCounters {
    int64_t objectsAlive;     /* objects handed out and not yet released to zero */
    int64_t pushes;           /* push callbacks made */
    int64_t connectEvents;    /* connect callbacks made */
    int64_t subStock[3];      /* SubStock calls by operation 0, 1, 2 */
    int64_t subStockOther;    /* SubStock calls with another operation */
    int64_t getStockInfo;     /* GetStockInfo calls */
    int64_t getSupportMarketInfo;
    int64_t getRealTimeEx;
    int64_t setApiParam;
} VaSimCounters;

typedef struct VaSimSubStockCall {
    int32_t operation;
    int32_t marketType;
    int32_t marketType2;
    char code[64];            /* cut to 63 bytes */
    int32_t kindCount;
    int32_t kinds[32];        /* the first 32 kinds */
    int32_t hasCallback;      /* 1 when a push callback was given */
    int32_t flag;
} VaSimSubStockCall;

/* The current state of one instrument, as the next object or push would carry it. */
typedef struct VaSimTruth {
    char code[32];
    char name[32];            /* GBK */
    double open, high, low, last, prevClose, upperLimit, lowerLimit, amount;
    int32_t volume;
    int32_t minuteIndex;      /* minute index now; minute data count is 0 before the opening */
    int32_t minuteCount;
    int32_t levelCount;       /* order-book levels for the asked type */
    double bidPrice[10], askPrice[10];
    uint32_t bidVolume[10], askVolume[10];
    uint32_t steps;           /* steps made since the market was (re)seeded */
    int64_t sgtFlags;
    int64_t quotaBalance;
} VaSimTruth;

/* Report a connection state for one served type or all (VA_SIM_ALL_MARKETS), through the
   connect callback on the connection thread; returns after the callbacks returned (not
   waiting when called on the connection thread itself). Result: the number of types
   reported, or -1 (not initialised or type not served). State 6 resumes pushes; any other
   state stops them for the type. */
int32_t VaSimReportState(int32_t marketType, int32_t state);
int32_t VaSimBreakMarket(int32_t marketType);   /* state -1 */
int32_t VaSimRestoreMarket(int32_t marketType); /* state 6 */
/* A break of the given length of the stand-in's clock: state -1 for the type (or all), the
   clock moved on by minutes (0..1440; a fixed time of day moves, the local clock gets an
   offset that VaSimResetControls clears; both wrap at midnight), then state 6. No push of
   the type is made meanwhile; a later minute-data request answers the minutes of the break
   from the day's line like any other minute. Each report waits like VaSimReportState.
   Result: that of the restore, or -1 (minutes out of range, not initialised, type not served). */
int32_t VaSimBreakMarketFor(int32_t marketType, int32_t minutes);
/* Current state of a served type; -1000 when not served or not initialised. */
int32_t VaSimMarketState(int32_t marketType);

/* A feed that stops sending without breaking the connection: while silent (non-zero), no
   push of the type (VA_SIM_ALL_MARKETS: of every type) is made, by the push threads or by
   VaSimPushRoundNow; its state stays as reported and requests are still answered. 0 resumes
   the pushes (VA_SIM_ALL_MARKETS with 0 resumes every type). Outlives UnInitApi; cleared by
   VaSimResetControls. Returns 0. */
int32_t VaSimSilenceMarket(int32_t marketType, int32_t silent);

/* Pushes per code per second of the push threads; 0 = only VaSimPushRoundNow. */
void VaSimSetPushRate(int32_t perSecond);
/* Number of push threads (1 to 8, default 2) of the next InitApi; the codes are split
   between them by subscription number. 0, or -1 for a count out of range. */
int32_t VaSimSetPushThreads(int32_t count);
/* One round on the calling thread: every subscribed kind of every subscribed code of a
   connected type, once. Result: the number of push callbacks made (-1 not initialised). */
int32_t VaSimPushRoundNow(void);
/* New seed: the running market restarts from it, and so does every later InitApi. */
void VaSimReseed(uint32_t seed);
/* Delay of the automatic connect reports after InitApi; -1 = none (use VaSimReportState). */
void VaSimSetConnectDelay(int32_t ms);
/* Fixed time of day HHMMSS for minute indexes and time stamps; -1 = the local clock. */
void VaSimSetTimeOfDay(int32_t hhmmss);

/* The next count calls of an API function (by its exported name) fail: null object or
   non-zero result (GetTotal*: -1; Clear*: no effect). 0 on a known name, -1 otherwise. */
int32_t VaSimFailNextCalls(const char *function, int32_t count);
/* The next count requests of an object kind get no object, wherever it is asked for. */
int32_t VaSimDropNextObjects(int32_t objectKind, int32_t count);
/* From now on every request for an object of any kind (a function's result, an object's
   operation, a push message's part) gets none with a chance of permille/1000, drawn from a
   fixed sequence that the seed determines (the n-th request since this call draws the n-th
   number, whichever thread makes it). 0 turns it off; VaSimResetControls too. Drops named
   by VaSimDropNextObjects come first. 0, or -1 for a permille outside 0..1000. */
int32_t VaSimDropObjectsAtRandom(uint32_t seed, int32_t permille);

int32_t VaSimObjectsAlive(void);
void VaSimGetCounters(VaSimCounters *out);
/* 0 and the arguments of the last SubStock call, or -1 when none was made. */
int32_t VaSimLastSubStock(VaSimSubStockCall *out);
/* Kinds currently subscribed for a code (ascending, up to max written); -1 when the code
   is not subscribed. */
int32_t VaSimSubscribedKinds(int32_t marketType, const char *code, int32_t *kinds, int32_t max);
/* 0 and the truth of a code of a served type, -1 when it cannot be served. */
int32_t VaSimGetTruth(int32_t marketType, const char *code, VaSimTruth *out);

/* Replay of a record file, the one the module writes with [Record] File (its layout:
   src/api/quote_record.h and the host guide). The file is read now; from the next InitApi
   on, each session plays it instead of connecting by itself and moving its market: the
   served types connect only through the recorded reports (each delivered like
   VaSimReportState, for a type the XML serves), and each recorded push goes, in file
   order, to the subscription of its API market type and code, with the recorded data
   kind and result count and the subscription's regId, its objects answering the recorded
   values (a part recorded as absent gives no object). A push waits up to 5 s for its code
   to be subscribed the first time the code comes, none after that when it never was. The
   first record is played after the connect delay (20 ms when none is set), the others at
   the recorded pace, or one after the other when fast is not 0. The push threads do not
   run; VaSimPushRoundNow still pushes the market. A null or empty path ends replaying for
   later sessions (so does VaSimResetControls). 0, or -1 (reason in the log) when the file
   cannot be read or is not a record file of this version. */
int32_t VaSimReplayFile(const char *path, int32_t fast);
/* Records of the last replay not played yet (0 once it has played them all); -1 when no
   session has replayed. */
int32_t VaSimReplayRemaining(void);

/* Back to the defaults (replaying off too): push rate 1, two push threads, connect delay 20 ms, local clock, default seed, no
   failures or drops pending (random drops off), counters and last SubStock cleared (objects alive stay). */
void VaSimResetControls(void);

#ifdef __cplusplus
} /* extern "C" */

#include <type_traits>

/* Resolves every control function through a lookup (name -> address), e.g. a lambda over
   GetProcAddress or dlsym. Load() is false when one is missing. */
struct VaSimControl {
    int32_t (*ReportState)(int32_t, int32_t) = nullptr;
    int32_t (*BreakMarket)(int32_t) = nullptr;
    int32_t (*RestoreMarket)(int32_t) = nullptr;
    int32_t (*BreakMarketFor)(int32_t, int32_t) = nullptr;
    int32_t (*MarketState)(int32_t) = nullptr;
    int32_t (*SilenceMarket)(int32_t, int32_t) = nullptr;
    void (*SetPushRate)(int32_t) = nullptr;
    int32_t (*SetPushThreads)(int32_t) = nullptr;
    int32_t (*PushRoundNow)() = nullptr;
    void (*Reseed)(uint32_t) = nullptr;
    void (*SetConnectDelay)(int32_t) = nullptr;
    void (*SetTimeOfDay)(int32_t) = nullptr;
    int32_t (*FailNextCalls)(const char *, int32_t) = nullptr;
    int32_t (*DropNextObjects)(int32_t, int32_t) = nullptr;
    int32_t (*DropObjectsAtRandom)(uint32_t, int32_t) = nullptr;
    int32_t (*ObjectsAlive)() = nullptr;
    void (*GetCounters)(VaSimCounters *) = nullptr;
    int32_t (*LastSubStock)(VaSimSubStockCall *) = nullptr;
    int32_t (*SubscribedKinds)(int32_t, const char *, int32_t *, int32_t) = nullptr;
    int32_t (*GetTruth)(int32_t, const char *, VaSimTruth *) = nullptr;
    void (*ResetControls)() = nullptr;
    int32_t (*ReplayFile)(const char *, int32_t) = nullptr;
    int32_t (*ReplayRemaining)() = nullptr;

    template <class Lookup> bool Load(Lookup lookup) {
        bool ok = true;
        auto one = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lookup(name));
            ok = ok && fn != nullptr;
        };
        one(ReportState, "VaSimReportState");
        one(BreakMarket, "VaSimBreakMarket");
        one(RestoreMarket, "VaSimRestoreMarket");
        one(BreakMarketFor, "VaSimBreakMarketFor");
        one(MarketState, "VaSimMarketState");
        one(SilenceMarket, "VaSimSilenceMarket");
        one(SetPushRate, "VaSimSetPushRate");
        one(SetPushThreads, "VaSimSetPushThreads");
        one(PushRoundNow, "VaSimPushRoundNow");
        one(Reseed, "VaSimReseed");
        one(SetConnectDelay, "VaSimSetConnectDelay");
        one(SetTimeOfDay, "VaSimSetTimeOfDay");
        one(FailNextCalls, "VaSimFailNextCalls");
        one(DropNextObjects, "VaSimDropNextObjects");
        one(DropObjectsAtRandom, "VaSimDropObjectsAtRandom");
        one(ObjectsAlive, "VaSimObjectsAlive");
        one(GetCounters, "VaSimGetCounters");
        one(LastSubStock, "VaSimLastSubStock");
        one(SubscribedKinds, "VaSimSubscribedKinds");
        one(GetTruth, "VaSimGetTruth");
        one(ResetControls, "VaSimResetControls");
        one(ReplayFile, "VaSimReplayFile");
        one(ReplayRemaining, "VaSimReplayRemaining");
        return ok;
    }
};
#endif

#endif /* VELOAPI_CONTROL_H */
