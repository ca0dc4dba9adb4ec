/*
 * Loads the quote library through the platform environment and fills the caller's function table.
 * One index walks both kFunctionNames and the slot array, so the two must keep the same order.
 */
#include "api/quote_api_loader.h"

#include "platform/platform.h"

namespace vs {

const char kAbortText[] = "Operation aborted";

// A missing InitApi leaves its entry null, yet the walk can still end with Complete, so the entry
// itself tells whether InitApi was found.
LoadOutcome LoadQuoteApi(const std::string &folder, QuoteApiFunctions &out) {
    // Clears entries of an earlier load, so an early return leaves the unresolved ones null.
    out = QuoteApiFunctions{};
    Env &e = env();
    uint32_t error = 0;
    // The two parts are joined as they are, so folder must end with its separator.
    void *library = e.LoadLibraryPath(folder + QuoteApiLibraryName(), &error);
    if (!library) e.ShowMessageDialog("加载veloapi.dll失败，错误号" + std::to_string(error));

    // The slots of QuoteApiFunctions, in the order of kFunctionNames.
    void **slots[veloapi::kFunctionCount] = {
        reinterpret_cast<void **>(&out.InitApi),           reinterpret_cast<void **>(&out.GetSupportMarketInfo),
        reinterpret_cast<void **>(&out.GetStockInfo),      reinterpret_cast<void **>(&out.SubStock),
        reinterpret_cast<void **>(&out.UnInitApi),         reinterpret_cast<void **>(&out.SubStockEx),
        reinterpret_cast<void **>(&out.CreatRealTimeEX),   reinterpret_cast<void **>(&out.GetRealTimeEx),
        reinterpret_cast<void **>(&out.SetApiParam),       reinterpret_cast<void **>(&out.GetTotalSendbytes),
        reinterpret_cast<void **>(&out.ClearTotalSendbytes), reinterpret_cast<void **>(&out.GetTotalRecebytes),
        reinterpret_cast<void **>(&out.ClearTotalRecebytes)};
    for (int i = 0; i < veloapi::kFunctionCount; ++i) {
        void *symbol = e.FindSymbol(library, veloapi::kFunctionNames[i]);
        if (!symbol) {
            if (i == 0) {
                e.ShowMessageDialog(std::string("加载InitApi接口失败") + kAbortText);
                continue;
            }
            return LoadOutcome::MissingFunction;
        }
        *slots[i] = symbol;
    }
    return LoadOutcome::Complete;
}

} // namespace vs
