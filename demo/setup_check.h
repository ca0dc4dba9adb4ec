// Plain-words explanations of a bad setup: what the demo host's folder holds, what the
// provider read from data_svr.ini, the servers the generated XML names, the quote API's
// own log, and why a code could not be subscribed. None of it changes a file.
#pragma once

#include <string>
#include <vector>

namespace velohost {

// Exit statuses of velohost.
enum ExitStatus {
    kExitOk = 0,
    kExitNoModule = 1,     // the module or the quote API library cannot be loaded or used
    kExitUsage = 2,
    kExitNotConnected = 3, // no market connected within the wait
    kExitNotSubscribed = 4, // a subscription answered -1
    kExitBadFolder = 5     // the folder lacks what the provider needs (the log folder)
};

bool FileExists(const std::string &path);
bool IsFolder(const std::string &path);

// The quote API library's file name on this platform (veloapi.dll, libveloapi.so).
const char *QuoteApiFileName();

// A value of an ini file as a Windows host would read it (sections and keys without
// regard to case); found is false when the key is missing.
std::string IniValue(const std::string &path, const std::string &section, const std::string &key, bool *found);

class SetupCheck {
public:
    explicit SetupCheck(const std::string &folder) : folder_(folder) {}

    // Why no market connected: the servers read, the servers in the XML, the logs.
    std::string ExplainNoConnection() const;
    // Why a code could not be subscribed, with the provider's message-log texts for it.
    std::string ExplainCode(char market, const std::string &code, bool level2,
                            const std::vector<std::string> &messages) const;
    // The last lines of the quote API stand-in's own log, or a line saying there is none.
    std::string QuoteApiLogTail(size_t lines) const;
    // The provider's log file of today when it exists, otherwise "".
    std::string ProviderLog() const;

private:
    std::string ServerLines(const std::string &section) const;
    std::string XmlServers() const;
    std::string folder_;
};

// The API market type the provider asks for a host market code (0: none).
int ApiMarketTypeOf(char market, bool level2);

} // namespace velohost
