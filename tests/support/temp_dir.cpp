// Temporary directories for tests; see temp_dir.h.

#include "support/temp_dir.h"

#include "support/tar_writer.h"

#include <filesystem>
#include <random>
#include <system_error>

// create_directory gives false when the name is already taken, so the loop draws another random
// one. After 100 failures path_ stays empty, and then enter() does nothing and the destructor
// removes nothing.
TempDir::TempDir(bool enterNow) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("tavine-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate.string();
            break;
        }
    }
    if (enterNow) {
        enter();
    }
}

TempDir::~TempDir() {
    // Moves out first, since some systems refuse to remove the working directory of a running
    // process.
    leave();
    if (!path_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
}

std::string TempDir::file(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
}

bool TempDir::write(const std::string& name, const std::string& bytes) const {
    return writeBytesToFile(file(name), bytes);
}

void TempDir::enter() {
    // A second enter() would store the directory itself in previous_, and leave() could no longer
    // get back to the starting place.
    if (inside_ || path_.empty()) {
        return;
    }
    std::error_code error;
    previous_ = std::filesystem::current_path(error).string();
    std::filesystem::current_path(path_, error);
    inside_ = !error;
}

void TempDir::leave() {
    if (!inside_) {
        return;
    }
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    inside_ = false;
}
