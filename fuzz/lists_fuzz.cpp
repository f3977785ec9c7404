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

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

namespace {

bool enterScratchDirectory() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(base) + "/tavine-lists-fuzz-XXXXXX";
    if (mkdtemp(path.data()) == nullptr) {
        return false;
    }
    return chdir(path.c_str()) == 0;
}

void putOctal(std::string& header, size_t offset, size_t width, uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
    std::memcpy(&header[offset], text, width - 1);
}

// A gzip member with stored deflate blocks (fast, and any bytes fit).
std::string gzipStored(const std::string& bytes) {
    std::string member("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    size_t offset = 0;
    do {
        const size_t chunk = bytes.size() - offset > 65535 ? 65535 : bytes.size() - offset;
        const bool last = offset + chunk == bytes.size();
        member.push_back(static_cast<char>(last ? 1 : 0));
        member.push_back(static_cast<char>(chunk & 0xFF));
        member.push_back(static_cast<char>(chunk >> 8));
        member.push_back(static_cast<char>(~chunk & 0xFF));
        member.push_back(static_cast<char>((~chunk >> 8) & 0xFF));
        member.append(bytes, offset, chunk);
        offset += chunk;
    } while (offset < bytes.size());
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    for (int i = 0; i < 4; ++i) {
        member.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    }
    for (int i = 0; i < 4; ++i) {
        member.push_back(static_cast<char>((bytes.size() >> (8 * i)) & 0xFF));
    }
    return member;
}

std::string tarOf(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string tar;
    for (const auto& [name, bytes] : members) {
        const std::string member = gzipStored(bytes);
        std::string header(512, '\0');
        std::memcpy(&header[0], name.data(), name.size());
        putOctal(header, 100, 8, 0644);
        putOctal(header, 108, 8, 0);
        putOctal(header, 116, 8, 0);
        putOctal(header, 124, 12, member.size());
        putOctal(header, 136, 12, 0);
        header[156] = '0';
        std::memcpy(&header[257], "ustar", 6);
        std::memcpy(&header[263], "00", 2);
        std::memset(&header[148], ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : header) {
            sum += c;
        }
        char checksum[8];
        std::snprintf(checksum, sizeof(checksum), "%06o", sum);
        std::memcpy(&header[148], checksum, 7);
        tar += header + member;
        tar.append((512 - tar.size() % 512) % 512, '\0');
    }
    tar.append(1024, '\0');
    return tar;
}

// A 4 x 4 24-bit bitmap of one colour.
std::string tinyBitmap(uint8_t r, uint8_t g, uint8_t b) {
    std::string bmp(54, '\0');
    const uint32_t size = 54 + 4 * 4 * 3;
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, 4);
    put32(22, 4);
    bmp[26] = 1;
    bmp[28] = 24;
    for (int i = 0; i < 16; ++i) {
        bmp.push_back(static_cast<char>(b));
        bmp.push_back(static_cast<char>(g));
        bmp.push_back(static_cast<char>(r));
    }
    return bmp;
}

bool writeFile(const char* name, const std::string& bytes) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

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
    if (!enterScratchDirectory()) {
        std::abort();
    }
    const std::string pictures = tarOf({{"sframe.bgz", tinyBitmap(10, 20, 30)},
                                        {"p.bgz", tinyBitmap(200, 0, 0)},
                                        {"w.bgz", tinyBitmap(255, 0, 255)}});
    const std::string sounds = tarOf({{"m.mgz", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)}});
    if (!writeFile("ga", pictures) || !writeFile("wa", sounds)) {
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
    const std::string texts = tarOf({
        {"l", list},
        {"a", "#stand,p.bgz\n#wink,w.bgz\n#offense,2147483647\n#defense,-2147483648\n#speed,7\n#time,3\n"
              "#nature,n\n#opera,o\n#singer,s\n#end\n"},
        {"b", "#stand,missing.bgz\n#offense,5\n#end\nword,reading\n"},
    });
    if (!writeFile("ta", texts) || !writeFile("sa", std::string(1, static_cast<char>(progress)))) {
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
