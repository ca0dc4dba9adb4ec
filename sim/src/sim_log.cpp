/*
 * Appends one line per event under a lock, reopening the file each time so that finished lines
 * outlive a crash; if it cannot open, the event is dropped.
 */
#include "sim_log.h"

#include <cstdio>
#include <mutex>

#include "harness/executable_folder.h"
#include "sim_clock.h"

namespace vasim {

void SimLog(const std::string &text) {
    static std::mutex *mutex = new std::mutex(); // never destroyed, like the library state
    std::lock_guard<std::mutex> lock(*mutex);
    static const std::string *path = new std::string(harness::ExecutableFolder() + "veloapi_sim.log");
    if (std::FILE *file = std::fopen(path->c_str(), "ab")) {
        // Binary mode keeps "\r\n" identical on both platforms.
        std::fprintf(file, "%06d %s\r\n", static_cast<int>(NowHhmmss()), text.c_str());
        std::fclose(file);
    }
}

} // namespace vasim
