/*
 * Host market codes: the one character that names a market in every code list, code key
 * and record ("1,600000|", "1|600000", THostQuote offset 256). Case matters: 'I' and 'J'
 * are upper case, 'a' to 'd' lower case.
 */
#ifndef VELOSHELL_HOST_MARKETS_H
#define VELOSHELL_HOST_MARKETS_H

enum {
    VS_MARKET_SHANGHAI = '1',          /* Shanghai stock exchange (and its stock options) */
    VS_MARKET_SHENZHEN = '2',          /* Shenzhen stock exchange (and its stock options) */
    VS_MARKET_NEEQ = '9',              /* NEEQ, including market making */
    VS_MARKET_CFFEX = '5',             /* China Financial Futures Exchange (and its options) */
    VS_MARKET_ZHENGZHOU = 'a',         /* Zhengzhou Commodity Exchange (and its options) */
    VS_MARKET_DALIAN = 'b',            /* Dalian Commodity Exchange (and its options) */
    VS_MARKET_SHANGHAI_FUTURES = 'c',  /* Shanghai Futures Exchange (and its options) */
    VS_MARKET_SHANGHAI_ENERGY = 'd',   /* Shanghai International Energy Exchange */
    VS_MARKET_SH_HK_CONNECT = 'I',     /* Shanghai-Hong Kong Stock Connect */
    VS_MARKET_SZ_HK_CONNECT = 'J'      /* Shenzhen-Hong Kong Stock Connect */
};

#endif /* VELOSHELL_HOST_MARKETS_H */
