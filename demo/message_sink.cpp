/*
 * Builds a C-style object whose table leads the provider's call to ReceiveEntry and on to the
 * owning MessageSink, which stores the text under a mutex until Take collects it.
 */
#include "message_sink.h"

#include "veloshell/host_abi.h"

namespace velohost {

namespace {

// Entry 14 is called with the register convention as (object, text).
void VS_REGCALL ReceiveEntry(void *object, const char *text);

void *const kTable[VS_MSG_SINK_SLOT + 1] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void *>(&ReceiveEntry)};

} // namespace

// The object points back at this sink, so the sink must outlive its use by the provider.
MessageSink::MessageSink() : object_{kTable, this} {}

std::vector<std::string> MessageSink::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    // Swapping empties the store while the lock is held, so no text is lost or returned twice.
    out.swap(texts_);
    return out;
}

void MessageSink::ReceiveFromEntry(void *object, const char *text) {
    MessageSink *self = static_cast<Object *>(object)->owner;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->texts_.push_back(text ? text : "");
}

namespace {
void VS_REGCALL ReceiveEntry(void *object, const char *text) { MessageSink::ReceiveFromEntry(object, text); }
} // namespace

} // namespace velohost
