// The host's message receiver (SetMsgSink): an object whose table entry 14 the provider
// calls with each message-log text, on whichever thread reported it. The demo keeps the
// texts to explain a failed request in plain words.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace velohost {

class MessageSink {
public:
    MessageSink();
    // The object to hand to SetMsgSink.
    void *HostObject() { return &object_; }
    // The texts received since the last call (GBK), oldest first.
    std::vector<std::string> Take();
    // Called by the table entry.
    static void ReceiveFromEntry(void *object, const char *text);

private:
    struct Object {
        void *const *table; // offset 0: the table of operations; entry 14 receives a text
        MessageSink *owner;
    };
    Object object_;
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

} // namespace velohost
