// Atomic replacement of a small file on Windows: write "<name>.new", flush it
// to the disk, then move it over "<name>" with a write-through move, so that a
// crash at any moment leaves either the old file or the new one.
//
// No link is ever followed: a link (any reparse point) at "<name>.new" is
// removed, the new file is made with CREATE_NEW on the name itself and is
// refused if it turns out to be a reparse point, and the move puts a plain
// file in the place of a link at "<name>". A folder at either name is left as
// it is and the write fails. A read-only "<name>" stays read-only.
#include "platform/platform.h"
#include "platform/win32/win32_text_codec.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

// A failure, with errno set from the system's reason for the game's message.
int failed(DWORD reason) {
    switch (reason) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_WRITE_PROTECT:
        errno = EROFS;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    default:
        errno = 0;
        break;
    }
    return 0;
}

// Removes a file or a link (the link itself) at `path`; a folder stays.
// True when nothing is there any more.
bool removeUnlessFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    return DeleteFileW(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool writeAll(HANDLE file, const uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 20));
        DWORD written = 0;
        if (WriteFile(file, bytes + done, chunk, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

int platformReplaceFile(const char* name, const uint8_t* bytes, size_t size) {
    if (name == nullptr || name[0] == '\0' || (bytes == nullptr && size != 0)) {
        return 0;
    }
    const std::wstring target = win32Widen(name);
    if (target.empty()) {
        return 0;
    }
    const std::wstring fresh = target + L".new";
    if (!removeUnlessFolder(fresh)) {
        errno = EISDIR; // a folder in the way, for the player's message
        return 0;
    }
    HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return failed(GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = GetFileInformationByHandle(file, &info) != 0 &&
              (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    ok = ok && writeAll(file, bytes, size);
    ok = ok && FlushFileBuffers(file) != 0;
    ok = CloseHandle(file) != 0 && ok;
    // A read-only file cannot be moved over: it is made writable for the
    // move, and the new file takes its read-only mark.
    const DWORD old = GetFileAttributesW(target.c_str());
    const bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0 &&
                          (old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    bool cleared = false;
    if (ok && readOnly) {
        ok = cleared = SetFileAttributesW(target.c_str(), old & ~FILE_ATTRIBUTE_READONLY) != 0;
    }
    if (!ok || MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD reason = GetLastError();
        if (cleared) {
            SetFileAttributesW(target.c_str(), old);
        }
        DeleteFileW(fresh.c_str());
        return failed(reason);
    }
    if (readOnly) {
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    return 1;
}

int platformReplaceFileTidy(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    const std::wstring target = win32Widen(name);
    return !target.empty() && removeUnlessFolder(target + L".new") ? 1 : 0;
}
