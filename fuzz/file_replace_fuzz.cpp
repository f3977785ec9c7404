// Any bytes replacing "records.txt" whole, with anything standing at its
// name and at the new file's name: nothing, a stale file, a link to a file
// or a folder outside the game's folder, a link to nowhere, a folder. No
// write goes through a link: outside nothing changes; the replacement works
// exactly when no folder is in the way, leaves a plain file with exactly the
// bytes and no new file beside it; a failed one keeps the old file.
//
// Input: the first byte chooses what stands at "records.txt" (low nibble,
// modulo 6) and at "records.txt.new" (high nibble, modulo 6); the rest is
// the new content.

#include "platform/platform.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

enum Thing { NOTHING, FILE_, LINK_FILE, LINK_FOLDER, LINK_NOWHERE, FOLDER, THINGS };

TempDir& scratch() {
    static TempDir dir(false);
    return dir;
}
TempDir& outside() {
    static TempDir dir(false);
    return dir;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "file_replace_fuzz: %s\n", what);
        std::abort();
    }
}

std::string readFile(const fs::path& name) {
    std::error_code error;
    if (fs::is_directory(name, error)) {
        return "<folder>";
    }
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void plant(const std::string& name, int thing) {
    std::error_code error;
    fs::remove_all(name, error);
    const fs::path out(outside().path());
    switch (thing) {
    case FILE_:
        std::ofstream(name, std::ios::binary) << "planted";
        break;
    case LINK_FILE:
        fs::create_symlink(out / "victim.txt", name, error);
        break;
    case LINK_FOLDER:
        fs::create_symlink(out / "victim-folder", name, error);
        break;
    case LINK_NOWHERE:
        fs::create_symlink(out / "not-there", name, error);
        break;
    case FOLDER:
        fs::create_directory(name, error);
        break;
    default:
        break;
    }
}

bool outsideUntouched() {
    const fs::path out(outside().path());
    std::error_code error;
    return readFile(out / "victim.txt") == "not the game's" && fs::is_empty(out / "victim-folder", error) &&
           !fs::exists(out / "not-there", error) &&
           std::distance(fs::directory_iterator(out), fs::directory_iterator{}) == 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (scratch().path().empty() || outside().path().empty() || size == 0) {
        return 0;
    }
    static bool prepared = false;
    if (!prepared) {
        outside().write("victim.txt", "not the game's");
        fs::create_directory(fs::path(outside().path()) / "victim-folder");
        prepared = true;
    }
    const int atFile = (data[0] & 0x0F) % THINGS;
    const int atNew = (data[0] >> 4) % THINGS;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    scratch().enter();
    plant("records.txt", atFile);
    plant("records.txt.new", atNew);
    const std::string before = readFile("records.txt");
    const int result = platformReplaceFile("records.txt", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    check(outsideUntouched(), "something outside the folder changed");
    check(result == (atFile != FOLDER && atNew != FOLDER ? 1 : 0), "the result does not follow what was in the way");
    std::error_code error;
    if (result == 1) {
        check(fs::is_regular_file(fs::symlink_status("records.txt", error)), "the file is not a plain file");
        check(readFile("records.txt") == bytes, "the file does not hold the new bytes");
        check(!fs::exists(fs::symlink_status("records.txt.new", error)), "a new file was left beside it");
    } else if (atFile != FOLDER) {
        check(readFile("records.txt") == before, "a failed write changed the old file");
    }
    scratch().leave();
    return 0;
}
