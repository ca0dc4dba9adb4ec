/*
 * Ties the service to the provider's parts by reference and bundles some of them into the context
 * that the real-time queries hand to their fetches.
 */
#include "query/query_service.h"

namespace vs {

QueryService::QueryService(QuoteStore &store, MarketIndex &market, const QuoteApiFunctions &api,
                           ProviderSettings &settings, const std::string &logFile, MessageLog &messages,
                           StatusWindowList &statusWindows, ModuleSwitches &switches, InitThread &initThread)
    : store_(store), market_(market), api_(api), settings_(settings), FLogFile(logFile), messages_(messages),
      statusWindows_(statusWindows), switches_(switches), initThread_(initThread) {}

// The context carries pointers and a callback that captures this, so it must not outlive the
// service; the real-time queries build a new one for each fetch.
SnapshotContext QueryService::QueryContext() const {
    SnapshotContext ctx;
    ctx.api = &api_;
    ctx.market = &market_;
    ctx.logFile = &FLogFile;
    ctx.showMsg = [this](const std::string &text) { ShowMsg(text); };
    return ctx;
}

// The reserved slot takes its six values and does nothing.
int32_t QueryService::ReservedQuery(int32_t, int32_t, const char *, int32_t, int32_t, int32_t) { return 0; }

} // namespace vs
