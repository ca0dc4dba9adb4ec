/*
 * Reads a small subset of XML in one forward pass, without building a tree. ParseApiConfig jumps
 * from one '<' to the next, lets ReadTag split each tag and tracks the nesting with four flags;
 * text between tags is ignored. Connections and their market types gather in a local ApiConfig,
 * which reaches the caller only when the whole document was accepted. The first error ends the
 * pass with a reason. ReadApiConfig loads a file and puts its path before that reason.
 */
#include "sim_config.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace vasim {
namespace {

// One start tag: its name and attributes; selfClosing for "<x .../>".
struct Tag {
    std::string name;
    std::map<std::string, std::string> attributes;
    // Set for an end tag, which starts with "</".
    bool closing = false;
    bool selfClosing = false;
};

// Replaces the five named entities in one pass and never rescans its own output, so "&amp;lt;"
// becomes "&lt;" and not "<". Any other '&' is copied as it stands.
std::string Unescape(const std::string &value) {
    static const std::pair<const char *, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < value.size();) {
        bool replaced = false;
        if (value[i] == '&') {
            for (const auto &entity : kEntities) {
                if (value.compare(i, std::char_traits<char>::length(entity.first), entity.first) == 0) {
                    out += entity.second;
                    i += std::char_traits<char>::length(entity.first);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += value[i++];
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the tag that starts at text[pos] == '<'; pos ends after its '>'.
bool ReadTag(const std::string &text, size_t &pos, Tag *tag, std::string *error) {
    // The first '>' ends the tag, even between quotes, so a value has to spell it as an entity.
    size_t end = text.find('>', pos);
    if (end == std::string::npos) {
        *error = "unterminated element at offset " + std::to_string(pos);
        return false;
    }
    std::string body = text.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    size_t i = 0;
    if (!body.empty() && body[0] == '/') {
        tag->closing = true;
        i = 1;
    }
    // The slash is cut off so that it is not read as part of the name or as an attribute. For
    // "</>" this leaves nothing, and the empty name is refused at the end.
    if (!body.empty() && body.back() == '/') {
        tag->selfClosing = true;
        body.pop_back();
    }
    while (i < body.size() && !IsBlank(body[i])) tag->name += body[i++];
    while (i < body.size()) {
        while (i < body.size() && IsBlank(body[i])) ++i;
        if (i >= body.size()) break;
        std::string name;
        while (i < body.size() && body[i] != '=' && !IsBlank(body[i])) name += body[i++];
        while (i < body.size() && IsBlank(body[i])) ++i;
        if (i >= body.size() || body[i] != '=') {
            *error = "attribute " + name + " of <" + tag->name + "> has no value";
            return false;
        }
        ++i;
        while (i < body.size() && IsBlank(body[i])) ++i;
        if (i >= body.size() || (body[i] != '"' && body[i] != '\'')) {
            *error = "attribute " + name + " of <" + tag->name + "> is not quoted";
            return false;
        }
        char quote = body[i++];
        // Only the quote that opened the value closes it, so the other kind may stand inside.
        size_t close = body.find(quote, i);
        if (close == std::string::npos) {
            *error = "attribute " + name + " of <" + tag->name + "> has no closing quote";
            return false;
        }
        // Entities are replaced after the closing quote was found, so an escaped quote cannot end
        // the value. A repeated attribute keeps its last value.
        tag->attributes[name] = Unescape(body.substr(i, close - i));
        i = close + 1;
    }
    if (tag->name.empty()) {
        *error = "element without a name";
        return false;
    }
    return true;
}

// Base 0 lets the prefix choose the notation: "0x101" and "257" both give 257, while "0101" is
// octal and gives 65. The number must run to the end of the text and lie in 1 to 0x7FFFFFFF;
// otherwise *out stays untouched.
bool ParseMarketType(const std::string &text, int32_t *out) {
    if (text.empty()) return false;
    // strtol reports overflow through errno but never clears it. Where long has 32 bits, an
    // overflow yields 0x7FFFFFFF, which the range test alone would accept.
    errno = 0;
    char *end = nullptr;
    long value = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value <= 0 || value > 0x7FFFFFFF) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

} // namespace

bool ParseApiConfig(const std::string &text, ApiConfig *out, std::string *error) {
    ApiConfig config;
    bool inRoot = false, rootClosed = false, inConnection = false, inMarkets = false;
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos) {
        if (text.compare(pos, 2, "<?") == 0) { // declaration
            size_t end = text.find("?>", pos);
            if (end == std::string::npos) {
                *error = "unterminated declaration";
                return false;
            }
            pos = end + 2;
            continue;
        }
        // Comments are skipped before ReadTag sees them, because a '>' or a whole tag inside one
        // would otherwise be parsed.
        if (text.compare(pos, 4, "<!--") == 0) {
            size_t end = text.find("-->", pos);
            if (end == std::string::npos) {
                *error = "unterminated comment";
                return false;
            }
            pos = end + 3;
            continue;
        }
        Tag tag;
        if (!ReadTag(text, pos, &tag, error)) return false;
        // Declarations and comments were handled above, so they may still follow the root; a
        // further tag may not.
        if (rootClosed) {
            *error = "content after </supportmkt>";
            return false;
        }
        if (tag.name == "supportmkt") {
            if (tag.closing) {
                // inMarkets needs no test here: it is set only inside a connection, and a
                // connection cannot close while it is set.
                if (!inRoot || inConnection) {
                    *error = "misplaced </supportmkt>";
                    return false;
                }
                rootClosed = true;
            } else {
                if (inRoot) {
                    *error = "nested <supportmkt>";
                    return false;
                }
                inRoot = true;
            }
            continue;
        }
        if (!inRoot) {
            *error = "<" + tag.name + "> outside <supportmkt>";
            return false;
        }
        if (tag.name == "connection") {
            if (tag.closing) {
                if (!inConnection || inMarkets) {
                    *error = "misplaced </connection>";
                    return false;
                }
                inConnection = false;
            } else {
                if (inConnection) {
                    *error = "nested <connection>";
                    return false;
                }
                ConnectionConfig connection;
                // operator[] yields an empty string for a missing attribute, so a connection
                // without an account is accepted.
                connection.user = tag.attributes["user"];
                connection.password = tag.attributes["password"];
                config.connections.push_back(connection);
                // A self-closing connection is stored with no market types and opens nothing that
                // would need an end tag.
                inConnection = !tag.selfClosing;
            }
        } else if (tag.name == "markets") {
            if (!inConnection) {
                *error = "<markets> outside <connection>";
                return false;
            }
            // Equal flags are the two legal cases: a start tag while outside, or an end tag while
            // inside. A self-closing tag leaves inMarkets false.
            if (tag.closing == inMarkets) inMarkets = !tag.closing && !tag.selfClosing;
            else {
                *error = "misplaced <markets>";
                return false;
            }
        } else if (tag.name == "market") {
            // inMarkets implies an open connection, so back() below has an element. End tags are
            // refused as well, so each market is written as a single tag.
            if (!inMarkets || tag.closing) {
                *error = "<market> outside <markets>";
                return false;
            }
            int32_t type = 0;
            auto found = tag.attributes.find("mkttype");
            if (found == tag.attributes.end() || !ParseMarketType(found->second, &type)) {
                *error = "<market> without a valid mkttype";
                return false;
            }
            // Order and duplicates are kept, and a type is not checked against the known markets
            // here.
            config.connections.back().marketTypes.push_back(type);
        }
        // servers, svraddr and anything else: accepted and not needed.
    }
    if (!inRoot) {
        *error = "no <supportmkt> element";
        return false;
    }
    // Also catches a connection left open at the end of the text, since the root's end tag is
    // refused until it closes.
    if (!rootClosed) {
        *error = "no </supportmkt>";
        return false;
    }
    *out = config;
    return true;
}

bool ReadApiConfig(const std::string &path, ApiConfig *out, std::string *error) {
    // Binary mode hands the bytes over unchanged; IsBlank accepts the '\r' of Windows line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!ParseApiConfig(text.str(), out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

} // namespace vasim
