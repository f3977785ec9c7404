// Atomic replacement of a small file: write "<name>.new", flush and sync it,
// rename it over "<name>", then sync the folder so the new name is lasting.

#include "platform/platform.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_internal.h"
#endif

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder that holds `name` (the working directory for a bare name).
std::string folderOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : name.substr(0, slash);
}

} // namespace

int platformReplaceFile(const char* name, const uint8_t* bytes, size_t size) {
    if (name == nullptr || name[0] == '\0' || (bytes == nullptr && size != 0)) {
        return 0;
    }
    const std::string target(name);
    const std::string fresh = target + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    bool ok = writeAll(fd, bytes, size);
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(fresh.c_str(), target.c_str()) != 0) {
        const int why = errno; // what the caller tells the player, not the clean-up's
        std::remove(fresh.c_str());
        errno = why;
        return 0;
    }
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#ifdef __EMSCRIPTEN__
    // In the browser the player's files live on in its storage too.
    webStorageReplaced(name);
#endif
    return 1;
}
