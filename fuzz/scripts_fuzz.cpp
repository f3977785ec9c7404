// Any bytes as an event script, played by the event scene: opened, past the
// opening pause, and advanced with Enter until it ends. The archives hold
// the balloons, a background and a song, so that the script's commands find
// something to draw and play. Only the first 160 bytes count. Checks that the scene ends after at most one
// advance a line, and that the names stay terminated inside their slots.

#include "platform/headless/headless.h"
#include "scenes/event.h"
#include "shell/input.h"
#include "support/battle_fixture.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

void checkName(const char* name) {
    if (std::memchr(name, '\0', EVENT_NAME_SIZE) == nullptr) {
        std::abort();
    }
}

} // namespace

// fontconfig keeps process-wide caches that it fills on first use of a
// lookup, some time into a long run; the leak checker sees those as leaks of
// the run that happened to trigger them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TempDir scratch;
    if (scratch.path().empty()) {
        std::abort();
    }
    // Small pictures: drawing cost stays low, and every command finds one.
    const auto picture = [](int32_t size, FixtureColor colour) {
        return fixtureBitmap(FixturePicture(size, size, colour));
    };
    const bool written = writeArchive("ga", {{"fhigh.bgz", picture(8, {255, 0, 255})},
                                             {"flow.bgz", picture(8, {0, 255, 0})},
                                             {"b", picture(16, {40, 40, 90})},
                                             {"f", picture(8, {200, 100, 0})}});
    if (!written || !writeArchive("wa", {{"m", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)}})) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    headlessReset();
    // The first 160 bytes are the script: enough for a preamble and a
    // score of commands, and each run stays short (every balloon is a keyed copy
    // of 380 x 150 pixels).
    const std::string script(reinterpret_cast<const char*>(data), size < 160 ? size : 160);
    if (!writeArchive("ta", {{"s", script}})) {
        return 0;
    }
    size_t lines = 1;
    for (char c : script) {
        lines += c == '\n' ? 1 : 0;
    }
    headlessSetClock(1000);
    openEvent("s");
    restartEventClock();
    headlessAdvanceClock(EVENT_OPENING_PAUSE + 1);
    if (eventTick(INPUT_NONE) != 1) {
        std::abort();
    }
    size_t advances = 0;
    while (eventTick(INPUT_ENTER) == 1) {
        if (++advances > lines + 1) {
            std::abort(); // every advance reads at least one line
        }
    }
    checkName(eventEnemyName());
    checkName(eventPlayerName());
    closeEvent();
    return 0;
}
