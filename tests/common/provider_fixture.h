// Helpers for tests that construct the provider in-process against a quote API library
// in a folder of their choice (the environment's executable folder is moved there).
#pragma once

#include <string>
#include <vector>

#include "fake_env.h"

namespace vs::testkit {

// The system environment with the fake clock, dialogs recorded, and the executable's
// folder moved to `folder` (with its trailing separator).
class RelocatedEnv : public FakeClockEnv {
public:
    explicit RelocatedEnv(std::string folder) : folder_(std::move(folder)) {}
    std::string ExecutableFolder() override { return folder_; }
    const std::string &Folder() const { return folder_; }

private:
    std::string folder_;
};

// <real executable folder><parts joined by the separator><separator>
std::string BinSubfolder(const std::vector<std::string> &parts);
// Creates a folder (and its parents); true when it exists afterwards.
bool MakeFolder(const std::string &path);
// Removes a file; no error when it is missing.
void RemoveFile(const std::string &path);
// The whole file, or "" when it cannot be read.
std::string ReadFileBytes(const std::string &path);
// The lines of a log file without their "HHMMSS_pid:" prefix.
std::vector<std::string> LogTexts(const std::string &path);

} // namespace vs::testkit
