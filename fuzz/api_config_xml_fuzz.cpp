// The quote API's XML configuration from any settings the ini files can give: the
// document must stay well-formed XML, and every value read from the ini must come back
// unchanged when the attribute is read as XML.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "config/api_config_xml.h"

namespace {


// Decodes an attribute value; false on a raw '<' or a reference XML does not know.
bool Decode(const std::string &raw, std::string *out) {
    // Only the five names XML predefines are known, so a numeric reference such as &#10; is
    // refused like any unknown name.
    static const std::map<std::string, char> kEntities = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    out->clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '<') return false;
        if (raw[i] != '&') {
            *out += raw[i];
            continue;
        }
        // For a&amp;b the ampersand is at 1 and the semicolon at 5, so the name is the 3
        // characters from 2, "amp". Moving i to the semicolon lets the loop's own step continue at
        // b.
        const size_t semi = raw.find(';', i);
        if (semi == std::string::npos) return false;
        auto it = kEntities.find(raw.substr(i + 1, semi - i - 1));
        if (it == kEntities.end()) return false;
        *out += it->second;
        i = semi;
    }
    return true;
}

// One start tag or self-closing tag, kept in document order; closing tags leave no entry.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes; // decoded
};

// A small XML reader for what the document may hold: a declaration, elements with
// double-quoted attributes, white space between them. False when it is not well-formed.
bool ReadDocument(const std::string &doc, std::vector<Element> *elements) {
    // Names of the elements still open, innermost last; a closing tag must match the last one.
    std::vector<std::string> open;
    size_t i = 0;
    bool root = false;
    while (i < doc.size()) {
        const char c = doc[i];
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            ++i;
            continue;
        }
        if (c != '<') return false; // no text content in this document
        // The declaration counts only at offset 0, so even a blank before it fails the document.
        // Its content is skipped unread.
        if (doc.compare(i, 5, "<?xml") == 0) {
            if (i != 0) return false;
            const size_t end = doc.find("?>", i);
            if (end == std::string::npos) return false;
            i = end + 2;
            continue;
        }
        const bool closing = i + 1 < doc.size() && doc[i + 1] == '/';
        size_t p = i + (closing ? 2 : 1);
        const size_t nameStart = p;
        while (p < doc.size() && (isalnum(static_cast<unsigned char>(doc[p])) || doc[p] == '_')) ++p;
        // An empty name also turns away comments and doctype tags, since '!' is not a name
        // character.
        if (p == nameStart) return false;
        Element e;
        e.name = doc.substr(nameStart, p - nameStart);
        bool empty = false;
        for (;;) {
            while (p < doc.size() && doc[p] == ' ') ++p;
            if (p >= doc.size()) return false;
            if (doc[p] == '>') {
                ++p;
                break;
            }
            if (doc.compare(p, 2, "/>") == 0 && !closing) {
                empty = true;
                p += 2;
                break;
            }
            // A closing tag may hold nothing but spaces before its '>', so attributes and a
            // trailing slash end here.
            if (closing) return false;
            const size_t an = p;
            while (p < doc.size() && isalnum(static_cast<unsigned char>(doc[p]))) ++p;
            if (p == an || doc.compare(p, 2, "=\"") != 0) return false;
            const std::string name = doc.substr(an, p - an);
            const size_t vs = p + 2;
            // The value ends at the first double quote, so a quote inside a setting survives only
            // if it was written as a reference.
            const size_t ve = doc.find('"', vs);
            if (ve == std::string::npos) return false;
            std::string value;
            if (!Decode(doc.substr(vs, ve - vs), &value)) return false;
            for (const auto &a : e.attributes)
                if (a.first == name) return false; // an attribute twice
            e.attributes.emplace_back(name, value);
            p = ve + 1;
            // Refuses attributes run together, as in a="1"b="2". A slash without '>' after it
            // passes here and fails on the next turn as an empty attribute name.
            if (p < doc.size() && doc[p] != ' ' && doc[p] != '>' && doc[p] != '/') return false;
        }
        if (closing) {
            if (open.empty() || open.back() != e.name) return false;
            open.pop_back();
        } else {
            // With nothing open, this element is a root, and a document may have just one.
            if (open.empty()) {
                if (root) return false; // a second root
                root = true;
            }
            // A self-closing element is complete already; pushing it would leave it open at the
            // end.
            if (!empty) open.push_back(e.name);
            elements->push_back(e);
        }
        i = p;
    }
    // An empty document fails too, because no root was seen.
    return root && open.empty();
}

// The fallback starts with a control byte. The caller compares only texts free of those, so an
// absent attribute cannot pass for a real value.
std::string Attribute(const Element &e, const std::string &name) {
    for (const auto &a : e.attributes)
        if (a.first == name) return a.second;
    return "\x01missing";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    vs::ApiXmlSettings s;
    s.apiLogLevel = in.ConsumeIntegral<int32_t>();
    s.useUHQ = in.ConsumeBool();
    s.hgtGetHqFromHK = in.ConsumeBool();
    s.marketFilter = in.ConsumeIntegralInRange<int32_t>(-1, 2);
    s.marketList = in.ConsumeRandomLengthString(16);
    s.user = in.ConsumeRandomLengthString(64);
    s.password = in.ConsumeRandomLengthString(64);
    for (vs::ServerGroup *g : {&s.stock, &s.futures}) {
        g->configured = in.ConsumeBool();
        g->mainAddress = in.ConsumeRandomLengthString(64);
        g->mainPort = in.ConsumeIntegral<int32_t>();
        const int further = in.ConsumeIntegralInRange<int>(0, 10);
        for (int i = 0; i < further; ++i)
            g->further.push_back({in.ConsumeRandomLengthString(32), in.ConsumeRandomLengthString(8)});
    }

    const std::string doc = vs::BuildApiConfigXml(s);
    const std::string closing = "</supportmkt>\r\n";
    // Checked before the control byte filter below, so the ending must hold for every input.
    REQUIRE(doc.size() >= closing.size() && doc.compare(doc.size() - closing.size(), closing.size(), closing) == 0);

    // Texts with control bytes are not XML characters whatever the escaping; the
    // structure is checked only for texts XML can carry.
    auto xmlText = [](const std::string &t) {
        // The unsigned type keeps bytes from 0x80 up from looking negative and being taken for
        // control bytes.
        for (unsigned char c : t)
            if (c < 0x20) return false;
        return true;
    };
    bool carried = xmlText(s.user) && xmlText(s.password);
    for (const vs::ServerGroup *g : {&s.stock, &s.futures}) {
        carried = carried && xmlText(g->mainAddress);
        for (const auto &f : g->further) carried = carried && xmlText(f.address) && xmlText(f.port);
    }
    if (!carried) return 0;

    std::vector<Element> elements;
    REQUIRE(ReadDocument(doc, &elements));
    // Elements are recorded at their start tag, so the first one is the root.
    REQUIRE(!elements.empty() && elements[0].name == "supportmkt");
    size_t connections = 0, servers = 0;
    const vs::ServerGroup *group = nullptr;
    size_t furtherSeen = 0;
    for (const Element &e : elements) {
        if (e.name == "connection") {
            // Stock connections come first, five of them, then two for futures. With both
            // configured, counts 0 to 4 are compared with stock and 5 to 6 with futures; with
            // futures alone, futures applies from 0.
            group = connections < 5 && s.stock.configured ? &s.stock : &s.futures;
            ++connections;
            furtherSeen = 0;
            REQUIRE(Attribute(e, "user") == s.user);
            REQUIRE(Attribute(e, "password") == s.password);
        } else if (e.name == "svraddr") {
            REQUIRE(group != nullptr);
            // Position within the current connection: the first address is the main server, and
            // the third, at count 2, is compared with further[1]. The bound is checked before
            // indexing.
            if (furtherSeen == 0) {
                REQUIRE(Attribute(e, "svrip") == group->mainAddress);
                REQUIRE(Attribute(e, "svrport") == std::to_string(group->mainPort));
            } else {
                REQUIRE(furtherSeen <= group->further.size());
                REQUIRE(Attribute(e, "svrip") == group->further[furtherSeen - 1].address);
                REQUIRE(Attribute(e, "svrport") == group->further[furtherSeen - 1].port);
            }
            ++furtherSeen;
            ++servers;
        }
    }
    // Gives 7, 5, 2 or 0 connections; with neither group configured the document still needs its
    // root.
    REQUIRE(connections == (s.stock.configured ? 5u : 0u) + (s.futures.configured ? 2u : 0u));
    return 0;
}
