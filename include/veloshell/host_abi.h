/*
 * veloshell host boundary: the binary contract between the host trading client and
 * the provider module. Everything here is plain C so the host side can include it.
 *
 * Calling convention. Every operation of the table and both exports use the host
 * class library's register convention: the object and the next two parameters in
 * EAX, EDX and ECX, further parameters pushed left to right, the callee cleaning the
 * stack. In GCC terms on i686 that is regparm(3) + stdcall with every parameter after
 * the third (counting the object) declared in reverse order. The declarations below
 * are written in that reversed order; the comment above each one gives the host's
 * order. Byte and char parameters take a whole register or 4-byte slot; only the low
 * byte counts. 64-bit Linux builds use the platform's default convention with the
 * same declarations.
 */
#ifndef VELOSHELL_HOST_ABI_H
#define VELOSHELL_HOST_ABI_H

#include <stddef.h>
#include <stdint.h>

#if defined(__i386__)
#define VS_REGCALL __attribute__((regparm(3), stdcall))
#define VS_STDCALL __attribute__((stdcall))
#else
#define VS_REGCALL
#define VS_STDCALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- List objects ------------------------------------------------------------ */

typedef struct VsList VsList;
typedef struct VsListOps {
    int32_t (VS_STDCALL *Add)(VsList *list, void *item);      /* append; returns the new index */
    void    (VS_STDCALL *Delete)(VsList *list, int32_t index); /* remove and free the item */
} VsListOps;
struct VsList {
    const VsListOps *ops;
    void   **items;     /* count items, read in place */
    int32_t  count;
    int32_t  capacity;
};

/* ---- Host records (fixed layouts, little-endian, 32-bit pointer slots) ---------- */

enum {
    VS_QUOTE_RECORD_SIZE = 552,        /* TQuoteRecord */
    VS_QUOTE_RECORD_SHORT_SIZE = 528,  /* its short form */
    VS_NEEQ_RECORD_SIZE = 600,         /* TNeeqQuoteRecord */
    VS_HOST_QUOTE_SIZE = 1392,         /* THostQuote */
    VS_HOST_QUOTE_SHORT_SIZE = 1360,   /* its short form */
    VS_MINUTE_POINT_SIZE = 28          /* MinutePoint */
};

/* ---- Window messages ---------------------------------------------------------- */

enum {
    VS_WM_QUOTE = 2025,          /* quote notification; wParam VS_QUOTE_WPARAM */
    VS_QUOTE_WPARAM = 263,
    VS_WM_STATUS = 2028          /* status notice: wParam 1 all broken, 2 all connected, -2..-4 Level-2 login */
};

/* ---- The object the host sees --------------------------------------------------- */

typedef struct VsProviderTable VsProviderTable;

typedef struct VsProviderObject {
    const VsProviderTable *table;     /* offset 0: the operation table */
    uint8_t  FConnected;              /* 4 */
    uint8_t  pad0[3];
    int32_t  reserved0;               /* 8 */
    int32_t  FLastRecvTime;           /* 12 */
    int32_t  FLastRecvTimeSH;         /* 16 */
    int32_t  FLastRecvTimeSZ;         /* 20 */
    int32_t  FLastRecvTimeFuture;     /* 24 */
    uint8_t  FShowMessage;            /* 28 */
    uint8_t  pad1[3];
    int32_t  reserved1;               /* 32 */
} VsProviderObject;                   /* the provider's own state follows at 36 */

/* The message receiver handed over through slot 20: entry 14 of its table is called
 * as (object, text) with the register convention. */
typedef void (VS_REGCALL *VsMsgSinkFn)(void *sink, const char *text);
enum { VS_MSG_SINK_SLOT = 14 };

/* ---- The 25 operations, in slot order ------------------------------------------ */

typedef VsProviderObject VsObj;

/* 0: subscibe(pSud, iFunc, hRecvWnd, iOutMode, bAutoUnsub) */
typedef int32_t (VS_REGCALL *VsSubscibeFn)(VsObj *o, const char *pSud, int32_t iFunc,
                                            uint8_t bAutoUnsub, uint8_t iOutMode, uint32_t hRecvWnd);
/* 1: GetPriceFromServer(list, markets, codes) */
typedef int32_t (VS_REGCALL *VsGetPriceFromServerFn)(VsObj *o, VsList **list, const char *markets,
                                                      const char *codes);
/* 2: PrefetchPrices(ignored, codes) */
typedef int32_t (VS_REGCALL *VsPrefetchPricesFn)(VsObj *o, int32_t ignored, const char *codes);
/* 3, 4, 6, 8: GetPrice, GetHostPrice, GetCachedPrice, GetCachedHostPrice(market, code, record, kind) */
typedef int32_t (VS_REGCALL *VsRecordQueryFn)(VsObj *o, char market, const char *code,
                                               uint8_t kind, void *record);
/* 5: GetPriceBatch(list, items) */
typedef int32_t (VS_REGCALL *VsGetPriceBatchFn)(VsObj *o, VsList **list, const char *items);
/* 7, 9: GetCachedPriceList, GetCachedHostPriceList(codes, list) */
typedef int32_t (VS_REGCALL *VsCachedListFn)(VsObj *o, const char *codes, VsList **list);
/* 10: GetMinuteData(markets, codes, start, end, list) */
typedef int32_t (VS_REGCALL *VsGetMinuteDataFn)(VsObj *o, const char *markets, const char *codes,
                                                 VsList **list, int32_t endTime, int32_t startTime);
/* 11, 13: GetMinuteList, GetAuxList(market, code) */
typedef VsList *(VS_REGCALL *VsStoreListFn)(VsObj *o, char market, const char *code);
/* 12: ReservedQuery(a, b, text, c, d, e) */
typedef int32_t (VS_REGCALL *VsReservedQueryFn)(VsObj *o, int32_t a, int32_t b, int32_t e,
                                                 int32_t d, int32_t c, const char *text);
/* 14: unSubBatch(pCodes, hRecvWnd) */
typedef int32_t (VS_REGCALL *VsUnSubBatchFn)(VsObj *o, const char *pCodes, uint32_t hRecvWnd);
/* 15: unSub(market, code, reserved) */
typedef int32_t (VS_REGCALL *VsUnSubFn)(VsObj *o, char market, const char *code, int32_t reserved);
/* 16: UnBookFunc(pMarkets, pCodes, hRecvWnd) */
typedef int32_t (VS_REGCALL *VsUnBookFuncFn)(VsObj *o, const char *pMarkets, const char *pCodes,
                                              uint32_t hRecvWnd);
/* 17, 18: RegisterStatusWindow, UnregisterStatusWindow(handle) */
typedef void (VS_REGCALL *VsStatusWindowFn)(VsObj *o, uint32_t handle);
/* 19: SetLevel(kind) */
typedef void (VS_REGCALL *VsSetLevelFn)(VsObj *o, int32_t kind);
/* 20: SetMsgSink(object) */
typedef void (VS_REGCALL *VsSetMsgSinkFn)(VsObj *o, void *sink);
/* 21: subscribeex(pMarkets, pCodes, pFunc, hRecvWnd, iOutMode, bAutoUnsub) */
typedef int32_t (VS_REGCALL *VsSubscribeExFn)(VsObj *o, const char *pMarkets, const char *pCodes,
                                               uint8_t bAutoUnsub, uint8_t iOutMode, uint32_t hRecvWnd,
                                               const char *pFunc);
/* 22: GetPriceFromServerBatchEX(markets, codes, functions, list): truth value in AL */
typedef uint8_t (VS_REGCALL *VsBatchExFn)(VsObj *o, const char *markets, const char *codes,
                                           VsList **list, const char *functions);
/* 23: GetNeeqQuote(market, code, record) */
typedef int32_t (VS_REGCALL *VsGetNeeqQuoteFn)(VsObj *o, char market, const char *code, void *record);
/* 24: SetL2Account(user, password) */
typedef int32_t (VS_REGCALL *VsSetL2AccountFn)(VsObj *o, const char *user, const char *password);

struct VsProviderTable {
    VsSubscibeFn           subscibe;                   /* 0 */
    VsGetPriceFromServerFn GetPriceFromServer;         /* 1 */
    VsPrefetchPricesFn     PrefetchPrices;             /* 2 */
    VsRecordQueryFn        GetPrice;                   /* 3 */
    VsRecordQueryFn        GetHostPrice;               /* 4 */
    VsGetPriceBatchFn      GetPriceBatch;              /* 5 */
    VsRecordQueryFn        GetCachedPrice;             /* 6 */
    VsCachedListFn         GetCachedPriceList;         /* 7 */
    VsRecordQueryFn        GetCachedHostPrice;         /* 8 */
    VsCachedListFn         GetCachedHostPriceList;     /* 9 */
    VsGetMinuteDataFn      GetMinuteData;              /* 10 */
    VsStoreListFn          GetMinuteList;              /* 11 */
    VsReservedQueryFn      ReservedQuery;              /* 12 */
    VsStoreListFn          GetAuxList;                 /* 13 */
    VsUnSubBatchFn         unSubBatch;                 /* 14 */
    VsUnSubFn              unSub;                      /* 15 */
    VsUnBookFuncFn         UnBookFunc;                 /* 16 */
    VsStatusWindowFn       RegisterStatusWindow;       /* 17 */
    VsStatusWindowFn       UnregisterStatusWindow;     /* 18 */
    VsSetLevelFn           SetLevel;                   /* 19 */
    VsSetMsgSinkFn         SetMsgSink;                 /* 20 */
    VsSubscribeExFn        subscribeex;                /* 21 */
    VsBatchExFn            GetPriceFromServerBatchEX;  /* 22 */
    VsGetNeeqQuoteFn       GetNeeqQuote;               /* 23 */
    VsSetL2AccountFn       SetL2Account;               /* 24 */
};
enum { VS_PROVIDER_SLOTS = 25 };

/* ---- Exports -------------------------------------------------------------------- */

/* getvelohqInstance(svrIni, xmlName), finalize(): register convention, undecorated. */
typedef VsProviderObject *(VS_REGCALL *VsGetInstanceFn)(const char *svrIni, const char *xmlName);
typedef int32_t (VS_REGCALL *VsFinalizeFn)(void);

/* ---- Layout checks ---------------------------------------------------------------- */

#define VS_PTR_SHIFT ((int)sizeof(void *) - 4) /* 0 on i686; the 64-bit build shifts by 4 */
#ifdef __cplusplus
#define VS_STATIC_ASSERT static_assert
#else
#define VS_STATIC_ASSERT _Static_assert
#endif
VS_STATIC_ASSERT(sizeof(VsListOps) == 2 * sizeof(void *), "VsListOps layout");
VS_STATIC_ASSERT(offsetof(VsList, items) == sizeof(void *), "VsList.items");
VS_STATIC_ASSERT(offsetof(VsList, count) == 2 * sizeof(void *), "VsList.count");
VS_STATIC_ASSERT(offsetof(VsList, capacity) == 2 * sizeof(void *) + 4, "VsList.capacity");
VS_STATIC_ASSERT(offsetof(VsProviderObject, FConnected) == 4 + VS_PTR_SHIFT, "FConnected at 4");
VS_STATIC_ASSERT(offsetof(VsProviderObject, reserved0) == 8 + VS_PTR_SHIFT, "reserved at 8");
VS_STATIC_ASSERT(offsetof(VsProviderObject, FLastRecvTime) == 12 + VS_PTR_SHIFT, "FLastRecvTime at 12");
VS_STATIC_ASSERT(offsetof(VsProviderObject, FLastRecvTimeSH) == 16 + VS_PTR_SHIFT, "FLastRecvTimeSH at 16");
VS_STATIC_ASSERT(offsetof(VsProviderObject, FLastRecvTimeSZ) == 20 + VS_PTR_SHIFT, "FLastRecvTimeSZ at 20");
VS_STATIC_ASSERT(offsetof(VsProviderObject, FLastRecvTimeFuture) == 24 + VS_PTR_SHIFT, "FLastRecvTimeFuture at 24");
VS_STATIC_ASSERT(offsetof(VsProviderObject, FShowMessage) == 28 + VS_PTR_SHIFT, "FShowMessage at 28");
VS_STATIC_ASSERT(offsetof(VsProviderObject, reserved1) == 32 + VS_PTR_SHIFT, "reserved at 32");
VS_STATIC_ASSERT(sizeof(VsProviderObject) == 36 + VS_PTR_SHIFT, "own state at 36");
VS_STATIC_ASSERT(sizeof(VsProviderTable) == VS_PROVIDER_SLOTS * sizeof(void *), "25 slots");
VS_STATIC_ASSERT(offsetof(VsProviderTable, GetPriceFromServerBatchEX) == 22 * sizeof(void *), "slot 22");
VS_STATIC_ASSERT(offsetof(VsProviderTable, SetL2Account) == 24 * sizeof(void *), "slot 24");

#ifdef __cplusplus
}
#endif

#endif /* VELOSHELL_HOST_ABI_H */
