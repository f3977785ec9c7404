// Any bytes as a character file: read whole by the battle loader (with a word
// target, as for an opponent, and without one, as for the player) and by the
// header reader on a stream of the caller's. Checks what every reader must
// keep: text fields terminated inside their 128 bytes, at most 1000 words,
// and the two word lists in step.

#include "archive/member_stream.h"
#include "battle/fighter.h"
#include "support/gzip_writer.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"
#include "typing/word_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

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

// The archive is written once per input into a scratch directory of its own,
// which becomes the working directory ("ta" is opened by bare name).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TempDir scratch;
    if (scratch.path().empty()) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Stored deflate blocks: fast, and any bytes fit.
    GzipOptions stored;
    stored.level = 0;
    if (!tarWriteFile("ta", {{"f", gzipMember(std::string(reinterpret_cast<const char*>(data), size), stored)}})) {
        return 0;
    }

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
