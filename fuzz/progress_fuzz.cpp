// Any bytes as the progress file "sa": empty, one byte, long, or in the place
// of a folder or missing altogether, then raised by any value. Reading gives
// the first byte (or -1 for an empty file, 0 for none); raising replaces the
// file with one byte only when the value is higher, and never harms a folder.
//
// Input: the first byte chooses the shape (low two bits: 0 a file of the rest
// of the input's bytes but the last, 1 a folder holding them, 2 no file, 3 a
// file again); the last byte is the value to raise to.

#include "scenes/progress.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TempDir& scratch() {
    static TempDir dir(false);
    return dir;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "progress_fuzz: %s\n", what);
        std::abort();
    }
}

std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const char* name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (scratch().path().empty() || size == 0) {
        return 0;
    }
    const int shape = data[0] & 3;
    const int32_t value = size >= 2 ? data[size - 1] : 0;
    const std::string content(reinterpret_cast<const char*>(data) + 1, size >= 2 ? size - 2 : 0);

    scratch().enter();
    std::error_code error;
    std::filesystem::remove_all("sa", error);
    std::filesystem::remove_all("sa.new", error);
    if (shape == 1) {
        std::filesystem::create_directory("sa");
        writeFile("sa/inside", content);
    } else if (shape != 2) {
        writeFile("sa", content);
    }

    const int32_t read = readProgress();
    if (shape == 1) {
        check(read == 0 || read == -1, "a folder read as progress");
        raiseProgress(value);
        check(std::filesystem::is_directory("sa"), "the folder was replaced");
        check(readFile("sa/inside") == content, "the folder's contents changed");
    } else if (shape == 2) {
        check(read == 0, "no file must read as 0");
        check(readFile("sa") == std::string(1, '\0'), "a missing file was not made with 0");
        raiseProgress(value);
        check(readFile("sa") == std::string(1, static_cast<char>(value > 0 ? value : 0)), "raise from 0");
    } else {
        const int32_t expected = content.empty() ? -1 : static_cast<uint8_t>(content[0]);
        check(read == expected, "read is not the first byte");
        raiseProgress(value);
        const std::string after = readFile("sa");
        if (value > expected) {
            check(after == std::string(1, static_cast<char>(value)), "raise did not store one byte");
        } else {
            check(after == content, "the file changed without a raise");
        }
        check(readProgress() == (value > expected ? value : expected), "read after raise");
    }
    check(!std::filesystem::exists("sa.new"), "a replacement file was left behind");
    std::filesystem::remove_all("sa", error);
    scratch().leave();
    return 0;
}
