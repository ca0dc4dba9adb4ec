/*
 * Rethrows the exception being handled to read its text; without one, std::terminate runs.
 */
#include "subscribe/failure_text.h"

#include <exception>

namespace vs {

std::string CurrentFailureText() {
    try {
        throw;
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return std::string();
    }
}

} // namespace vs
