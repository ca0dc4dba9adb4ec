/*
 * Loads the veloapi library from the test's own folder and fills a table of function pointers that
 * the tests call through. Failures don't stop the load but gather in the error text, which the
 * fixture's SetUp requires to be empty.
 */
#include "sim_library.h"

#include "harness/executable_folder.h"
#include "harness/loaded_library.h"

namespace simtest {

std::string BinFolder() { return harness::ExecutableFolder(); }

static SimLibrary LoadSim() {
    SimLibrary lib;
    const std::string path = BinFolder() + harness::LibraryFileName("veloapi");
    const harness::LoadedLibrary module = harness::LoadedLibrary::Open(path);
    auto lookup = [&module](const char *name) { return module.Symbol(name); };
    if (!module) {
        lib.error = module.Error();
        return lib;
    }
    // Casts the symbol to the type of the pointer it fills. A missing name is appended to the
    // error, so one run reports all of them.
    auto one = [&](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lookup(name));
        if (!fn) lib.error += std::string(" missing ") + name;
    };
    one(lib.InitApi, "InitApi");
    one(lib.GetSupportMarketInfo, "GetSupportMarketInfo");
    one(lib.GetStockInfo, "GetStockInfo");
    one(lib.SubStock, "SubStock");
    one(lib.UnInitApi, "UnInitApi");
    one(lib.SubStockEx, "SubStockEx");
    one(lib.CreatRealTimeEX, "CreatRealTimeEX");
    one(lib.GetRealTimeEx, "GetRealTimeEx");
    one(lib.SetApiParam, "SetApiParam");
    one(lib.GetTotalSendbytes, "GetTotalSendbytes");
    one(lib.ClearTotalSendbytes, "ClearTotalSendbytes");
    one(lib.GetTotalRecebytes, "GetTotalRecebytes");
    one(lib.ClearTotalRecebytes, "ClearTotalRecebytes");
    if (!lib.control.Load(lookup)) lib.error += " missing control functions";
    return lib;
}

// The local static makes the first call do the loading, and later calls get the same table.
const SimLibrary &Sim() {
    static const SimLibrary lib = LoadSim();
    return lib;
}

} // namespace simtest
