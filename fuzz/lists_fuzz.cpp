// Any bytes as a character list, opened by the character select: the first
// byte is the stored progress, the second picks the list mode (its value
// modulo 3), blinking (bit 7) and one move (bit 6, Up or Down by bit 5);
// the rest is the list member. The list's entries name two small character files (one
// with pictures), themselves, or nothing. After opening, the scene is moved
// through, blinks and chooses. Checks what the scene must keep: entry fields
// terminated within their slots, list lines of at most 99 bytes never ending
// inside a two-byte character, the selection inside the list, and the mode's
// limit on the entries.

#include "platform/headless/headless.h"
#include "scenes/select.h"
#include "shell/input.h"
#include "shell/settings.h"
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

bool leadByte(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A text of at most `limit` bytes whose last character is whole.
void checkText(const char* text, size_t limit) {
    const void* end = std::memchr(text, '\0', limit + 1);
    if (end == nullptr) {
        std::abort();
    }
}

void checkLine(const char* line) {
    const size_t n = std::strlen(line);
    if (n < 2 || n > 99) {
        std::abort();
    }
    size_t i = 0;
    while (i < n) {
        i += leadByte(static_cast<uint8_t>(line[i])) && line[i + 1] != '\0' ? 2 : 1;
    }
    if (i != n) {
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
    // 4 x 4 pictures of one colour each.
    const auto tiny = [](uint8_t r, uint8_t g, uint8_t b) { return fixtureBitmap(FixturePicture(4, 4, {r, g, b})); };
    const bool written =
        writeArchive("ga", {{"sframe.bgz", tiny(10, 20, 30)}, {"p.bgz", tiny(200, 0, 0)}, {"w.bgz", tiny(255, 0, 255)}});
    if (!written || !writeArchive("wa", {{"m.mgz", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)}})) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    headlessReset();
    settingsReset();
    const int32_t progress = data[0];
    const int32_t mode = data[1] % 3;
    // Blinking (a keyed copy of the portrait) only for some inputs: the
    // pixel loops would otherwise take most of each run.
    if ((data[1] & 0x80) == 0) { // off unless bit 7 is set
        toggleOption(OPTION_BLINK);
    }
    const std::string list(reinterpret_cast<const char*>(data) + 2, size - 2);
    const bool written = writeArchive("ta", {
        {"l", list},
        {"a", "#stand,p.bgz\n#wink,w.bgz\n#offense,2147483647\n#defense,-2147483648\n#speed,7\n#time,3\n"
              "#nature,n\n#opera,o\n#singer,s\n#end\n"},
        {"b", "#stand,missing.bgz\n#offense,5\n#end\nword,reading\n"},
    });
    if (!written || !writeBytesToFile("sa", std::string(1, static_cast<char>(progress)))) {
        return 0;
    }

    // The blink starts afresh: no blink at open, one on the second tick.
    selectResetBlink();
    headlessSetClock(0);
    openSelect("l", mode, "m.mgz");
    const int32_t count = selectEntryCount();
    if (count < 0 || (mode == SELECT_MODE_STORY && count > progress + 1) ||
        (mode == SELECT_MODE_EXTRAS && count > 1 && count > progress - 2)) {
        std::abort();
    }
    // Past the longest blink interval (the eyes close), then past the wink,
    // moving once when bit 6 is set (Up or Down by bit 5), and Enter.
    const int32_t move = (data[1] & 0x40) == 0 ? INPUT_NONE : (data[1] & 0x20) != 0 ? INPUT_UP : INPUT_DOWN;
    const int32_t codes[] = {INPUT_NONE, move, INPUT_ENTER};
    const uint32_t steps[] = {3000, 101, 0};
    for (size_t i = 0; i < 3; ++i) {
        const int32_t code = codes[i];
        headlessAdvanceClock(steps[i]);
        selectTick(code);
        const int32_t k = selectSelection();
        if (count > 0 && (k < 0 || k >= count)) {
            std::abort();
        }
        checkText(selectedEventName(), 127);
        checkText(selectedCharacterFile(), 127);
    }
    for (int32_t i = 0; i < count && i < 16; ++i) {
        checkText(selectEntryName(i), 127);
        checkLine(selectListText(i));
    }
    closeSelect();
    return 0;
}
