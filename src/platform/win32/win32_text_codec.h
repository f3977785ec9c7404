#pragma once
// Between the parts of the Windows backend: game text (CP932) and file names
// to the wide strings the Windows API takes, and back.

#include <string>

// CP932 bytes (up to a NUL) to UTF-16; characters that are not CP932 become U+FFFD.
std::wstring win32Widen(const char* cp932);
std::wstring win32Widen(const char* cp932, size_t length);
// UTF-8 to UTF-16 (for text that is already UTF-8 inside the backend).
std::wstring win32WidenUtf8(const std::string& utf8);
// UTF-16 to UTF-8, for the terminal and error messages.
std::string win32Utf8(const std::wstring& wide);

// A message box's text as Windows shows it: the game's Shift-JIS text, with
// the working folder's wide path (every character of it) at the folder's
// mark (win32_working_folder.cpp).
std::wstring win32MessageText(const char* cp932);
