// What the stand-in, the demo host and the tests share: the executable's folder, names
// taken beside it, libraries loaded by path, and the one reference count.
#include <gtest/gtest.h>

#include "harness/executable_folder.h"
#include "harness/loaded_library.h"
#include "harness/quote_object.h"

namespace {

TEST(ExecutableFolderTest, IsTheFolderOfTheRunningTestWithItsSeparator) {
    const std::string folder = harness::ExecutableFolder();
    // Fatal because back() on an empty string in the next check would be undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), harness::PathSeparator());
    EXPECT_TRUE(harness::IsAbsolutePath(folder)) << folder;
    // The stand-in this test loads lies in the same folder.
    EXPECT_TRUE(harness::LoadedLibrary::Open(folder + harness::LibraryFileName("veloapi")));
}

TEST(ExecutableFolderTest, NamesBesideTheExecutable) {
    struct Case {
        const char *name;
        bool absolute;
    };
    // Under Windows, "C:x.xml" names a drive but no root: it depends on that drive's current
    // directory, so it counts as relative.
    const Case cases[] = {
#ifdef _WIN32
        {"C:\\data\\x.xml", true}, {"c:/data/x.xml", true}, {"\\\\server\\x.xml", true}, {"/x.xml", true},
        {"C:x.xml", false},        {"x.xml", false},         {"sub\\x.xml", false},
#else
        {"/etc/x.xml", true}, {"x.xml", false}, {"sub/x.xml", false}, {"./x.xml", false},
#endif
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(harness::IsAbsolutePath(c.name), c.absolute);
        // A relative name is appended to the folder as it is; the empty name therefore gives the
        // folder itself, separator included.
        EXPECT_EQ(harness::BesideExecutable(c.name), c.absolute ? std::string(c.name) : harness::ExecutableFolder() + c.name);
    }
}

TEST(LoadedLibraryTest, AMissingLibrarySaysWhichAndHasNoSymbols) {
    const std::string path = harness::ExecutableFolder() + harness::LibraryFileName("no_such_library");
    const harness::LoadedLibrary opened = harness::LoadedLibrary::Open(path);
    EXPECT_FALSE(opened);
    // rfind with position 0 can match only at the start, so the result 0 means the message begins
    // with this text; whatever follows the path is left open.
    EXPECT_EQ(opened.Error().rfind("cannot load " + path, 0), 0u) << opened.Error();
    EXPECT_EQ(opened.Symbol("InitApi"), nullptr);
    EXPECT_FALSE(harness::LoadedLibrary::AlreadyLoaded(path));
}

TEST(LoadedLibraryTest, AlreadyLoadedFindsWhatOpenLoadedWithoutLoadingAgain) {
    const std::string path = harness::ExecutableFolder() + harness::LibraryFileName("veloapi");
    const harness::LoadedLibrary opened = harness::LoadedLibrary::Open(path);
    ASSERT_TRUE(opened) << opened.Error();
    const harness::LoadedLibrary found = harness::LoadedLibrary::AlreadyLoaded(path);
    ASSERT_TRUE(found) << found.Error();
    EXPECT_NE(found.Symbol("InitApi"), nullptr);
    // Equal addresses show that both handles reach the same loaded copy. The null check before it
    // matters, since two failed lookups would compare equal too.
    EXPECT_EQ(found.Symbol("InitApi"), opened.Symbol("InitApi"));
    EXPECT_TRUE(found.Error().empty());
}

class Probe : public harness::Held<veloapi::ICodeEntry> {
public:
    const char *VA_CALL Code() override { return ""; }
};

// A new object starts with one reference, so the count runs 2, 1, 0 and stays at 0 on the third
// Release. ReleasedOnce depends on the number of releases as well as the count: after the second
// one the count is 0, yet it is still false. The object lives on the stack and is used after
// reaching zero, so Release must not delete it.
TEST(RefCountTest, CountsReleasesAndRecordsAnOverRelease) {
    Probe probe;
    EXPECT_EQ(probe.AddRef(), 2u);
    EXPECT_EQ(probe.Release(), 1u);
    EXPECT_FALSE(probe.References().ReleasedOnce()) << "one reference is still held";
    EXPECT_EQ(probe.Release(), 0u);
    EXPECT_FALSE(probe.References().ReleasedOnce()) << "two releases for one handed-out reference";
    EXPECT_FALSE(probe.References().OverReleased());
    EXPECT_EQ(probe.Release(), 0u) << "no wrap-round";
    EXPECT_TRUE(probe.References().OverReleased());
    EXPECT_EQ(probe.References().Releases(), 3);

    // Needs a fresh object: releases add up over an object's life, and the first probe already has
    // three.
    Probe once;
    once.Release();
    EXPECT_TRUE(once.References().ReleasedOnce());
}

} // namespace
