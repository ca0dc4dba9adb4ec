#include "sim_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace simtest {

std::string BinFolder() {
#if defined(_WIN32)
    return std::string(VS_BIN_DIR) + "/";
#else
    return std::string(VS_BIN_DIR) + "/";
#endif
}

static SimLibrary LoadSim() {
    SimLibrary lib;
#if defined(_WIN32)
    const std::string path = BinFolder() + "veloapi.dll";
    HMODULE module = LoadLibraryA(path.c_str());
    auto lookup = [module](const char *name) -> void * {
        return module ? reinterpret_cast<void *>(GetProcAddress(module, name)) : nullptr;
    };
#else
    const std::string path = BinFolder() + "libveloapi.so";
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto lookup = [module](const char *name) -> void * { return module ? dlsym(module, name) : nullptr; };
#endif
    if (!module) {
        lib.error = "cannot load " + path;
        return lib;
    }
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

const SimLibrary &Sim() {
    static const SimLibrary lib = LoadSim();
    return lib;
}

} // namespace simtest
