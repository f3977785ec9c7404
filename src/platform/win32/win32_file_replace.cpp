// Atomic replacement of a small file on Windows: write "<name>.new", flush it
// to the disk, then move it over "<name>" with a write-through move, so that a
// crash at any moment leaves either the old file or the new one.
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
    HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return failed(GetLastError());
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 20));
        DWORD written = 0;
        ok = WriteFile(file, bytes + done, chunk, &written, nullptr) != 0 && written > 0;
        done += written;
    }
    ok = ok && FlushFileBuffers(file) != 0;
    ok = CloseHandle(file) != 0 && ok;
    if (!ok || MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD reason = GetLastError();
        DeleteFileW(fresh.c_str());
        return failed(reason);
    }
    return 1;
}
