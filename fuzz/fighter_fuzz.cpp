// Any bytes as a character file: read whole by the battle loader (with a word
// target, as for an opponent, and without one, as for the player) and by the
// header reader on a stream of the caller's. Checks what every reader must
// keep: text fields terminated inside their 128 bytes, at most 1000 words,
// and the two word lists in step.

#include "archive/member_stream.h"
#include "battle/fighter.h"
#include "typing/word_list.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The archive is written once per input into a scratch directory of its own,
// which becomes the working directory ("ta" is opened by bare name).
bool enterScratchDirectory() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(base) + "/tavine-fighter-fuzz-XXXXXX";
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

// A one-member tar archive whose member "f" is the bytes, gzip-compressed
// with stored deflate blocks (fast, and any bytes fit).
std::string archiveOf(const uint8_t* data, size_t size) {
    std::string member("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    size_t offset = 0;
    do {
        const size_t chunk = size - offset > 65535 ? 65535 : size - offset;
        const bool last = offset + chunk == size;
        member.push_back(static_cast<char>(last ? 1 : 0));
        member.push_back(static_cast<char>(chunk & 0xFF));
        member.push_back(static_cast<char>(chunk >> 8));
        member.push_back(static_cast<char>(~chunk & 0xFF));
        member.push_back(static_cast<char>((~chunk >> 8) & 0xFF));
        member.append(reinterpret_cast<const char*>(data) + offset, chunk);
        offset += chunk;
    } while (offset < size);
    const uLong crc = crc32(0, data, static_cast<uInt>(size));
    for (int i = 0; i < 4; ++i) {
        member.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    }
    for (int i = 0; i < 4; ++i) {
        member.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    }

    std::string header(512, '\0');
    header[0] = 'f';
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

    std::string tar = header + member;
    tar.append((512 - tar.size() % 512) % 512, '\0');
    tar.append(1024, '\0');
    return tar;
}

void checkProfile(const FighterProfile& profile) {
    const char* texts[] = {profile.name,  profile.nature, profile.opera,   profile.singer, profile.stand,
                           profile.win,   profile.lose,   profile.damage,  profile.attack, profile.special,
                           profile.wink,  profile.midi,   profile.next,    profile.perfect};
    for (const char* text : texts) {
        if (std::memchr(text, '\0', FIGHTER_TEXT_SIZE) == nullptr) {
            std::abort();
        }
    }
    // Fields without a key are never touched.
    if (profile.life != 14 || profile.hitPoints != 140 || profile.wordTimeGranted != 0 || profile.wordTimeLeft != 0) {
        std::abort();
    }
}

void startProfile(FighterProfile* profile) {
    fighterProfileClear(profile);
    profile->life = 14;
    profile->hitPoints = 140;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!enterScratchDirectory()) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string tar = archiveOf(data, size);
    std::FILE* file = std::fopen("ta", "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(tar.data(), 1, tar.size(), file);
    std::fclose(file);

    FighterProfile opponent;
    startProfile(&opponent);
    WordList* displays = wordListCreate();
    WordList* readings = wordListCreate();
    if (displays == nullptr || readings == nullptr) {
        std::abort();
    }
    FighterWordTarget words{displays, readings, -1};
    if (loadFighterFile("f", &opponent, &words) != 1) {
        std::abort();
    }
    checkProfile(opponent);
    if (words.count < 0 || words.count > FIGHTER_WORD_LIMIT || wordListCount(displays) < words.count ||
        wordListCount(readings) < words.count) {
        std::abort();
    }
    for (int32_t i = 0; i < words.count; ++i) {
        if (wordListGet(displays, i) == nullptr || wordListGet(readings, i) == nullptr) {
            std::abort();
        }
    }
    wordListDestroy(displays);
    wordListDestroy(readings);

    FighterProfile player;
    startProfile(&player);
    loadFighterFile("f", &player, nullptr);
    checkProfile(player);

    FighterProfile header;
    startProfile(&header);
    MemberStream* stream = streamCreate("ta");
    readFighterHeader(stream, "f", &header);
    checkProfile(header);
    streamDestroy(stream);
    return 0;
}
