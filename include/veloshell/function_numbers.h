/*
 * Function numbers: the host's names for kinds of data, passed to subscibe (iFunc) and
 * to subscribeex and GetPriceFromServerBatchEX (the pFunc / functions lists, in decimal).
 * docs/host-guide.md says what each selects for each operation.
 */
#ifndef VELOSHELL_FUNCTION_NUMBERS_H
#define VELOSHELL_FUNCTION_NUMBERS_H

enum {
    /* Real-time quotes. The two numbers behave the same; Level-1 or Level-2 is chosen by
     * SetLevel (and USEL2 in data_svr.ini), not by the number. */
    VS_FUNC_REAL_TIME_L1 = 600001,
    VS_FUNC_REAL_TIME_L2 = 600016,
    /* Time-sharing (minute) line: loads the day's minutes into the store (subscibe only). */
    VS_FUNC_TIME_SHARING = 600002,
    /* High-frequency data: accepted and logged, nothing is subscribed. */
    VS_FUNC_HIGH_FREQUENCY = 600005,
    /* Rise/fall speed: the code list starts with the speed window in seconds ("300|1,x|"). */
    VS_FUNC_RISE_FALL_SPEED = 600019,
    /* Through subscribeex and GetPriceFromServerBatchEX: the option market of markets
     * 1, 2, 5, a, b and c. */
    VS_FUNC_OPTIONS = 500000,
    /* Through subscribeex: NEEQ market making, into the NEEQ store (market 9). */
    VS_FUNC_NEEQ_MARKET_MAKING = 700000
};

#endif /* VELOSHELL_FUNCTION_NUMBERS_H */
