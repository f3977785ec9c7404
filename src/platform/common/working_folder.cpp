// The working folder of the game: its path for messages, whether the player's
// files can be written there, and the lock that keeps a second game started
// in the same folder from overwriting the first one's progress and music.
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string folder;
int lockDescriptor = -1; // held open (and locked) until the process ends

} // namespace

const char* platformWorkingFolder() {
    char buffer[PATH_MAX];
    folder = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
    return folder.c_str();
}

int platformWorkingFolderWritable(const char** reason) {
    if (access(".", W_OK | X_OK) == 0) {
        return 1;
    }
    if (reason != nullptr) {
        *reason = std::strerror(errno);
    }
    return 0;
}

int platformLockWorkingFolder() {
    if (lockDescriptor >= 0) {
        return 1;
    }
    // The folder itself is locked: nothing is left behind in it, and the
    // lock goes with the process however it ends.
    int descriptor = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(descriptor);
        return error == EWOULDBLOCK ? 0 : -1;
    }
    lockDescriptor = descriptor;
    return 1;
}
