// Running the demo host in a folder of its own and collecting what it prints (Linux builds
// with the demo only).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace vs::testkit {

struct DemoRun {
    int status;         // the exit status, -1 when it did not exit normally
    std::string output; // standard output and standard error together
};

// folder/velohost --plain args, through the shell.
inline DemoRun RunVelohost(const std::filesystem::path &folder, const std::string &args) {
    const std::string command = (folder / "velohost").string() + " --plain " + args + " 2>&1";
    DemoRun run{-1, ""};
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

} // namespace vs::testkit
