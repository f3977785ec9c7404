// Character files: the key lines that fill a FighterProfile and the word lines
// of an opponent, read from "ta" either whole (a battle) or only up to "#end"
// (the character select).

#include "battle/fighter.h"

#include "archive/record_reader.h"

#include <cstddef>
#include <cstring>

namespace {

using FighterText = char[FIGHTER_TEXT_SIZE];

struct NumberKey {
    const char* key;
    int32_t FighterProfile::*field;
};

struct TextKey {
    const char* key;
    FighterText FighterProfile::*field;
};

constexpr NumberKey NUMBER_KEYS[] = {
    {"number", &FighterProfile::number}, {"offense", &FighterProfile::offense},
    {"defense", &FighterProfile::defense}, {"speed", &FighterProfile::speed},
    {"time", &FighterProfile::time},
};

constexpr TextKey TEXT_KEYS[] = {
    {"name", &FighterProfile::name},     {"nature", &FighterProfile::nature},
    {"opera", &FighterProfile::opera},   {"singer", &FighterProfile::singer},
    {"stand", &FighterProfile::stand},   {"win", &FighterProfile::win},
    {"lose", &FighterProfile::lose},     {"damage", &FighterProfile::damage},
    {"attack", &FighterProfile::attack}, {"special", &FighterProfile::special},
    {"wink", &FighterProfile::wink},     {"midi", &FighterProfile::midi},
    {"next", &FighterProfile::next},     {"perfect", &FighterProfile::perfect},
};

// Picture fields by pose number.
constexpr FighterText FighterProfile::*POSE_FIELDS[POSE_COUNT] = {
    &FighterProfile::stand,  &FighterProfile::win,     &FighterProfile::lose,
    &FighterProfile::damage, &FighterProfile::attack,  &FighterProfile::special,
    &FighterProfile::wink,
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal value as the character files write it. False leaves the field as
// it was: a malformed value, or one that a signed 32-bit field cannot hold.
bool parseFighterNumber(const char* value, int32_t* result) {
    if (*value == '\0') {
        *result = 0;
        return true;
    }
    const char* p = value;
    while (isBlank(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    // Accumulate the magnitude and stop growing it once it leaves the range,
    // so that any number of digits is read without overflow.
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t magnitude = 0;
    bool outOfRange = false;
    while (*p >= '0' && *p <= '9') {
        if (!outOfRange) {
            magnitude = magnitude * 10 + (*p - '0');
            outOfRange = magnitude > limit;
        }
        ++p;
    }
    if (*p != '\0' || outOfRange) {
        return false;
    }
    *result = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

void copyFighterText(char* field, const char* value) {
    size_t length = std::strlen(value);
    if (length > static_cast<size_t>(FIGHTER_TEXT_SIZE - 1)) {
        length = FIGHTER_TEXT_SIZE - 1;
    }
    std::memcpy(field, value, length);
    field[length] = '\0';
}

} // namespace

void fighterProfileClear(FighterProfile* profile) {
    if (profile != nullptr) {
        std::memset(profile, 0, sizeof(*profile));
    }
}

void applyFighterKey(FighterProfile* profile, const char* key, const char* value) {
    if (profile == nullptr || key == nullptr || value == nullptr) {
        return;
    }
    for (const NumberKey& entry : NUMBER_KEYS) {
        if (std::strcmp(key, entry.key) == 0) {
            int32_t number = 0;
            if (parseFighterNumber(value, &number)) {
                profile->*entry.field = number;
            }
            return;
        }
    }
    for (const TextKey& entry : TEXT_KEYS) {
        if (std::strcmp(key, entry.key) == 0) {
            copyFighterText(profile->*entry.field, value);
            return;
        }
    }
}

int loadFighterFile(const char* memberName, FighterProfile* profile, FighterWordTarget* words) {
    MemberStream* stream = streamCreate("ta");
    if (stream == nullptr) {
        return 0;
    }
    if (memberName != nullptr) {
        streamOpenMember(stream, memberName);
    }
    if (words != nullptr) {
        words->count = 0;
    }
    RecordReader* reader = memberReader();
    while (streamAtEnd(stream) == 0 && (words == nullptr || words->count < FIGHTER_WORD_LIMIT)) {
        // Null comes back only at the end of the member or when memory ran out.
        if (recordReadLine(reader, stream) == nullptr) {
            break;
        }
        const char* first = recordField(reader, 0);
        if (first == nullptr || recordFieldCount(reader) != 2) {
            continue;
        }
        const char* second = recordField(reader, 1);
        if (first[0] == '#') {
            applyFighterKey(profile, first + 1, second);
        } else if (first[0] == ';') {
            continue;
        } else if (words != nullptr) {
            // The two lists must stay parallel: index i of one belongs to
            // index i of the other. If memory runs out part way, keep the
            // words stored in both and read no more.
            if (wordListAdd(words->displayTexts, first) == 0 || wordListAdd(words->readings, second) == 0) {
                break;
            }
            ++words->count;
        }
    }
    recordRelease(reader);
    streamCloseMember(stream);
    streamDestroy(stream);
    return 1;
}

void readFighterHeader(MemberStream* stream, const char* memberName, FighterProfile* profile) {
    if (memberName == nullptr) {
        return;
    }
    streamOpenMember(stream, memberName);
    RecordReader* reader = memberReader();
    while (streamAtEnd(stream) == 0) {
        if (recordReadLine(reader, stream) == nullptr) {
            break;
        }
        const char* first = recordField(reader, 0);
        if (first != nullptr && std::strcmp(first, "#end") == 0) {
            break;
        }
        if (first != nullptr && recordFieldCount(reader) == 2 && first[0] == '#') {
            applyFighterKey(profile, first + 1, recordField(reader, 1));
        }
    }
    recordRelease(reader);
    streamCloseMember(stream);
}

const char* fighterPicture(const FighterProfile* profile, int32_t pose) {
    if (profile == nullptr || pose < 0 || pose >= POSE_COUNT) {
        return nullptr;
    }
    return profile->*POSE_FIELDS[pose];
}
