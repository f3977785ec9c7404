// Stands in for tavine.exe in the installer test: writes the folder it was
// started in to "probe.txt" there, in UTF-8, and ends with exit code 7, so
// the test sees where the launcher ran the game and that its code came back.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain() {
    wchar_t folder[MAX_PATH * 2];
    DWORD n = GetCurrentDirectoryW(MAX_PATH * 2, folder);
    if (n == 0 || n >= MAX_PATH * 2) {
        return 1;
    }
    int bytes = WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(n), text.data(), bytes, nullptr, nullptr);
    FILE* file = std::fopen("probe.txt", "wb");
    if (file == nullptr) {
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fprintf(file, "\n");
    return std::fclose(file) == 0 ? 7 : 1;
}
