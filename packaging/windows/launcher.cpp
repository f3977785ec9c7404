// The Start-menu launcher of the installed game (tavine-launcher.exe). The
// game reads its archives ("ga", "wa", "ta", "type") from its working folder
// and writes the progress ("sa") and the music hand-over file ("temp.mid")
// there, but an installed game lives in Program Files, where a player may not
// write. So the launcher starts tavine.exe, from its own folder, in the
// player's folder %LOCALAPPDATA%\Tavine, after copying the game data there.
//
// Windows gives ordinary users no symbolic links, so the data is copied, and
// checked on every start: a copy this launcher made is refreshed when the
// installed data changes (an upgrade); a file of the player's own under one
// of those names (a modded "ta", say) is left as it is and used. The copies
// made are listed, with their sizes and times, in "installed-data.txt".
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

const wchar_t* const MEMBERS[] = {L"ga", L"wa", L"ta", L"type"};
const wchar_t* const RECORD = L"installed-data.txt";

void complain(const std::wstring& english, const std::wstring& japanese) {
    std::wstring text = japanese + L"\n\n" + english;
    MessageBoxW(nullptr, text.c_str(), L"Tavine～", MB_OK | MB_ICONERROR);
}

// What Windows says about the last failure, in the player's own language,
// as one line of a message ("" when it says nothing).
std::wstring systemReason(DWORD error) {
    if (error == ERROR_SUCCESS) {
        return std::wstring();
    }
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
    LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ')) {
        reason.pop_back();
    }
    return reason.empty() ? reason : L"\n(" + reason + L")";
}

// The player's way out when the folder for the progress cannot be used.
const wchar_t FOLDER_ADVICE_EN[] = L"\nCheck that the disk has room and that you may write there, then start Tavine again.";
const wchar_t FOLDER_ADVICE_JA[] = L"\nディスクの空きと、そのフォルダーに書き込めることを確かめてから、もう一度起動してください。";

std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return std::wstring();
        }
        if (n < path.size()) {
            path.resize(n);
            size_t slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
        }
        path.resize(path.size() * 2);
    }
}

// A file's size and last-write time, as one line of the record; empty when
// the file is missing or not a plain file.
std::wstring fileStamp(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::wstring();
    }
    uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    uint64_t time = (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    return std::to_wstring(size) + L" " + std::to_wstring(time);
}

// The record: "NAME SIZE TIME" a line, in UTF-16 of plain ASCII.
std::map<std::wstring, std::wstring> readRecord(const std::wstring& path) {
    std::map<std::wstring, std::wstring> record;
    FILE* file = _wfopen(path.c_str(), L"r");
    if (file == nullptr) {
        return record;
    }
    char line[256];
    while (fgets(line, sizeof line, file) != nullptr) {
        std::wstring text(line, line + strcspn(line, "\r\n"));
        size_t space = text.find(L' ');
        if (space != std::wstring::npos) {
            record[text.substr(0, space)] = text.substr(space + 1);
        }
    }
    fclose(file);
    return record;
}

bool writeRecord(const std::wstring& path, const std::map<std::wstring, std::wstring>& record) {
    std::wstring fresh = path + L".new";
    FILE* file = _wfopen(fresh.c_str(), L"w");
    if (file == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto& [name, stamp] : record) {
        ok = fwprintf(file, L"%ls %ls\n", name.c_str(), stamp.c_str()) > 0 && ok;
    }
    ok = fclose(file) == 0 && ok;
    return ok && MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// Brings the player's copies of the game data up to date. Returns false when
// a member is missing from the player's folder and cannot be copied there.
bool prepareData(const std::wstring& installed, const std::wstring& player) {
    const std::wstring recordPath = player + RECORD;
    std::map<std::wstring, std::wstring> record = readRecord(recordPath);
    bool changed = false;
    for (const wchar_t* member : MEMBERS) {
        const std::wstring source = installed + member;
        const std::wstring copy = player + member;
        const std::wstring want = fileStamp(source);
        const std::wstring have = fileStamp(copy);
        auto made = record.find(member);
        if (have == want) {
            // Up to date, and so a copy of ours even if the record lost it.
            if (made == record.end() || made->second != have) {
                record[member] = have;
                changed = true;
            }
            continue;
        }
        if (!have.empty() && (made == record.end() || made->second != have)) {
            continue; // the player's own file
        }
        // Copied under a temporary name and moved over the old copy, so that a
        // failure leaves a whole file, old or new. CopyFileW keeps the time.
        const std::wstring fresh = copy + L".new";
        if (CopyFileW(source.c_str(), fresh.c_str(), FALSE) &&
            MoveFileExW(fresh.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            record[member] = fileStamp(copy);
            changed = true;
        } else {
            DeleteFileW(fresh.c_str());
            if (have.empty()) {
                return false;
            }
        }
    }
    if (changed) {
        writeRecord(recordPath, record);
    }
    return true;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring installed = programFolder();
    const std::wstring game = installed + L"tavine.exe";
    if (installed.empty() || GetFileAttributesW(game.c_str()) == INVALID_FILE_ATTRIBUTES) {
        complain(L"The game program tavine.exe is missing. Please reinstall Tavine.",
                 L"ゲーム本体 tavine.exe が見つかりません。Tavine を入れ直してください。");
        return 1;
    }
    for (const wchar_t* member : MEMBERS) {
        if (fileStamp(installed + member).empty()) {
            complain(L"The game data \"" + std::wstring(member) + L"\" is missing. Please reinstall Tavine.",
                     L"ゲームデータ「" + std::wstring(member) +
                         L"」が見つかりません。Tavine を入れ直してください。");
            return 1;
        }
    }

    PWSTR localAppData = nullptr;
    std::wstring player;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &localAppData) == S_OK) {
        player = std::wstring(localAppData) + L"\\Tavine\\";
    }
    CoTaskMemFree(localAppData);
    if (player.empty() ||
        (!CreateDirectoryW(player.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)) {
        const std::wstring reason = systemReason(GetLastError());
        complain(L"Cannot create the folder for your progress:\n" + player + reason + FOLDER_ADVICE_EN,
                 L"進行状況を保存するフォルダーを作れません。\n" + player + reason + FOLDER_ADVICE_JA);
        return 1;
    }
    if (!prepareData(installed, player)) {
        const std::wstring reason = systemReason(GetLastError());
        complain(L"Cannot copy the game data into the folder for your progress:\n" + player + reason +
                     FOLDER_ADVICE_EN,
                 L"進行状況を保存するフォルダーにゲームデータをコピーできません。\n" + player + reason +
                     FOLDER_ADVICE_JA);
        return 1;
    }

    std::wstring commandLine = L"\"" + game + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(game.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, player.c_str(),
                        &startup, &process)) {
        const std::wstring reason = systemReason(GetLastError());
        complain(L"Cannot start the game program:\n" + game + reason + L"\nPlease reinstall Tavine.",
                 L"ゲームを起動できません。\n" + game + reason + L"\nTavine を入れ直してください。");
        return 1;
    }
    CloseHandle(process.hThread);
    // The launcher ends with the game and passes on its exit code.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
