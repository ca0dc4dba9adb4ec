// The host's settings operations: status windows, data level, message receiver and the
// Level-2 account.
#include <cstring>

#include "query/query_service.h"

namespace vs {

void QueryService::RegisterStatusWindow(uint32_t handle) { statusWindows_.Register(handle); }

void QueryService::UnregisterStatusWindow(uint32_t handle) { statusWindows_.Unregister(handle); }

void QueryService::SetLevel(int32_t kind) {
    if (kind == 1) {
        settings_.SHLevel = 0;
        settings_.SZLevel = 0;
    } else if (kind == 2) {
        settings_.SHLevel = 1;
        settings_.SZLevel = 1;
    }
}

void QueryService::SetMsgSink(void *sink) { messages_.SetSink(sink); }

int32_t QueryService::SetL2Account(const char *user, const char *password) {
    if (settings_.UseUHQ) return -1;
    try {
        FL2User = user ? user : "";
        FL2Password = password ? password : "";
        // Two zero-terminated fields of 48 bytes; longer texts are cut to 47 bytes.
        unsigned char block[veloapi::kAccountBlockSize] = {};
        std::memcpy(block, FL2User.data(), FL2User.size() < 47 ? FL2User.size() : 47);
        std::memcpy(block + veloapi::kAccountFieldSize, FL2Password.data(),
                    FL2Password.size() < 47 ? FL2Password.size() : 47);
        if (api_.SetApiParam) api_.SetApiParam(0, block);
        // The password does not outlive the call in this block.
        volatile unsigned char *wipe = block;
        for (size_t i = 0; i < sizeof(block); ++i) wipe[i] = 0;
        switches_.ApiParamSet = true;
        initThread_.Wake();
        return 0;
    } catch (...) {
        return -1;
    }
}

} // namespace vs
