// Scene shots (see data_check.h): event scripts played by the game's own
// event scene on the headless backend, every step written as a PNG, so that
// a script can be read with its pictures the way a player sees them.

#include "tools/data_check.h"

#include "platform/headless/headless.h"
#include "scenes/event.h"
#include "shell/input.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int32_t STEP_LIMIT = 100;

// Script names come from the data: as file names they keep only letters,
// digits, '_', '-' and inner dots, so that none reaches outside the folder.
std::string fileNameOf(const std::string& script) {
    std::string name;
    for (char c : script) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || (c == '.' && !name.empty());
        name += plain ? c : '_';
    }
    return name.empty() ? "_" : name;
}

// One script from its opening picture to its end; false when a picture
// could not be written.
bool shootScript(const std::string& script, const std::filesystem::path& outDir, std::vector<std::string>* written) {
    openEvent(script.c_str());
    headlessAdvanceClock(EVENT_OPENING_PAUSE + 1);
    eventTick(INPUT_NONE); // past the pause: the first step shows by itself
    bool ok = true;
    for (int32_t step = 0; step < STEP_LIMIT && ok; ++step) {
        char name[32];
        std::snprintf(name, sizeof name, "_%02d.png", step);
        std::string path = (outDir / (fileNameOf(script) + name)).string();
        ok = eventScreen() != nullptr && dataWritePng(eventScreen(), path.c_str()) == 1;
        if (ok && written) written->push_back(path);
        headlessAdvanceClock(1);
        if (eventTick(INPUT_ENTER) == 0) break;
    }
    closeEvent();
    return ok;
}

} // namespace

int dataSceneShots(const char* folder, const char* outDir, const std::vector<std::string>& scripts,
                   std::vector<std::string>* written) {
    std::error_code error;
    std::filesystem::path out = std::filesystem::absolute(outDir, error);
    if (error || !std::filesystem::is_directory(out, error)) return 0;
    std::vector<std::string> names = scripts;
    if (names.empty()) {
        DataCheckReport report;
        if (!dataCheckFolder(folder, &report)) return 0;
        names = report.scripts;
    }
    std::filesystem::path previous = std::filesystem::current_path(error);
    if (error) return 0;
    std::filesystem::current_path(folder, error);
    if (error) return 0;
    headlessReset();
    bool ok = true;
    for (const std::string& script : names) ok = shootScript(script, out, written) && ok;
    eventResetNames();
    std::filesystem::current_path(previous, error);
    return ok ? 1 : 0;
}
