/*
 * The records the host reads in place: the real-time quote block TQuoteRecord, the NEEQ
 * market-making block TNeeqQuoteRecord, the host quote record THostQuote and one minute
 * of the time-sharing line, MinutePoint. Little-endian; double is IEEE 754 64-bit;
 * an extended field holds the x87 80-bit format in its first 10 bytes (the rest of a
 * 16-byte slot is padding); a short string[n] is a length byte and n bytes; a char[n]
 * holds a zero-terminated text in code page 936. Every offset is checked below, so the
 * bytes are the same on the 32-bit and the 64-bit builds.
 *
 * Lock slots: the 32-bit word at TQuoteRecord 456 and TNeeqQuoteRecord 576 names the
 * provider's lock of the block. It is not for the host's use; on 64-bit builds it holds
 * only the low 32 bits of the lock's address (the upper 32 when the low ones are zero),
 * so it is never 0.
 */
#ifndef VELOSHELL_RECORDS_H
#define VELOSHELL_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "veloshell/host_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { VS_BOOK_LEVELS = 10, VS_HOST_BOOK_LEVELS = 5, VS_EXTENDED_SLOT = 16, VS_EXTENDED_BYTES = 10 };

/* The real-time quote block, 552 bytes. */
typedef struct TQuoteRecord {
    int32_t  Time;                        /* 0: HHMMSS of the last update */
    char     Market;                      /* 4: host market code */
    char     Code[7];                     /* 5: at most 6 characters */
    char     Status;                      /* 12: status character, as received */
    uint8_t  Pad13[3];                    /* 13 */
    double   Last;                        /* 16 */
    double   Open;                        /* 24 */
    double   High;                        /* 32 */
    double   Low;                         /* 40 */
    double   PrevClose;                   /* 48 */
    double   Volume;                      /* 56 */
    double   Amount;                      /* 64 */
    double   BidPrice[VS_BOOK_LEVELS];    /* 72 */
    uint32_t BidVolume[VS_BOOK_LEVELS];   /* 152 */
    double   AskPrice[VS_BOOK_LEVELS];    /* 192 */
    uint32_t AskVolume[VS_BOOK_LEVELS];   /* 272 */
    double   UpLimit;                     /* 312: futures markets only */
    double   DownLimit;                   /* 320: futures markets only */
    uint8_t  Reserved328[48];             /* 328 */
    double   FutBidPrice1;                /* 376: futures markets only */
    double   FutAskPrice1;                /* 384 */
    double   FutBidVolume1;               /* 392 */
    double   FutAskVolume1;               /* 400 */
    uint8_t  Reserved408[40];             /* 408 */
    double   FuturesValue;                /* 448: operation 15 of the simple quote */
    uint32_t Lock;                        /* 456: the block's lock, not for the host */
    uint8_t  Reserved460[60];             /* 460 */
    double   RiseSpeed;                   /* 520: change over the speed window, 4 decimals */
    double   Value25;                     /* 528 */
    double   Value32;                     /* 536 */
    double   Value33;                     /* 544 */
} TQuoteRecord;

/* The NEEQ market-making block, 600 bytes. */
typedef struct TNeeqQuoteRecord {
    char     Market;                          /* 0 */
    char     Code[39];                        /* 1: at most 38 characters */
    double   Last;                            /* 40 */
    double   Open;                            /* 48 */
    double   High;                            /* 56 */
    double   Low;                             /* 64 */
    double   PrevClose;                       /* 72 */
    double   Volume;                          /* 80 */
    double   Amount;                          /* 88 */
    double   InvestorBidPrice[VS_BOOK_LEVELS];  /* 96 */
    int32_t  InvestorBidVolume[VS_BOOK_LEVELS]; /* 176 */
    double   InvestorAskPrice[VS_BOOK_LEVELS];  /* 216 */
    int32_t  InvestorAskVolume[VS_BOOK_LEVELS]; /* 296 */
    double   MakerBidPrice[VS_BOOK_LEVELS];     /* 336 */
    int32_t  MakerBidVolume[VS_BOOK_LEVELS];    /* 416 */
    double   MakerAskPrice[VS_BOOK_LEVELS];     /* 456 */
    int32_t  MakerAskVolume[VS_BOOK_LEVELS];    /* 536 */
    uint32_t Lock;                            /* 576: the block's lock, not for the host */
    uint8_t  Pad580[4];                       /* 580 */
    double   UpLimit;                         /* 584 */
    double   DownLimit;                       /* 592 */
} TNeeqQuoteRecord;

/* The host quote record, 1392 bytes; its short form is the first 1360. */
typedef struct THostQuote {
    uint8_t  Code[256];                                     /* 0: short string[255] */
    uint8_t  Market[2];                                     /* 256: short string[1] */
    uint8_t  Code2[256];                                    /* 258: short string[255] */
    uint8_t  Name[9];                                       /* 514: short string[8] */
    uint8_t  Pad523[5];                                     /* 523 */
    uint8_t  Reserved528[VS_EXTENDED_SLOT];                 /* 528 */
    uint8_t  Reserved544[VS_EXTENDED_SLOT];                 /* 544 */
    uint8_t  Last[VS_EXTENDED_SLOT];                        /* 560 */
    uint8_t  Reserved576[VS_EXTENDED_SLOT];                 /* 576 */
    uint8_t  PrevClose[VS_EXTENDED_SLOT];                   /* 592 */
    uint8_t  Open[VS_EXTENDED_SLOT];                        /* 608 */
    uint8_t  High[VS_EXTENDED_SLOT];                        /* 624 */
    uint8_t  Low[VS_EXTENDED_SLOT];                         /* 640 */
    uint8_t  Volume[VS_EXTENDED_SLOT];                      /* 656 */
    uint8_t  Amount[VS_EXTENDED_SLOT];                      /* 672 */
    uint8_t  BidPrice[VS_HOST_BOOK_LEVELS][VS_EXTENDED_SLOT];  /* 688 */
    uint8_t  AskPrice[VS_HOST_BOOK_LEVELS][VS_EXTENDED_SLOT];  /* 768 */
    uint8_t  BidVolume[VS_HOST_BOOK_LEVELS][VS_EXTENDED_SLOT]; /* 848 */
    uint8_t  AskVolume[VS_HOST_BOOK_LEVELS][VS_EXTENDED_SLOT]; /* 928 */
    uint8_t  UpLimit[VS_EXTENDED_SLOT];                     /* 1008 */
    uint8_t  DownLimit[VS_EXTENDED_BYTES];                  /* 1024 */
    uint8_t  Pad1034[2];                                    /* 1034 */
    uint32_t Reserved1036;                                  /* 1036 */
    uint32_t Reserved1040;                                  /* 1040 */
    uint8_t  Pad1044[4];                                    /* 1044 */
    uint8_t  Reserved1048[VS_EXTENDED_BYTES];               /* 1048 */
    uint8_t  Flag[2];                                       /* 1058: short string[1] */
    uint8_t  Pad1060[4];                                    /* 1060 */
    int64_t  Reserved1064;                                  /* 1064 */
    uint8_t  ReservedText[256];                             /* 1072: short string[255] */
    uint8_t  ThirdPrice[VS_EXTENDED_SLOT];                  /* 1328 */
    uint8_t  Reserved1344[VS_EXTENDED_SLOT];                /* 1344 */
    uint8_t  Value32[VS_EXTENDED_SLOT];                     /* 1360: beyond the short form */
    uint8_t  Value33[VS_EXTENDED_BYTES];                    /* 1376 */
    uint8_t  Pad1386[6];                                    /* 1386 */
} THostQuote;

/* One minute of the time-sharing line, 28 bytes without padding. */
#pragma pack(push, 1)
typedef struct MinutePoint {
    int32_t Time;   /* 0: HHMMSS */
    double  Price;  /* 4 */
    double  Amount; /* 12 */
    double  Volume; /* 20 */
} MinutePoint;
#pragma pack(pop)

/* ---- Layout checks ---------------------------------------------------------------- */

#define VS_AT(type, field, offset) VS_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " at " #offset)

VS_STATIC_ASSERT(sizeof(TQuoteRecord) == VS_QUOTE_RECORD_SIZE, "TQuoteRecord is 552 bytes");
VS_AT(TQuoteRecord, Time, 0);
VS_AT(TQuoteRecord, Market, 4);
VS_AT(TQuoteRecord, Code, 5);
VS_AT(TQuoteRecord, Status, 12);
VS_AT(TQuoteRecord, Pad13, 13);
VS_AT(TQuoteRecord, Last, 16);
VS_AT(TQuoteRecord, Open, 24);
VS_AT(TQuoteRecord, High, 32);
VS_AT(TQuoteRecord, Low, 40);
VS_AT(TQuoteRecord, PrevClose, 48);
VS_AT(TQuoteRecord, Volume, 56);
VS_AT(TQuoteRecord, Amount, 64);
VS_AT(TQuoteRecord, BidPrice, 72);
VS_AT(TQuoteRecord, BidVolume, 152);
VS_AT(TQuoteRecord, AskPrice, 192);
VS_AT(TQuoteRecord, AskVolume, 272);
VS_AT(TQuoteRecord, UpLimit, 312);
VS_AT(TQuoteRecord, DownLimit, 320);
VS_AT(TQuoteRecord, Reserved328, 328);
VS_AT(TQuoteRecord, FutBidPrice1, 376);
VS_AT(TQuoteRecord, FutAskPrice1, 384);
VS_AT(TQuoteRecord, FutBidVolume1, 392);
VS_AT(TQuoteRecord, FutAskVolume1, 400);
VS_AT(TQuoteRecord, Reserved408, 408);
VS_AT(TQuoteRecord, FuturesValue, 448);
VS_AT(TQuoteRecord, Lock, 456);
VS_AT(TQuoteRecord, Reserved460, 460);
VS_AT(TQuoteRecord, RiseSpeed, 520);
VS_AT(TQuoteRecord, Value25, 528);
VS_AT(TQuoteRecord, Value32, 536);
VS_AT(TQuoteRecord, Value33, 544);

VS_STATIC_ASSERT(sizeof(TNeeqQuoteRecord) == VS_NEEQ_RECORD_SIZE, "TNeeqQuoteRecord is 600 bytes");
VS_AT(TNeeqQuoteRecord, Market, 0);
VS_AT(TNeeqQuoteRecord, Code, 1);
VS_AT(TNeeqQuoteRecord, Last, 40);
VS_AT(TNeeqQuoteRecord, Open, 48);
VS_AT(TNeeqQuoteRecord, High, 56);
VS_AT(TNeeqQuoteRecord, Low, 64);
VS_AT(TNeeqQuoteRecord, PrevClose, 72);
VS_AT(TNeeqQuoteRecord, Volume, 80);
VS_AT(TNeeqQuoteRecord, Amount, 88);
VS_AT(TNeeqQuoteRecord, InvestorBidPrice, 96);
VS_AT(TNeeqQuoteRecord, InvestorBidVolume, 176);
VS_AT(TNeeqQuoteRecord, InvestorAskPrice, 216);
VS_AT(TNeeqQuoteRecord, InvestorAskVolume, 296);
VS_AT(TNeeqQuoteRecord, MakerBidPrice, 336);
VS_AT(TNeeqQuoteRecord, MakerBidVolume, 416);
VS_AT(TNeeqQuoteRecord, MakerAskPrice, 456);
VS_AT(TNeeqQuoteRecord, MakerAskVolume, 536);
VS_AT(TNeeqQuoteRecord, Lock, 576);
VS_AT(TNeeqQuoteRecord, Pad580, 580);
VS_AT(TNeeqQuoteRecord, UpLimit, 584);
VS_AT(TNeeqQuoteRecord, DownLimit, 592);

VS_STATIC_ASSERT(sizeof(THostQuote) == VS_HOST_QUOTE_SIZE, "THostQuote is 1392 bytes");
VS_AT(THostQuote, Code, 0);
VS_AT(THostQuote, Market, 256);
VS_AT(THostQuote, Code2, 258);
VS_AT(THostQuote, Name, 514);
VS_AT(THostQuote, Pad523, 523);
VS_AT(THostQuote, Reserved528, 528);
VS_AT(THostQuote, Reserved544, 544);
VS_AT(THostQuote, Last, 560);
VS_AT(THostQuote, Reserved576, 576);
VS_AT(THostQuote, PrevClose, 592);
VS_AT(THostQuote, Open, 608);
VS_AT(THostQuote, High, 624);
VS_AT(THostQuote, Low, 640);
VS_AT(THostQuote, Volume, 656);
VS_AT(THostQuote, Amount, 672);
VS_AT(THostQuote, BidPrice, 688);
VS_AT(THostQuote, BidPrice[1], 704);
VS_AT(THostQuote, BidPrice[4], 752);
VS_AT(THostQuote, AskPrice, 768);
VS_AT(THostQuote, AskPrice[4], 832);
VS_AT(THostQuote, BidVolume, 848);
VS_AT(THostQuote, BidVolume[4], 912);
VS_AT(THostQuote, AskVolume, 928);
VS_AT(THostQuote, AskVolume[4], 992);
VS_AT(THostQuote, UpLimit, 1008);
VS_AT(THostQuote, DownLimit, 1024);
VS_AT(THostQuote, Pad1034, 1034);
VS_AT(THostQuote, Reserved1036, 1036);
VS_AT(THostQuote, Reserved1040, 1040);
VS_AT(THostQuote, Pad1044, 1044);
VS_AT(THostQuote, Reserved1048, 1048);
VS_AT(THostQuote, Flag, 1058);
VS_AT(THostQuote, Pad1060, 1060);
VS_AT(THostQuote, Reserved1064, 1064);
VS_AT(THostQuote, ReservedText, 1072);
VS_AT(THostQuote, ThirdPrice, 1328);
VS_AT(THostQuote, Reserved1344, 1344);
VS_AT(THostQuote, Value32, VS_HOST_QUOTE_SHORT_SIZE);
VS_AT(THostQuote, Value33, 1376);
VS_AT(THostQuote, Pad1386, 1386);

VS_STATIC_ASSERT(sizeof(MinutePoint) == VS_MINUTE_POINT_SIZE, "MinutePoint is 28 bytes");
VS_AT(MinutePoint, Time, 0);
VS_AT(MinutePoint, Price, 4);
VS_AT(MinutePoint, Amount, 12);
VS_AT(MinutePoint, Volume, 20);

#undef VS_AT

#ifdef __cplusplus
}
#endif

#endif /* VELOSHELL_RECORDS_H */
