// The progress byte in "sa". A write never truncates the file in place: the
// new byte is written beside it and renamed over it, so a crash or a full
// disk leaves the old value or the new one, never an empty or missing file.
// A win that cannot be written is told to the player and kept in memory for
// the folder it was won in; the next write that works saves it.

#include "scenes/progress.h"

#include "platform/platform.h"
#include "scenes/save_notice.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* PROGRESS_FILE = "sa";

// Progress won in this run that the file does not hold yet, and the folder
// it belongs to; -1 for none.
int32_t unsaved = -1;
std::string unsavedFolder;

// 1 written; 0 not, with errno's reason in *error.
int writeProgressByte(int32_t value, int* error) {
    const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
    errno = 0;
    const int written = platformReplaceFile(PROGRESS_FILE, &byte, 1);
    if (error != nullptr) {
        *error = written == 1 ? 0 : errno;
    }
    return written;
}

// The file's own value, as the game has always read it.
int32_t storedProgress() {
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
        writeProgressByte(0, nullptr);
    }
    return 0;
}

// The unsaved progress of this folder, or -1.
int32_t unsavedHere() {
    if (unsaved < 0) {
        return -1;
    }
    if (unsavedFolder != platformWorkingFolder()) {
        unsaved = -1;
        return -1;
    }
    return unsaved;
}

void forgetUnsaved() {
    unsaved = -1;
    unsavedFolder.clear();
}

} // namespace

int32_t readProgress() {
    const int32_t stored = storedProgress();
    const int32_t remembered = unsavedHere();
    if (remembered <= stored) {
        if (remembered >= 0) {
            forgetUnsaved();
        }
        return stored;
    }
    // A win the file missed: written now if the file can take it, and kept
    // in memory (without a second word to the player) if it still cannot.
    // What is read is what the file holds.
    if (writeProgressByte(remembered, nullptr) != 1) {
        return stored;
    }
    forgetUnsaved();
    saveNoticeProgressSaved(remembered);
    return remembered;
}

int32_t raiseProgress(int32_t value) {
    const int32_t stored = storedProgress();
    const int32_t remembered = unsavedHere();
    const int32_t wanted = remembered > value ? remembered : value;
    if (stored >= wanted) {
        forgetUnsaved();
        return 1;
    }
    int error = 0;
    if (writeProgressByte(wanted, &error) == 1) {
        if (remembered >= 0) {
            forgetUnsaved();
        }
        return 1;
    }
    unsaved = wanted;
    unsavedFolder = platformWorkingFolder();
    saveNoticeProgressNotSaved(stored, error);
    return 0;
}
