// Windows message boxes name the working folder as Windows shows it: a
// Japanese folder name, and characters outside the ANSI code page that a
// Shift-JIS path would lose, come through whole.
#ifdef _WIN32

#include "platform/platform.h"
#include "platform/win32/win32_text_codec.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::wstring currentFolder() {
    wchar_t buffer[MAX_PATH * 2];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH * 2, buffer);
    return std::wstring(buffer, n);
}

TEST(Win32MessageText, TheFolderShowsAsWindowsNamesIt) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring before = currentFolder();
    // 読み取り 専用, then é, 한 and 😀, which Shift-JIS does not have.
    for (const std::wstring& name : {std::wstring(L"\u8aad\u307f\u53d6\u308a \u5c02\u7528"),
                                    std::wstring(L"caf\u00e9 \ud55c \U0001F600")}) {
        const std::wstring folder = std::wstring(temp) + L"tavine-box " + name;
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
        const std::wstring shown = currentFolder();
        // "フォルダー" in Shift-JIS, the mark, then a second line.
        const std::string text = std::string("\x83t\x83H\x83\x8B\x83_\x81[ ") + PLATFORM_MESSAGE_FOLDER +
                                 " cannot be written\nsecond line";
        EXPECT_EQ(win32MessageText(text.c_str()),
                  L"\u30d5\u30a9\u30eb\u30c0\u30fc " + shown + L" cannot be written\nsecond line");
        EXPECT_NE(shown.find(name), std::wstring::npos);
        SetCurrentDirectoryW(before.c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

} // namespace

#endif
