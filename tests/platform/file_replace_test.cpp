// Replacing the player's files ("sa", "records.txt") whole: what stands at
// the new file's name or at the file itself (a stale file, a link planted to
// a file or folder outside, a folder) is never written through, the old
// file is kept when the new one cannot be made, and a read-only file stays
// read-only.

#include "platform/platform.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// Reads the whole file for comparison and turns the other outcomes into marker strings, so a test
// can compare any state without handling errors. Both checks follow links: a link to a folder
// gives "<folder>", and a link to nothing gives "<missing>".
std::string fileBytes(const fs::path& name) {
    std::error_code error;
    if (fs::is_directory(name, error)) {
        return "<folder>";
    }
    // Binary mode keeps Windows from translating line endings, so the bytes compared are those on
    // disk.
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The length is passed separately, so zero bytes inside the content and empty content are written
// as they are. The name is relative and resolves in the current directory.
int replace(const char* name, const std::string& bytes) {
    return platformReplaceFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// symlink_status looks at the name itself, so a link to a regular file gives false here, where
// is_regular_file(name) would follow it and give true. A missing name also gives false.
bool isPlainFile(const fs::path& name) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(name, error));
}

TEST(FileReplaceTest, ANewFileAndAnOldOneAreReplacedWhole) {
    TempDir dir;
    ASSERT_EQ(replace("sa", std::string(1, '\x05')), 1);
    EXPECT_EQ(fileBytes("sa"), std::string(1, '\x05'));
    // The old text is longer than the new one, so writing over it in place without cutting it
    // short would leave a tail that the comparison catches.
    ASSERT_TRUE(dir.write("records.txt", "a long old text that is longer than the new one\n"));
    ASSERT_EQ(replace("records.txt", "new\n"), 1);
    EXPECT_EQ(fileBytes("records.txt"), "new\n");
    EXPECT_FALSE(fs::exists("records.txt.new"));
    EXPECT_FALSE(fs::exists("sa.new"));
}

TEST(FileReplaceTest, AStaleNewFileIsRemovedFirst) {
    TempDir dir;
    ASSERT_TRUE(dir.write("sa", std::string(1, '\x02')));
    ASSERT_TRUE(dir.write("sa.new", "left by a kill, and longer than one byte"));
    ASSERT_EQ(replace("sa", std::string(1, '\x03')), 1);
    EXPECT_EQ(fileBytes("sa"), std::string(1, '\x03'));
    EXPECT_FALSE(fs::exists("sa.new"));
}

TEST(FileReplaceTest, AFolderAtEitherNameIsLeftAloneAndTheOldFileKept) {
    // With the folder at the new name there is an old file whose bytes must survive. With the
    // folder at the file's own name there is no old file, so the check is that no new file is left
    // beside it.
    for (const char* folder : {"records.txt.new", "records.txt"}) {
        TempDir dir;
        fs::create_directory(folder);
        ASSERT_TRUE(dir.write(std::string(folder) + "/inside", "player's"));
        if (std::string(folder) == "records.txt.new") {
            ASSERT_TRUE(dir.write("records.txt", "old\n"));
        }
        EXPECT_EQ(replace("records.txt", "new\n"), 0) << folder;
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
        EXPECT_EQ(fileBytes(std::string(folder) + "/inside"), "player's") << folder;
        if (std::string(folder) == "records.txt.new") {
            EXPECT_EQ(fileBytes("records.txt"), "old\n");
        } else {
            EXPECT_FALSE(fs::exists("records.txt.new"));
        }
    }
}

TEST(FileReplaceTest, TidyingRemovesALeftNewFileButNoFolder) {
    TempDir dir;
    // 1 means the new name is free afterwards, so having nothing to remove counts as success.
    EXPECT_EQ(platformReplaceFileTidy("sa"), 1); // nothing there
    ASSERT_TRUE(dir.write("sa", std::string(1, '\x04')));
    ASSERT_TRUE(dir.write("sa.new", std::string(1, '\x09')));
    EXPECT_EQ(platformReplaceFileTidy("sa"), 1);
    EXPECT_FALSE(fs::exists("sa.new"));
    EXPECT_EQ(fileBytes("sa"), std::string(1, '\x04'));
    fs::create_directory("records.txt.new");
    EXPECT_EQ(platformReplaceFileTidy("records.txt"), 0);
    EXPECT_TRUE(fs::is_directory("records.txt.new"));
}

// A link planted by a test: on Windows, where making links takes a right
// the player may not have, a test without it is skipped.
bool plantLink(const fs::path& target, const fs::path& name, std::string* why) {
#ifdef _WIN32
    std::error_code error;
    // Windows keeps file links and directory links apart, so the flag must match the target. A
    // target that does not exist gets a file link.
    const DWORD flags = (fs::is_directory(target, error) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                        0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // The link's name comes first and the target second, the reverse of create_symlink below.
    if (CreateSymbolicLinkW(name.wstring().c_str(), target.wstring().c_str(), flags) == 0) {
        *why = "CreateSymbolicLinkW failed, error " + std::to_string(GetLastError());
        return false;
    }
    return true;
#else
    std::error_code error;
    // The target need not exist, which is what lets a test plant a dangling link.
    fs::create_symlink(target, name, error);
    *why = error.message();
    return !error;
#endif
}
// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper and the test would carry on. A skip in a loop ends the whole test, not
// just that round.
#define PLANT_LINK(target, name)                                                                  \
    do {                                                                                          \
        std::string why;                                                                          \
        if (!plantLink(target, name, &why)) {                                                     \
            GTEST_SKIP() << "no link can be made here: " << why;                                 \
        }                                                                                         \
    } while (0)

// Things a link can be planted to, outside the game's folder.
struct Outside {
    // Tests declare Outside before their own TempDir, so it is destroyed last and the links'
    // targets outlive the folder holding the links.
    TempDir dir{false};
    fs::path file() const { return fs::path(dir.path()) / "victim.txt"; }
    fs::path folder() const { return fs::path(dir.path()) / "victim-folder"; }
    fs::path nowhere() const { return fs::path(dir.path()) / "not-there"; }
    // nowhere() is deliberately not created, so links to it dangle.
    Outside() {
        dir.write("victim.txt", "not the game's");
        fs::create_directory(folder());
    }
    // Nothing outside has changed: the file as it was, the folder empty, no new name.
    bool untouched() const {
        // Writing through a dangling link would create its target, hence the check on nowhere().
        // The count of 2 is victim.txt and victim-folder; a stray file under any other name would
        // make it 3.
        return fileBytes(file()) == "not the game's" && fs::is_empty(folder()) && !fs::exists(nowhere()) &&
               !fs::exists(folder().string() + "/sa") && std::distance(fs::directory_iterator(dir.path()),
                                                                      fs::directory_iterator{}) == 2;
    }
};

TEST(FileReplaceTest, ALinkAtTheNewNameIsNeverWrittenThrough) {
    // 0 links to a file, 1 to a folder, 2 to a name that does not exist.
    for (int to = 0; to < 3; ++to) {
        for (const char* name : {"sa", "records.txt"}) {
            Outside outside;
            TempDir dir;
            const fs::path at = to == 0 ? outside.file() : to == 1 ? outside.folder() : outside.nowhere();
            PLANT_LINK(at, std::string(name) + ".new");
            ASSERT_TRUE(dir.write(name, "old"));
            EXPECT_EQ(replace(name, "new"), 1) << name << " -> " << at;
            EXPECT_TRUE(outside.untouched()) << name << " -> " << at;
            EXPECT_TRUE(isPlainFile(name)) << name;
            EXPECT_EQ(fileBytes(name), "new");
            // The link itself is tested: plain exists() follows links and would report a dangling
            // one that was left behind as gone.
            EXPECT_FALSE(fs::exists(fs::symlink_status(std::string(name) + ".new")));
        }
    }
}

TEST(FileReplaceTest, ALinkAtTheFileItselfBecomesAPlainFile) {
    for (int to = 0; to < 3; ++to) {
        Outside outside;
        TempDir dir;
        const fs::path at = to == 0 ? outside.file() : to == 1 ? outside.folder() : outside.nowhere();
        PLANT_LINK(at, "sa");
        // A link to a folder is replaced like any other link and gives 1, while a real folder at
        // this name gives 0.
        EXPECT_EQ(replace("sa", std::string(1, '\x07')), 1) << at;
        EXPECT_TRUE(outside.untouched()) << at;
        EXPECT_TRUE(isPlainFile("sa")) << at;
        EXPECT_EQ(fileBytes("sa"), std::string(1, '\x07'));
    }
}

TEST(FileReplaceTest, TidyingRemovesAPlantedLinkNotWhatItNames) {
    Outside outside;
    TempDir dir;
    PLANT_LINK(outside.file(), "sa.new");
    PLANT_LINK(outside.folder(), "records.txt.new");
    EXPECT_EQ(platformReplaceFileTidy("sa"), 1);
    EXPECT_EQ(platformReplaceFileTidy("records.txt"), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status("sa.new")));
    EXPECT_FALSE(fs::exists(fs::symlink_status("records.txt.new")));
    EXPECT_TRUE(outside.untouched());
}

#ifdef _WIN32

TEST(FileReplaceTest, AReadOnlyFileIsReplacedAndStaysReadOnly) {
    TempDir dir;
    ASSERT_TRUE(dir.write("records.txt", "old\n"));
    // Taking away write permission sets the file's read-only attribute on Windows.
    fs::permissions("records.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ASSERT_EQ(replace("records.txt", "new\n"), 1);
    EXPECT_EQ(fileBytes("records.txt"), "new\n");
    EXPECT_EQ(fs::status("records.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    // Windows refuses to delete a read-only file, so write permission is put back before the
    // folder is cleaned up.
    fs::permissions("records.txt", fs::perms::owner_write, fs::perm_options::add);
}

#else

// lstat reports on a link itself, not its target. The mask drops the file type and keeps the
// permission bits; a failure gives 0, which is none of the modes tested below.
mode_t modeOf(const char* name) {
    struct stat info {};
    return ::lstat(name, &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(FileReplaceTest, AFileKeepsItsModeReadOnlyIncluded) {
    // 0664 shows that the mode is set explicitly: under a umask of 022, a file merely created with
    // 0664 would end up 0644.
    for (mode_t mode : {0444, 0600, 0640, 0664}) {
        TempDir dir;
        ASSERT_TRUE(dir.write("records.txt", "old\n"));
        ASSERT_EQ(::chmod("records.txt", mode), 0);
        ASSERT_EQ(replace("records.txt", "new\n"), 1) << std::oct << mode;
        EXPECT_EQ(fileBytes("records.txt"), "new\n");
        EXPECT_EQ(modeOf("records.txt"), mode) << std::oct << mode;
    }
}

// Whatever stands at the two names, in any order of many writes: nothing
// outside the folder changes, a write succeeds exactly when no folder is in
// the way, and the file then holds exactly the new bytes, as a plain file
// with no new file left beside it; a failed write leaves the old file as it was.
TEST(FileReplaceTest, AnyMixOfLinksFilesAndFoldersAtBothNames) {
    Outside outside;
    TempDir dir;
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(2323);
    // THINGS comes last and so equals the number of kinds, 6, which the modulo below relies on.
    // Within this test FILE means the enumerator, not the stdio type.
    enum Thing { NOTHING, FILE, LINK_FILE, LINK_FOLDER, LINK_NOWHERE, FOLDER, THINGS };
    auto plant = [&](const std::string& name, int thing) {
        std::error_code error;
        // remove_all deletes a link without touching its target, so clearing the last round's
        // leftovers cannot harm the outside folder. NOTHING then takes the default branch and
        // leaves the name free.
        fs::remove_all(name, error);
        switch (thing) {
        case FILE:
            dir.write(name, "planted");
            break;
        case LINK_FILE:
            fs::create_symlink(outside.file(), name);
            break;
        case LINK_FOLDER:
            fs::create_symlink(outside.folder(), name);
            break;
        case LINK_NOWHERE:
            fs::create_symlink(outside.nowhere(), name);
            break;
        case FOLDER:
            fs::create_directory(name);
            break;
        default:
            break;
        }
    };
    // There are 36 pairs of things, so 600 rounds meet each about 17 times on average.
    for (int round = 0; round < 600; ++round) {
        const int atFile = static_cast<int>(random() % THINGS);
        const int atNew = static_cast<int>(random() % THINGS);
        plant("records.txt", atFile);
        plant("records.txt.new", atNew);
        // Sizes run from 0 to 299, so empty content is written too.
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        // Read after planting and through links, so it may be the outside file's text or a marker
        // string.
        const std::string before = fileBytes("records.txt");
        const int result = replace("records.txt", bytes);
        ASSERT_TRUE(outside.untouched()) << "round " << round << ": " << atFile << " " << atNew;
        // Only real folders block: LINK_FOLDER at the file with FILE at the new name gives 1,
        // while FILE at the file with FOLDER at the new name gives 0.
        ASSERT_EQ(result, atFile != FOLDER && atNew != FOLDER ? 1 : 0) << atFile << " " << atNew;
        if (result == 1) {
            ASSERT_TRUE(isPlainFile("records.txt"));
            ASSERT_EQ(fileBytes("records.txt"), bytes);
            ASSERT_FALSE(fs::exists(fs::symlink_status("records.txt.new")));
        } else if (atFile != FOLDER) {
            // Reached only when the folder is at the new name. If nothing stood at the file, both
            // sides are "<missing>", which shows that the failed write created nothing.
            ASSERT_EQ(fileBytes("records.txt"), before);
        }
    }
}

#endif

} // namespace
