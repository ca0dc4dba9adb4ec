/*
 * Creates the process-wide state on first use and hands out the session as a shared_ptr copied
 * under the mutex.
 */
#include "library.h"

namespace vasim {

Library &Lib() {
    static Library *library = new Library();
    return *library;
}

std::shared_ptr<Session> CurrentSession() {
    Library &lib = Lib();
    std::lock_guard<std::mutex> lock(lib.mutex);
    return lib.session;
}

} // namespace vasim
