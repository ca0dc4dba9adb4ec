// The message of the failure being handled: called inside a catch block.
#pragma once

#include <string>

namespace vs {

// The what() text of a std::exception, empty for anything else.
std::string CurrentFailureText();

} // namespace vs
