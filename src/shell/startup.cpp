// Before the game starts: the command line, then the checks that tell a
// player why the game cannot run (or what will not work) instead of showing
// a black window or losing the progress in silence.

#include "shell/startup.h"

#include "archive/archive_check.h"
#include "archive/archive_index.h"
#include "platform/platform.h"
#include "scenes/records.h"
#include "typing/kana_table_check.h"

#include <cstdio>
#include <cstring>
#include <string>

#ifndef TAVINE_VERSION
#define TAVINE_VERSION "0"
#endif

namespace {

constexpr const char* DATA_FILES[] = {"ga", "wa", "ta", "type"};
constexpr const char* ARCHIVES[] = {"ga", "wa", "ta"};
// The player's files, each replaced whole through a new file beside it.
constexpr const char* PLAYER_FILES[] = {"sa", RECORDS_FILE};
// "ＭＳ ゴシック" in Shift-JIS: the face every text of the game asks for.
constexpr char GOTHIC[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr char CAPTION[] = "Tavine";

// Once on standard error, line by line, and once in a message box (in the
// window when there is one, else the desktop's own).
// The folder is named by the platform's mark: the box puts in the path as
// the system has it, and so does standard error.
void tell(const std::string& text, bool owned) {
    std::string plain;
    for (char c : text) {
        if (c == PLATFORM_MESSAGE_FOLDER) {
            plain += platformWorkingFolder();
        } else {
            plain += c;
        }
    }
    size_t from = 0;
    while (from <= plain.size()) {
        size_t end = plain.find('\n', from);
        if (end == std::string::npos) {
            end = plain.size();
        }
        std::fprintf(stderr, "tavine: %s\n", plain.substr(from, end - from).c_str());
        from = end + 1;
    }
    std::fflush(stderr);
    platformMessageBox(text.c_str(), CAPTION,
                       PLATFORM_MESSAGE_WARNING | (owned ? PLATFORM_MESSAGE_OWNED : PLATFORM_MESSAGE_PLAIN));
}

std::string folderName() {
    const bool known = platformWorkingFolder()[0] != '\0';
    return known ? std::string(1, PLATFORM_MESSAGE_FOLDER) : std::string("the working folder");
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

// ---------------------------------------------------------------- what the player is told
//
// On Windows in Japanese with the English beside it (a Windows message box
// can always show Japanese), with a Windows player's way out; elsewhere in
// English, with the Linux installation's. The folder is the platform's mark
// (folderName), put in by the box as the player spelled it.

#ifdef _WIN32

// 日本語のフォントが見つからないため、文字を表示できません。⏎Tavine を入れ直すか（同梱の IPAゴシックが使われます）、⏎「設定」→「時刻と言語」→「言語」で日本語を追加してから、⏎もう一度起動してください。
constexpr char JA_NO_FONT[] = "\x93\xFA\x96{\x8C\xEA\x82\xCC\x83t\x83H\x83\x93\x83g\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE7\x82\xC8\x82\xA2\x82\xBD\x82\xDF\x81" "A\x95\xB6\x8E\x9A\x82\xF0\x95\\\x8E\xA6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B\nTavine \x82\xF0\x93\xFC\x82\xEA\x92\xBC\x82\xB7\x82\xA9\x81i\x93\xAF\x8D\xAB\x82\xCC IPA\x83S\x83V\x83" "b\x83N\x82\xAA\x8Eg\x82\xED\x82\xEA\x82\xDC\x82\xB7\x81j\x81" "A\n\x81u\x90\xDD\x92\xE8\x81v\x81\xA8\x81u\x8E\x9E\x8D\x8F\x82\xC6\x8C\xBE\x8C\xEA\x81v\x81\xA8\x81u\x8C\xBE\x8C\xEA\x81v\x82\xC5\x93\xFA\x96{\x8C\xEA\x82\xF0\x92\xC7\x89\xC1\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x81" "A\n\x82\xE0\x82\xA4\x88\xEA\x93x\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
// フォルダー
constexpr char JA_FOLDER[] = "\x83t\x83H\x83\x8B\x83_\x81[";
// にはゲームのデータ（ga, wa, ta, type）がないため、起動できません。⏎スタートメニューの「Tavine～」から起動するか、zip 版は⏎展開したフォルダーの tavine.exe を起動してください。
constexpr char JA_NO_GAME[] = "\x82\xC9\x82\xCD\x83Q\x81[\x83\x80\x82\xCC\x83" "f\x81[\x83^\x81iga, wa, ta, type\x81j\x82\xAA\x82\xC8\x82\xA2\x82\xBD\x82\xDF\x81" "A\x8BN\x93\xAE\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B\n\x83X\x83^\x81[\x83g\x83\x81\x83j\x83\x85\x81[\x82\xCC\x81uTavine\x81`\x81v\x82\xA9\x82\xE7\x8BN\x93\xAE\x82\xB7\x82\xE9\x82\xA9\x81" "Azip \x94\xC5\x82\xCD\n\x93W\x8AJ\x82\xB5\x82\xBD\x83t\x83H\x83\x8B\x83_\x81[\x82\xCC tavine.exe \x82\xF0\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
// のゲームデータ
constexpr char JA_MISSING_IN[] = "\x82\xCC\x83Q\x81[\x83\x80\x83" "f\x81[\x83^";
// がないか空のため、起動できません。⏎Tavine を入れ直してください（zip 版は展開し直してください）。
constexpr char JA_MISSING[] = "\x82\xAA\x82\xC8\x82\xA2\x82\xA9\x8B\xF3\x82\xCC\x82\xBD\x82\xDF\x81" "A\x8BN\x93\xAE\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B\nTavine \x82\xF0\x93\xFC\x82\xEA\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81izip \x94\xC5\x82\xCD\x93W\x8AJ\x82\xB5\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81j\x81" "B";
// が壊れているため、起動できません。⏎Tavine を入れ直してください（zip 版は展開し直してください）。
constexpr char JA_DAMAGED[] = "\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xBD\x82\xDF\x81" "A\x8BN\x93\xAE\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B\nTavine \x82\xF0\x93\xFC\x82\xEA\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81izip \x94\xC5\x82\xCD\x93W\x8AJ\x82\xB5\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81j\x81" "B";
// で Tavine はすでに起動しています。
constexpr char JA_RUNNING[] = "\x82\xC5 Tavine \x82\xCD\x82\xB7\x82\xC5\x82\xC9\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";
// そのウィンドウを前面に出しました。そちらで続けてください。
constexpr char JA_RAISED[] = "\x82\xBB\x82\xCC\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x82\xF0\x91O\x96\xCA\x82\xC9\x8Fo\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\x82\xBB\x82\xBF\x82\xE7\x82\xC5\x91\xB1\x82\xAF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
// そのウィンドウに切り替えて、そちらで続けてください。
constexpr char JA_SWITCH[] = "\x82\xBB\x82\xCC\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x82\xC9\x90\xD8\x82\xE8\x91\xD6\x82\xA6\x82\xC4\x81" "A\x82\xBB\x82\xBF\x82\xE7\x82\xC5\x91\xB1\x82\xAF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
// 同じフォルダーで二つ起動すると、進行状況を上書きし合います。
constexpr char JA_TWO[] = "\x93\xAF\x82\xB6\x83t\x83H\x83\x8B\x83_\x81[\x82\xC5\x93\xF1\x82\xC2\x8BN\x93\xAE\x82\xB7\x82\xE9\x82\xC6\x81" "A\x90i\x8Ds\x8F\xF3\x8B\xB5\x82\xF0\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x8D\x87\x82\xA2\x82\xDC\x82\xB7\x81" "B";
// に書き込めないため、進行状況は保存されません。音楽も鳴りません。⏎フォルダーを書き込めるようにするか、zip 版はデスクトップや⏎ドキュメントなど書き込めるフォルダーに展開し直してください。⏎スタートメニューから起動すると %LOCALAPPDATA%\Tavine に保存されます。
constexpr char JA_UNWRITABLE[] = "\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xC8\x82\xA2\x82\xBD\x82\xDF\x81" "A\x90i\x8Ds\x8F\xF3\x8B\xB5\x82\xCD\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B\x89\xB9\x8Ay\x82\xE0\x96\xC2\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\n\x83t\x83H\x83\x8B\x83_\x81[\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xE9\x82\xE6\x82\xA4\x82\xC9\x82\xB7\x82\xE9\x82\xA9\x81" "Azip \x94\xC5\x82\xCD\x83" "f\x83X\x83N\x83g\x83" "b\x83v\x82\xE2\n\x83h\x83L\x83\x85\x83\x81\x83\x93\x83g\x82\xC8\x82\xC7\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xE9\x83t\x83H\x83\x8B\x83_\x81[\x82\xC9\x93W\x8AJ\x82\xB5\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n\x83X\x83^\x81[\x83g\x83\x81\x83j\x83\x85\x81[\x82\xA9\x82\xE7\x8BN\x93\xAE\x82\xB7\x82\xE9\x82\xC6 %LOCALAPPDATA%\\Tavine \x82\xC9\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81" "B";

std::string both(const std::string& japanese, const std::string& english) { return japanese + "\n\n" + english; }

const char REINSTALL[] = "Reinstall Tavine, or unpack the zip again.";

std::string noFontText() {
    return both(JA_NO_FONT, "Tavine cannot start: no Japanese font was found, so no text could be shown.\n"
                            "Reinstall Tavine (it brings the IPAGothic font), or add Japanese\n"
                            "in Settings > Time & language > Language, and start Tavine again.");
}

std::string noGameText(const std::string& folder) {
    return both(std::string(JA_FOLDER) + "\n" + folder + "\n" + JA_NO_GAME,
                "Tavine cannot start: the folder\n" + folder + "\nholds no game (the game's data files ga, wa, ta and type are not there).\n"
                "Start Tavine from the Start menu or, from the zip,\n"
                "start tavine.exe in the folder you unpacked it into.");
}

std::string missingText(const std::string& folder, const std::string& missing) {
    return both(std::string(JA_FOLDER) + "\n" + folder + "\n" + JA_MISSING_IN + " " + missing + " " + JA_MISSING,
                "Tavine cannot start: in the folder\n" + folder + "\nthe game's data file(s) " + missing +
                    " are missing or empty.\n" + REINSTALL);
}

std::string damagedText(const std::string& folder, const std::string& damaged, const std::string& details) {
    return both(std::string(JA_FOLDER) + "\n" + folder + "\n" + JA_MISSING_IN + " " + damaged + " " + JA_DAMAGED,
                "Tavine cannot start: the game's data file(s) " + damaged + " in the folder\n" + folder +
                    "\nare damaged:\n" + details + REINSTALL);
}

std::string runningText(const std::string& folder, bool raised) {
    return both(std::string(JA_FOLDER) + "\n" + folder + "\n" + JA_RUNNING + "\n" + (raised ? JA_RAISED : JA_SWITCH) +
                    "\n" + JA_TWO,
                "Tavine is already running in the folder\n" + folder + "\n" +
                    (raised ? "Its window has been brought to the front: play on there.\n"
                            : "Switch to its window and play on there.\n") +
                    "Two games in one folder would overwrite each other's progress.");
}

std::string unwritableText(const std::string& folder, const char* reason) {
    return both(std::string(JA_FOLDER) + "\n" + folder + "\n" + JA_UNWRITABLE,
                "Your progress will not be saved: the folder\n" + folder + "\ncannot be written (" +
                    (reason != nullptr ? reason : "no permission") +
                    "). The music will not play either.\n"
                    "Make the folder writable, or unpack the zip into a folder you may write to\n"
                    "(your desktop or documents). Started from the Start menu, Tavine keeps\n"
                    "your progress in %LOCALAPPDATA%\\Tavine.");
}

#else

const char HOW_TO_START[] = "Start Tavine with the command \"tavine\" or from the desktop menu,\n"
                            "or from a folder that holds the game's data (such as build/data).";

std::string noFontText() {
    return "Tavine cannot start: no Japanese font was found, so no text could be shown.\n"
           "Install the package fonts-noto-cjk (sudo apt install fonts-noto-cjk)\n"
           "and start Tavine again.";
}

std::string noGameText(const std::string& folder) {
    return "Tavine cannot start: the folder " + folder + " holds no game\n"
           "(the game's data files ga, wa, ta and type are not there).\n" + HOW_TO_START;
}

std::string missingText(const std::string& folder, const std::string& missing) {
    return "Tavine cannot start: in the folder " + folder + " the game's data file(s)\n" + missing +
           " are missing or empty.\nReinstall Tavine, or build the game's data again.";
}

std::string damagedText(const std::string& folder, const std::string& damaged, const std::string& details) {
    return "Tavine cannot start: the game's data file(s) " + damaged + " in the folder\n" + folder +
           " are damaged:\n" + details +
           "Reinstall Tavine, or build the game's data again\n(cmake --build build --target tavine_data).";
}

std::string runningText(const std::string& folder, bool raised) {
    return "Tavine is already running in the folder " + folder + ".\n" +
           (raised ? "Its window has been brought to the front: play on there.\n"
                   : "Switch to its window and play on there.\n") +
           "Two games in one folder would overwrite each other's progress.";
}

std::string unwritableText(const std::string& folder, const char* reason) {
    return "Your progress will not be saved: the folder " + folder + "\ncannot be written (" +
           (reason != nullptr ? reason : "no permission") +
           "). The music will not play either.\n"
           "Make the folder writable, or start Tavine with the command \"tavine\",\n"
           "which keeps your progress in ~/.local/share/tavine.";
}

#endif

// What a data check found: the damaged files' names, and a line for each
// saying what is wrong with it.
struct DataDamage {
    std::string files;
    std::string details;
};

// The box in the window is 640 pixels wide: a why in brackets goes on a
// line of its own.
void addDamage(DataDamage& damage, const char* file, const std::string& what) {
    damage.files = listed(damage.files, file);
    std::string line = std::string(file) + ": " + what;
    const size_t bracket = line.find(" (");
    if (bracket != std::string::npos) {
        line[bracket] = '\n';
    }
    damage.details += line + "\n";
}

void checkArchiveMembers(DataDamage& damage, const char* name) {
    ArchiveDamage found;
    if (archiveCheck(name, &found) != 1) {
        addDamage(damage, name,
                  found.member[0] != '\0' ? std::string("its member ") + found.member + " " + found.what
                                           : std::string("the archive ") + found.what);
    }
}

void checkKanaTable(DataDamage& damage) {
    KanaTableDamage found;
    if (kanaTableCheck("type", &found) != 1) {
        addDamage(damage, "type",
                  "the kana table is damaged" +
                      (found.line > 0 ? " on line " + std::to_string(found.line) : std::string()) + ":\n" +
                      found.what);
    }
}

void tellDamaged(const DataDamage& damage, bool owned) {
    tell(damagedText(folderName(), damage.files, damage.details), owned);
}

// Every member of every archive is read to its end and checked against its
// checksum. That takes tens of milliseconds for the pictures, so it is work
// beside the game (platform.h), begun before anything else: it runs beside
// the platform's start, the font check and the window's creation, and is
// waited for once the window shows, before anything has been written or
// played. A process forked meanwhile (the session bus's helper that the
// platform's start may fork, the desktop's message box) waits for the
// check's pause between two members, where it holds no lock.
class MemberCheck {
public:
    void start() {
        finish();
        damage_ = DataDamage();
        work_ = platformWorkStart([](void* self) { static_cast<MemberCheck*>(self)->run(); }, this);
    }
    bool started() const { return work_ != nullptr; }
    const DataDamage& finish() {
        platformWorkFinish(work_);
        work_ = nullptr;
        return damage_;
    }
    ~MemberCheck() { finish(); }

private:
    void run() {
        for (const char* name : ARCHIVES) {
            checkArchiveMembers(damage_, name);
        }
    }
    PlatformWork* work_ = nullptr;
    DataDamage damage_;
};

MemberCheck memberCheck;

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

void startupBeginDataCheck() {
    memberCheck.start();
}

void startupEndDataCheck() {
    memberCheck.finish();
}

int startupBeforeWindow() {
    // A start that ends here ends the member check too: no later start may
    // take its result, found in a folder as it was then.
    struct EndCheckUnlessGoingOn {
        bool goingOn = false;
        ~EndCheckUnlessGoingOn() {
            if (!goingOn) {
                memberCheck.finish();
            }
        }
    } check;
    PlatformFont* font = platformFontCreate(GOTHIC, 16, 900); // as the game draws its text
    if (font == nullptr) {
        tell(noFontText(), false);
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
        tell(noGameText(folderName()), false);
        return 0;
    }
    if (!missing.empty()) {
        tell(missingText(folderName(), missing), false);
        return 0;
    }
    DataDamage damaged;
    for (const char* name : ARCHIVES) {
        if (!archiveWhole(name)) {
            addDamage(damaged, name, "it is not an archive of the game");
        }
    }
    checkKanaTable(damaged);
    if (!damaged.files.empty()) {
        tellDamaged(damaged, false);
        return 0;
    }

    if (platformLockWorkingFolder() == 0) {
        const bool raised = platformRaiseRunningGame() == 1;
        tell(runningText(folderName(), raised), false);
        return 0;
    }
    // The new file of a save that a kill cut short: the old file is whole.
    for (const char* name : PLAYER_FILES) {
        platformReplaceFileTidy(name);
    }
    if (!memberCheck.started()) {
        memberCheck.start(); // a start that did not begin with it (the tests')
    }
    check.goingOn = true;
    return 1;
}

int startupAfterWindow() {
    const DataDamage& damaged = memberCheck.finish();
    if (!damaged.files.empty()) {
        tellDamaged(damaged, true);
        return 0;
    }
    const char* reason = nullptr;
    if (platformWorkingFolderWritable(&reason) != 1) {
        tell(unwritableText(folderName(), reason), true);
    }
    return 1;
}
