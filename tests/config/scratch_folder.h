// A fresh folder under the executable's folder for one test's files, removed afterwards.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"

namespace vs::testkit {

// Keeps test files apart by building the folder name from the process id and a counter shared by
// the whole process, for example config_test_4711_0 and then config_test_4711_1. The constructor
// empties and creates the folder, and the destructor deletes the tree. The stored path ends in a
// separator, so the file helpers join names by plain concatenation.
class ScratchFolder {
public:
    ScratchFolder() {
        static std::atomic<int> counter{0};
        Env &e = SystemEnv();
        path_ = e.ExecutableFolder() + "config_test_" + std::to_string(e.ProcessId()) + "_" +
                std::to_string(counter++);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        path_ += e.PathSeparator();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The trailing separator makes parent_path yield the folder itself, not the one above it.
        // The error_code overload keeps a failed deletion from throwing out of the destructor.
        std::filesystem::remove_all(std::filesystem::path(path_).parent_path(), ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    // The folder with its trailing separator.
    const std::string &Path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + name; }

    void Write(const std::string &name, const std::string &bytes) const {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A missing file reads as an empty string, so use Exists to tell the two apart.
    std::string Read(const std::string &name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string &name) const { return std::filesystem::exists(File(name)); }
    void Remove(const std::string &name) const { std::filesystem::remove(File(name)); }

private:
    std::string path_;
};

} // namespace vs::testkit
