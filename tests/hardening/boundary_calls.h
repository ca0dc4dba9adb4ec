// A table of bad-input calls through the host's table: each row builds its parameters
// (texts, guarded records, guarded list variables), makes the call as the host does and
// checks the result, what reached the message receiver, that no byte outside a host
// buffer or inside a text changed, that every block put in a host list is sound, and
// that the stack is balanced.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.h"
#include "veloshell/vs_list.h"

namespace vs::hardening {

// What one row's call works with; everything it hands out lives until the row ends.
class CallParts {
public:
    ~CallParts();
    uintptr_t Text(const char *text); // null stays null
    uintptr_t Text(const std::string &text);
    uintptr_t Record(size_t size);     // zero-filled, guarded on both sides
    uintptr_t NoRecord() { return 0; }
    // A guarded list variable: holding a guarded host list, holding no list, or none at all.
    uintptr_t ListVar();
    uintptr_t EmptyListVar();
    uintptr_t NullListVar() { return 0; }
    // Failures of the checks, as readable texts; empty when all held.
    std::vector<std::string> Check();
    int32_t BlocksAppended();

private:
    struct HostList {
        GuardedRecord var{sizeof(VsList *)};
        GuardedRecord list{sizeof(VsList)};
        bool holdsList = true;
    };
    std::deque<std::string> texts_, copies_;
    std::deque<GuardedRecord> records_;
    std::deque<HostList> lists_;
};

enum ResultKind { kInt, kNoObject, kAnyObject, kNone };

struct BoundaryRow {
    std::string name;
    int slot;
    std::function<std::vector<uintptr_t>(CallParts &)> args;
    int32_t result;                // kInt rows
    size_t messages = 0;           // texts the message receiver gets
    std::string messagePrefix;     // the first text starts with it (when messages > 0)
    int32_t blocks = -1;           // blocks appended to the host list; -1 unchecked
    ResultKind kind = kInt;

    // Rows name the leading fields and leave the checks they do not make at their defaults.
    BoundaryRow(std::string name, int slot, std::function<std::vector<uintptr_t>(CallParts &)> args,
                int32_t result, size_t messages = 0, std::string messagePrefix = {}, int32_t blocks = -1,
                ResultKind kind = kInt)
        : name(std::move(name)), slot(slot), args(std::move(args)), result(result), messages(messages),
          messagePrefix(std::move(messagePrefix)), blocks(blocks), kind(kind) {}
};

class BoundaryTest : public HostTest {
protected:
    void RunRows(const std::vector<BoundaryRow> &rows);
    static std::string Repeat(char c, size_t n) { return std::string(n, c); }
    static std::string HighBytes();    // 0x80 .. 0xFF
    static std::string Text4K();        // a Shanghai entry of 4 KiB
    static std::string Code100();       // a code of 100 characters
};

} // namespace vs::hardening
