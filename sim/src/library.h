// The process-wide state of the library: the running session (if any) and the Level-2
// account handed over by SetApiParam. Never destroyed, so no thread meets a destroyed
// object at process exit.
#pragma once

#include <memory>
#include <mutex>

#include "session.h"

namespace vasim {

struct Library {
    std::mutex lifecycle; // serialises InitApi and UnInitApi
    std::mutex mutex;     // guards the members below
    std::shared_ptr<Session> session;
    bool hasAccount = false;
    Account account;
};

Library &Lib();
std::shared_ptr<Session> CurrentSession();

} // namespace vasim
