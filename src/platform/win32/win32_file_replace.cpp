// Atomic replacement of a small file on Windows: write "<name>.new", flush it
// to the disk, then move it over "<name>" with a write-through move, so that a
// crash at any moment leaves either the old file or the new one.
#include "platform/platform.h"
#include "platform/win32/win32_text_codec.h"

#include <windows.h>

#include <algorithm>
#include <string>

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
        return 0;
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
        DeleteFileW(fresh.c_str());
        return 0;
    }
    return 1;
}
