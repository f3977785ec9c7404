// The progress byte in "sa". A write never truncates the file in place: the
// new byte is written beside it and renamed over it, so a crash or a full
// disk leaves the old value or the new one, never an empty or missing file.

#include "scenes/progress.h"

#include "platform/platform.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* PROGRESS_FILE = "sa";

int writeProgressByte(int32_t value) {
    const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
    return platformReplaceFile(PROGRESS_FILE, &byte, 1);
}

} // namespace

int32_t readProgress() {
    std::FILE* file = std::fopen(PROGRESS_FILE, "rb");
    if (file != nullptr) {
        const int c = std::fgetc(file);
        std::fclose(file);
        return c == EOF ? -1 : c;
    }
    // Only a file that is really missing is made anew; one that exists but
    // cannot be read (permissions) is left as it is.
    std::error_code error;
    const bool exists = std::filesystem::exists(PROGRESS_FILE, error);
    if (!exists && !error) {
        writeProgressByte(0);
    }
    return 0;
}

void raiseProgress(int32_t value) {
    if (readProgress() >= value) {
        return;
    }
    writeProgressByte(value);
}
