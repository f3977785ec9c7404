// Atomic replacement of a small file: write "<name>.new", flush and sync it,
// rename it over "<name>", then sync the folder so the new name is lasting.
//
// No link is ever followed: a link planted at "<name>.new" is removed, never
// written through (the new file is made with O_EXCL, which refuses any name
// that exists, link or not), and the rename puts a plain file in the place
// of a link at "<name>" without touching what the link named. A folder at
// either name is left as it is and the write fails.

#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// Removes whatever is at `path` unless it is a folder (or a name that cannot
// be looked at): a file or a link (the link itself, never what it names).
// True when nothing is there any more.
bool removeUnlessFolder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR; // a folder in the way, for the player's message
        return false;
    }
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace

int platformReplaceFile(const char* name, const uint8_t* bytes, size_t size) {
    if (name == nullptr || name[0] == '\0' || (bytes == nullptr && size != 0)) {
        return 0;
    }
    const std::string target(name);
    const std::string fresh = target + ".new";
    // A file the player has set read-only (or shared) keeps its mode; a link
    // or anything that is not a plain file gives no mode of its own.
    struct stat old {};
    const bool keepMode = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (!removeUnlessFolder(fresh)) {
        return 0;
    }
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    bool ok = writeAll(fd, bytes, size);
    if (ok && keepMode) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(fresh.c_str(), target.c_str()) != 0) {
        const int why = errno; // what the caller tells the player, not the clean-up's
        ::unlink(fresh.c_str());
        errno = why;
        return 0;
    }
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 1;
}

int platformReplaceFileTidy(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    return removeUnlessFolder(std::string(name) + ".new") ? 1 : 0;
}
