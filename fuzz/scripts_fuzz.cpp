// Any bytes as an event script, played by the event scene: opened, past the
// opening pause, and advanced with Enter until it ends. The archives hold
// the balloons, a background and a song, so that the script's commands find
// something to draw and play. Only the first 160 bytes count. Checks that the scene ends after at most one
// advance a line, and that the names stay terminated inside their slots.

#include "platform/headless/headless.h"
#include "scenes/event.h"
#include "shell/input.h"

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
    std::string path = std::string(base) + "/tavine-scripts-fuzz-XXXXXX";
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

// A w x h 24-bit bitmap of one colour (rows padded to 4 bytes).
std::string bitmap(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    const int32_t row = (w * 3 + 3) / 4 * 4;
    std::string bmp(54, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(54 + row * h));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    bmp[26] = 1;
    bmp[28] = 24;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            bmp.push_back(static_cast<char>(b));
            bmp.push_back(static_cast<char>(g));
            bmp.push_back(static_cast<char>(r));
        }
        bmp.append(static_cast<size_t>(row - w * 3), '\0');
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
    if (!enterScratchDirectory()) {
        std::abort();
    }
    // Small pictures: drawing cost stays low, and every command finds one.
    const std::string pictures = tarOf({{"fhigh.bgz", bitmap(8, 8, 255, 0, 255)},
                                        {"flow.bgz", bitmap(8, 8, 0, 255, 0)},
                                        {"b", bitmap(16, 16, 40, 40, 90)},
                                        {"f", bitmap(8, 8, 200, 100, 0)}});
    const std::string sounds = tarOf({{"m", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)}});
    if (!writeFile("ga", pictures) || !writeFile("wa", sounds)) {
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
    if (!writeFile("ta", tarOf({{"s", script}}))) {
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
