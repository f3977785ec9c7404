// The working folder on Windows: its path for messages, whether the player's
// files can be written there, and the lock that keeps a second game started
// in the same folder from overwriting the first one's progress and music. The
// lock is a named mutex for the folder: nothing is left in the folder, and it
// goes with the process however the process ends.
#include "platform/platform.h"
#include "platform/win32/win32_text_codec.h"

#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {

std::string folder;
HANDLE folderLock = nullptr;

std::wstring currentFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) {
            return std::wstring();
        }
        if (n < buffer.size()) {
            return std::wstring(buffer.data(), n);
        }
        buffer.resize(n + 1);
    }
}

std::string toCp932(const std::wstring& wide) {
    const int n = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    }
    return out;
}

} // namespace

// The name every game in this folder shares: folder names compare without case
// on Windows, and a mutex name may hold no backslash.
std::wstring win32FolderKey() {
    std::wstring key = currentFolder();
    for (wchar_t& c : key) {
        c = c == L'\\' ? L'/' : static_cast<wchar_t>(std::towlower(c));
    }
    return L"Local\\Tavine " + key;
}

std::wstring win32MessageText(const char* cp932) {
    std::wstring text;
    for (wchar_t c : win32Widen(cp932)) {
        if (c == static_cast<wchar_t>(PLATFORM_MESSAGE_FOLDER)) {
            text += currentFolder();
        } else {
            text += c;
        }
    }
    return text;
}

const char* platformWorkingFolder() {
    folder = toCp932(currentFolder());
    return folder.c_str();
}

int platformWorkingFolderWritable(const char** reason) {
    HANDLE probe = CreateFileW(L"tavine-write-check.tmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return 1;
    }
    if (reason != nullptr) {
        const DWORD error = GetLastError();
        *reason = error == ERROR_ACCESS_DENIED ? "Permission denied"
                  : error == ERROR_WRITE_PROTECT ? "Read-only file system"
                  : error == ERROR_DISK_FULL    ? "No space left on device"
                                                 : "the folder cannot be written";
    }
    return 0;
}

int platformLockWorkingFolder() {
    if (folderLock != nullptr) {
        return 1;
    }
    const std::wstring key = win32FolderKey();
    if (key.size() > MAX_PATH) {
        return -1;
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, key.c_str());
    if (mutex == nullptr) {
        return -1;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return 0;
    }
    folderLock = mutex;
    return 1;
}
