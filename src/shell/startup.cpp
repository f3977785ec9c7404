// Before the game starts: the command line, then the checks that tell a
// player why the game cannot run (or what will not work) instead of showing
// a black window or losing the progress in silence.

#include "shell/startup.h"

#include "archive/archive_index.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <string>

#ifndef TAVINE_VERSION
#define TAVINE_VERSION "0"
#endif

namespace {

constexpr const char* DATA_FILES[] = {"ga", "wa", "ta", "type"};
constexpr const char* ARCHIVES[] = {"ga", "wa", "ta"};
// "ＭＳ ゴシック" in Shift-JIS: the face every text of the game asks for.
constexpr char GOTHIC[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr char CAPTION[] = "Tavine";

// Once on standard error, line by line, and once in a message box (in the
// window when there is one, else the desktop's own).
void tell(const std::string& text, bool owned) {
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::fprintf(stderr, "tavine: %s\n", text.substr(from, end - from).c_str());
        from = end + 1;
    }
    std::fflush(stderr);
    platformMessageBox(text.c_str(), CAPTION,
                       PLATFORM_MESSAGE_WARNING | (owned ? PLATFORM_MESSAGE_OWNED : PLATFORM_MESSAGE_PLAIN));
}

std::string folderName() {
    std::string folder = platformWorkingFolder();
    return folder.empty() ? std::string("the working folder") : folder;
}

bool readable(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return false;
    }
    const bool some = std::fgetc(file) != EOF;
    std::fclose(file);
    return some;
}

// An archive the game can read: a tar file with at least one member, every
// member a gzip file (random bytes can pass for a tar header or two).
bool archiveWhole(const char* name) {
    ArchiveIndex* index = archiveOpen(name);
    bool whole = index != nullptr;
    int32_t members = 0;
    for (int32_t i = 0; whole && i < index->count; ++i) {
        const ArchiveEntry& entry = index->entries[i];
        if (entry.header[0] == '\0') {
            continue; // the blocks of zeros that end a tar file
        }
        ++members;
        unsigned char magic[2] = {0, 0};
        whole = entry.size >= 18 && std::fseek(index->file, entry.dataOffset, SEEK_SET) == 0 &&
                std::fread(magic, 1, 2, index->file) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
    }
    archiveClose(index);
    return whole && members > 0;
}

std::string listed(const std::string& list, const char* name) {
    return list.empty() ? std::string(name) : list + ", " + name;
}

const char HOW_TO_START[] = "Start Tavine with the command \"tavine\" or from the desktop menu,\n"
                            "or from a folder that holds the game's data (such as build/data).";

} // namespace

// The game itself takes no command line: --help and --version are answered,
// anything else is ignored (a desktop or a launcher may pass what it likes)
// with a note on standard error, and the game starts.
int startupCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
            std::printf("Usage: tavine [--help | --version]\n"
                        "Tavine, a Japanese typing battle game.\n"
                        "\n"
                        "Plays the game whose data (ga, wa, ta and type) is in the working folder,\n"
                        "and keeps the player's progress (sa) there. The command \"tavine\" of an\n"
                        "installed game prepares such a folder for you, ~/.local/share/tavine.\n"
                        "Any other argument is ignored.\n"
                        "\n"
                        "  -h, --help     show this help and exit\n"
                        "      --version  show the version and exit\n");
            return 0;
        }
        if (std::strcmp(option, "--version") == 0) {
            std::printf("Tavine %s\n", TAVINE_VERSION);
            return 0;
        }
    }
    if (argc > 1) {
        std::fprintf(stderr, "tavine: arguments ignored (the game takes none but --help and --version)\n");
        std::fflush(stderr);
    }
    return -1;
}

int startupBeforeWindow() {
    PlatformFont* font = platformFontCreate(GOTHIC, 16, 400);
    if (font == nullptr) {
        tell("Tavine cannot start: no Japanese font was found, so no text could be shown.\n"
             "Install the package fonts-noto-cjk (sudo apt install fonts-noto-cjk)\n"
             "and start Tavine again.",
             false);
        return 0;
    }
    platformFontDestroy(font);

    std::string missing;
    int present = 0;
    for (const char* name : DATA_FILES) {
        if (readable(name)) {
            ++present;
        } else {
            missing = listed(missing, name);
        }
    }
    if (present == 0) {
        tell("Tavine cannot start: the folder " + folderName() + " holds no game\n"
             "(the game's data files ga, wa, ta and type are not there).\n" + HOW_TO_START,
             false);
        return 0;
    }
    if (!missing.empty()) {
        tell("Tavine cannot start: in the folder " + folderName() + " the game's data file(s)\n" + missing +
                 " are missing or empty.\nReinstall Tavine, or build the game's data again.",
             false);
        return 0;
    }
    std::string damaged;
    for (const char* name : ARCHIVES) {
        if (!archiveWhole(name)) {
            damaged = listed(damaged, name);
        }
    }
    if (!damaged.empty()) {
        tell("Tavine cannot start: the game's data file(s) " + damaged + " in the folder\n" + folderName() +
                 " are damaged (not archives of the game).\n"
                 "Reinstall Tavine, or build the game's data again (cmake --build build --target tavine_data).",
             false);
        return 0;
    }

    if (platformLockWorkingFolder() == 0) {
        const bool raised = platformRaiseRunningGame() == 1;
        tell("Tavine is already running in the folder " + folderName() + ".\n" +
                 (raised ? "Its window has been brought to the front: play on there.\n"
                         : "Switch to its window and play on there.\n") +
                 "Two games in one folder would overwrite each other's progress.",
             false);
        return 0;
    }
    return 1;
}

void startupAfterWindow() {
    const char* reason = nullptr;
    if (platformWorkingFolderWritable(&reason) != 1) {
        tell("Your progress will not be saved: the folder " + folderName() + "\ncannot be written (" +
                 (reason != nullptr ? reason : "no permission") +
                 "). The music will not play either.\n"
                 "Make the folder writable, or start Tavine with the command \"tavine\",\n"
                 "which keeps your progress in ~/.local/share/tavine.",
             true);
    }
}
