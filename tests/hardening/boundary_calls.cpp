/*
 * Runs tables of host calls with bad input and checks what each call left behind. RunRows gives a
 * row its own CallParts, which builds the parameters as raw addresses, then makes the call and
 * compares result, messages, appended blocks and log growth with the row. CallParts keeps both the
 * memory and the expected contents, so Check can afterwards find changed texts, writes outside a
 * record and damaged lists.
 */
#include "boundary_calls.h"

#include <cstring>

#include "host_call.h"

namespace vs::hardening {

namespace {
// One static table serves all the lists, so Check can detect a replaced table by comparing
// addresses.
const VsListOps *HostListOps() {
    static const VsListOps ops = {vs_list_add_op, vs_list_delete_op};
    return &ops;
}
} // namespace

// Frees the blocks and the item array but not the list itself, whose memory belongs to its guarded
// record. For a variable without a list the zeroed record gives a count of 0, so the loop does
// nothing.
CallParts::~CallParts() {
    for (HostList &l : lists_) {
        VsList *list = static_cast<VsList *>(l.list.Record());
        for (int32_t i = 0; i < list->count; ++i) vs_shared_free(list->items[i]);
        vs_shared_free(list->items);
    }
}

uintptr_t CallParts::Text(const char *text) { return text ? Text(std::string(text)) : 0; }

uintptr_t CallParts::Text(const std::string &text) {
    // A deque does not move its elements when it grows at the end, so addresses handed out earlier
    // stay valid. The second copy is what Check compares against.
    texts_.push_back(text);
    copies_.push_back(text);
    return reinterpret_cast<uintptr_t>(texts_.back().c_str());
}

uintptr_t CallParts::Record(size_t size) {
    records_.emplace_back(size);
    std::memset(records_.back().Record(), 0, size);
    return reinterpret_cast<uintptr_t>(records_.back().Record());
}

uintptr_t CallParts::ListVar() {
    lists_.emplace_back();
    HostList &l = lists_.back();
    VsList *list = static_cast<VsList *>(l.list.Record());
    std::memset(list, 0, sizeof *list);
    list->ops = HostListOps();
    *static_cast<VsList **>(l.var.Record()) = list;
    return reinterpret_cast<uintptr_t>(l.var.Record());
}

// The variable holds null, but the unused list record is still zeroed because the destructor and
// Check read it.
uintptr_t CallParts::EmptyListVar() {
    lists_.emplace_back();
    HostList &l = lists_.back();
    l.holdsList = false;
    std::memset(l.list.Record(), 0, sizeof(VsList));
    *static_cast<VsList **>(l.var.Record()) = nullptr;
    return reinterpret_cast<uintptr_t>(l.var.Record());
}

int32_t CallParts::BlocksAppended() {
    int32_t n = 0;
    for (HostList &l : lists_)
        if (l.holdsList) n += static_cast<VsList *>(l.list.Record())->count;
    return n;
}

// Collects the failures instead of stopping at the first, so one run shows all the damage a call
// did.
std::vector<std::string> CallParts::Check() {
    std::vector<std::string> failures;
    for (size_t i = 0; i < texts_.size(); ++i)
        if (texts_[i] != copies_[i]) failures.push_back("a text parameter was changed");
    for (const GuardedRecord &r : records_)
        if (!r.Intact()) failures.push_back("a record was written outside its bytes");
    for (HostList &l : lists_) {
        if (!l.var.Intact() || !l.list.Intact()) failures.push_back("a list variable or list written outside");
        VsList *held = *static_cast<VsList **>(l.var.Record());
        VsList *list = static_cast<VsList *>(l.list.Record());
        // A variable that started empty must still be null; the checks below concern a list the
        // call was never given.
        if (!l.holdsList) {
            if (held != nullptr) failures.push_back("a variable holding no list was given one");
            continue;
        }
        if (held != list) failures.push_back("the list variable was changed");
        if (list->ops != HostListOps()) failures.push_back("the list's operations were changed");
        if (list->count < 0 || list->count > list->capacity) failures.push_back("the list's count is out of range");
        for (int32_t i = 0; i < list->count; ++i)
            if (!list->items[i]) failures.push_back("a null block in the host list");
    }
    return failures;
}

std::string BoundaryTest::HighBytes() {
    std::string s;
    // The counter is an int because a char could not count up to 0xFF everywhere; the result has
    // 128 bytes.
    for (int c = 0x80; c <= 0xFF; ++c) s += static_cast<char>(c);
    return s;
}

// Two characters of prefix and 4094 digits make 4096.
std::string BoundaryTest::Text4K() { return "1," + std::string(4094, '6'); }

std::string BoundaryTest::Code100() { return std::string(100, '6'); }

namespace {
size_t LineCount(const std::string &bytes) {
    size_t n = 0;
    // Counts line ends, so a last line without its newline is not included.
    for (char c : bytes) n += c == '\n';
    return n;
}
// The operations whose work writes no log line of its own: a bad input gives at most one
// (a failure's line). The subscriptions and the batch queries log their requests;
// SetL2Account's login reports come from the quote API's thread.
bool QuietOperation(int slot) {
    for (int loud : {0, 5, 14, 15, 16, 21, 22, 24})
        if (slot == loud) return false;
    return true;
}
} // namespace

// The log is measured before the call, and the checks run while the row's parts are still alive.
// They stay alive through the final Drain too, so messages handled there can still refer to them.
void BoundaryTest::RunRows(const std::vector<BoundaryRow> &rows) {
    for (const BoundaryRow &row : rows) {
        SCOPED_TRACE(row.name);
        sink_.Clear();
        const size_t linesBefore = LineCount(ReadFile(LogPath()));
        CallParts parts;
        std::vector<uintptr_t> args = row.args(parts);
        // Starts at -1 so that the balance check fails if the call helper never sets it.
        int32_t imbalance = -1;
        const uintptr_t result = testkit::CallSlot(provider_, row.slot, args, &imbalance);
        EXPECT_EQ(imbalance, 0) << "stack left unbalanced";
        switch (row.kind) {
        // Narrowed to 32 bits because the upper half of a 64-bit return register means nothing for
        // an int32_t: 0xFFFFFFFF has to compare equal to -1.
        case kInt: EXPECT_EQ(static_cast<int32_t>(result), row.result); break;
        case kNoObject: EXPECT_EQ(result, 0u); break;
        case kAnyObject: EXPECT_NE(result, 0u); break;
        case kNone: break;
        }
        const std::vector<std::string> texts = sink_.Texts();
        EXPECT_EQ(texts.size(), row.messages) << (texts.empty() ? std::string() : "first: " + texts[0]);
        if (row.messages > 0 && !texts.empty()) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix; an empty prefix accepts any text.
            EXPECT_EQ(texts[0].rfind(row.messagePrefix, 0), 0u) << texts[0];
        }
        if (row.blocks >= 0) {
            EXPECT_EQ(parts.BlocksAppended(), row.blocks);
        }
        for (const std::string &failure : parts.Check()) ADD_FAILURE() << failure;
        if (QuietOperation(row.slot)) {
            const std::string log = ReadFile(LogPath());
            // The counts are unsigned, so a log that lost lines would wrap to a huge difference
            // and fail as well. At most the last 400 bytes are printed.
            EXPECT_LE(LineCount(log) - linesBefore, 1u) << "log lines, the last: " << log.substr(log.size() > 400 ? log.size() - 400 : 0);
        }
        // Whatever the call posted is handled, as the host's loop would.
        Drain();
    }
}

} // namespace vs::hardening
