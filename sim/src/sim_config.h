// The XML configuration that the provider writes and InitApi reads: connection elements
// with their account and the market types they serve.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vasim {

struct ConnectionConfig {
    std::string user;
    std::string password;
    std::vector<int32_t> marketTypes; // in document order
};

struct ApiConfig {
    std::vector<ConnectionConfig> connections;
};

// False with a reason when the text is not a configuration document.
bool ParseApiConfig(const std::string &text, ApiConfig *out, std::string *error);
bool ReadApiConfig(const std::string &path, ApiConfig *out, std::string *error);

} // namespace vasim
