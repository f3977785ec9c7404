// Typing one word: the candidate romaji spellings for the kana unit at the
// current position of the reading, narrowed by every key, the miss count and
// the guide, the romaji still to type that the battle shows under the word.
//
// Readings are Shift-JIS bytes. Pieces are taken 6, 4 and 2 bytes at a time
// (three, two, one kana) and never reach past the reading's terminating NUL, so
// a reading with a one-byte character or an odd length is still read safely:
// a stray byte simply forms no unit the table knows, and keys there are misses.

#include "typing/typing_matcher.h"

#include "typing/kana_table.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t MATCHER_CANDIDATES = 10;
constexpr int32_t MATCHER_SLOT = 10;
constexpr int32_t MATCHER_GUIDE_START = 10;
// Room one look-ahead unit may take in the guide: "nn" or a doubled letter,
// a spelling of up to 9 letters, and the NUL.
constexpr int32_t MATCHER_GUIDE_UNIT = 12;
constexpr size_t MATCHER_KANA = 2;

constexpr char KANA_N[] = "\x82\xf1";   // ん
constexpr char KANA_TSU[] = "\x82\xc1"; // っ

enum class PieceCase { Plain, N, Tsu };

// True when text starts with the two bytes of kana. The first byte is never
// NUL, so the second is only read when the first matched and the text goes on.
bool startsWithKana(const char* text, const char* kana) {
    return text[0] == kana[0] && text[1] == kana[1];
}

char* copyText(const char* text) {
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

// Writes head followed by tail into a 10-byte slot, cut to 9 bytes.
void putSlot(char* slot, const char* head, const char* tail) {
    size_t n = 0;
    for (const char* p = head; *p != '\0' && n < MATCHER_SLOT - 1; ++p) {
        slot[n++] = *p;
    }
    for (const char* p = tail; *p != '\0' && n < MATCHER_SLOT - 1; ++p) {
        slot[n++] = *p;
    }
    slot[n] = '\0';
}

const char* firstSpelling(const KanaEntry* entry) {
    return entry->spellingCount > 0 ? entry->spellings[0] : "";
}

// Adds one candidate; false when the ten slots are full.
bool addCandidate(TypingMatcher* m, const char* spellingHead, const char* spelling, const char* pieceHead,
                  const char* unit) {
    if (m->candidateCount >= MATCHER_CANDIDATES) {
        return false;
    }
    putSlot(m->candidateSpellings[m->candidateCount], spellingHead, spelling);
    putSlot(m->candidatePieces[m->candidateCount], pieceHead, unit);
    ++m->candidateCount;
    return true;
}

// Offers the spellings of one piece of the reading (2, 4 or 6 bytes). A
// leading "ん" or "っ" is absorbed: "ん" is written "nn", or "n" before a
// spelling that does not begin with n; "っ" doubles the spelling's first
// letter, except before a unit whose first spelling begins with a vowel.
void offerPiece(TypingMatcher* m, const char* at, size_t length) {
    char piece[7];
    std::memcpy(piece, at, length);
    piece[length] = '\0';

    PieceCase kind = PieceCase::Plain;
    const char* rest = piece;
    if (length > MATCHER_KANA && startsWithKana(piece, KANA_N)) {
        kind = PieceCase::N;
        rest = piece + MATCHER_KANA;
    } else if (length > MATCHER_KANA && startsWithKana(piece, KANA_TSU)) {
        kind = PieceCase::Tsu;
        rest = piece + MATCHER_KANA;
    }
    const KanaEntry* entry = kanaTableFind(rest);
    if (entry == nullptr) {
        return;
    }
    if (kind == PieceCase::Tsu && isVowel(static_cast<unsigned char>(firstSpelling(entry)[0]))) {
        return;
    }
    for (int32_t i = 0; i < entry->spellingCount; ++i) {
        const char* s = entry->spellings[i];
        switch (kind) {
        case PieceCase::Plain:
            if (!addCandidate(m, "", s, "", entry->unit)) {
                return;
            }
            break;
        case PieceCase::Tsu: {
            const char doubled[2] = {s[0], '\0'};
            if (!addCandidate(m, doubled, s, KANA_TSU, entry->unit)) {
                return;
            }
            break;
        }
        case PieceCase::N:
            if (!addCandidate(m, "nn", s, KANA_N, entry->unit)) {
                return;
            }
            if (m->candidateCount >= MATCHER_CANDIDATES) {
                return;
            }
            if (s[0] != 'n') {
                addCandidate(m, "n", s, KANA_N, entry->unit);
            }
            break;
        }
    }
}

// Builds the candidates for the unit that begins at the position: every piece
// of three, two and one kana in that order, each after the ones before, so
// the spellings of longer pieces come first. Once the ten slots are full the
// shorter pieces add nothing: before じゃ, しゃ or ちゃ the pieces with ん fill
// them all and ん alone (xn, n') is not on offer there.
void fillCandidates(TypingMatcher* m) {
    m->candidateCount = 0;
    m->typed = 0;
    const char* at = m->reading + m->position;
    const size_t remaining = std::strlen(at);
    if (remaining >= 6) {
        offerPiece(m, at, 6);
    }
    if (remaining >= 4) {
        offerPiece(m, at, 4);
    }
    if (remaining >= 2) {
        offerPiece(m, at, 2);
    }
}

bool growGuide(TypingMatcher* m) {
    if (m->guideCapacity > INT32_MAX / 2) {
        return false;
    }
    const int32_t capacity = m->guideCapacity * 2;
    char* grown = static_cast<char*>(std::realloc(m->guide, static_cast<size_t>(capacity)));
    if (grown == nullptr) {
        return false;
    }
    m->guide = grown;
    m->guideCapacity = capacity;
    return true;
}

void appendGuide(TypingMatcher* m, size_t* length, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(m->guide + *length, text, n + 1);
    *length += n;
}

// The guide: the rest of the first live candidate, then, for the rest of the
// word, the longest units the table knows with their first spellings.
void rebuildGuide(TypingMatcher* m) {
    const size_t end = std::strlen(m->reading);
    const size_t position = static_cast<size_t>(m->position);
    if (position >= end) {
        m->guide[0] = '\0';
        return;
    }
    if (m->guideCapacity <= MATCHER_GUIDE_START && !growGuide(m)) {
        return;
    }
    // With no live candidate (a unit the table lacks) the slots may still hold
    // the unit typed before; the guide then starts right at the position.
    size_t p = position;
    size_t length = 0;
    m->guide[0] = '\0';
    if (m->candidateCount > 0) {
        appendGuide(m, &length, m->candidateSpellings[0] + m->typed);
        p += std::strlen(m->candidatePieces[0]);
    }
    while (p < end) {
        PieceCase kind = PieceCase::Plain;
        if (end - p > MATCHER_KANA && startsWithKana(m->reading + p, KANA_N)) {
            kind = PieceCase::N;
            p += MATCHER_KANA;
        } else if (end - p > MATCHER_KANA && startsWithKana(m->reading + p, KANA_TSU)) {
            kind = PieceCase::Tsu;
            p += MATCHER_KANA;
        }
        const KanaEntry* entry = nullptr;
        size_t unitLength = 0;
        for (size_t tryLength = 6; tryLength >= 2 && entry == nullptr; tryLength -= 2) {
            if (end - p < tryLength) {
                continue;
            }
            char unit[7];
            std::memcpy(unit, m->reading + p, tryLength);
            unit[tryLength] = '\0';
            entry = kanaTableFind(unit);
            unitLength = tryLength;
        }
        if (entry == nullptr) {
            ++p; // an unknown byte, and a "ん" or "っ" before it, leave no trace
            continue;
        }
        if (length + MATCHER_GUIDE_UNIT >= static_cast<size_t>(m->guideCapacity) && !growGuide(m)) {
            return;
        }
        const char* spelling = firstSpelling(entry);
        if (kind == PieceCase::Tsu) {
            const char doubled[2] = {spelling[0], '\0'};
            appendGuide(m, &length, doubled);
        } else if (kind == PieceCase::N) {
            appendGuide(m, &length, "nn");
        }
        appendGuide(m, &length, spelling);
        p += unitLength;
    }
}

} // namespace

TypingMatcher* typingMatcherCreate(const char* displayText, const char* reading) {
    if (displayText == nullptr || reading == nullptr) {
        return nullptr;
    }
    TypingMatcher* m = static_cast<TypingMatcher*>(std::calloc(1, sizeof(TypingMatcher)));
    if (m == nullptr) {
        return nullptr;
    }
    m->reading = copyText(reading);
    if (m->reading == nullptr) {
        std::free(m);
        return nullptr;
    }
    m->displayText = copyText(displayText);
    if (m->displayText == nullptr) {
        std::free(m->reading);
        std::free(m);
        return nullptr;
    }
    m->guide = static_cast<char*>(std::malloc(MATCHER_GUIDE_START));
    if (m->guide == nullptr) {
        std::free(m->displayText);
        std::free(m->reading);
        std::free(m);
        return nullptr;
    }
    m->guide[0] = '\0';
    m->guideCapacity = MATCHER_GUIDE_START;
    typingMatcherReset(m);
    return m;
}

void typingMatcherReset(TypingMatcher* m) {
    if (m == nullptr) {
        return;
    }
    m->candidateSpellings[0][0] = '\0';
    m->candidatePieces[0][0] = '\0';
    m->typed = 0;
    m->candidateCount = 0;
    m->position = 0;
    m->misses = 0;
    m->missRun = 0;
    fillCandidates(m);
    rebuildGuide(m);
}

int typingMatcherKey(TypingMatcher* m, int key) {
    if (m == nullptr) {
        return -1;
    }
    // Only a real key can hit: code 0 would otherwise match the terminating
    // NUL of a candidate typed in full.
    bool hit = false;
    if (key > 0 && key < 256) {
        for (int32_t i = 0; i < m->candidateCount && !hit; ++i) {
            hit = static_cast<unsigned char>(m->candidateSpellings[i][m->typed]) == key;
        }
    }
    if (!hit) {
        // A run of wrong keys counts once; a finished word has no candidates,
        // so every further key lands here.
        if (m->missRun == 0) {
            ++m->misses;
            m->missRun = 1;
        }
        return -1;
    }
    m->missRun = 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < m->candidateCount; ++i) {
        if (static_cast<unsigned char>(m->candidateSpellings[i][m->typed]) != key) {
            continue;
        }
        if (kept != i) {
            std::memcpy(m->candidateSpellings[kept], m->candidateSpellings[i], MATCHER_SLOT);
            std::memcpy(m->candidatePieces[kept], m->candidatePieces[i], MATCHER_SLOT);
        }
        ++kept;
    }
    m->candidateCount = kept;
    ++m->typed;
    // A unit completes only when a single candidate is left and typed in full;
    // while a longer one that shares its letters lives, the next key decides.
    if (m->candidateCount == 1 && std::strlen(m->candidateSpellings[0]) == static_cast<size_t>(m->typed)) {
        m->position += static_cast<int32_t>(std::strlen(m->candidatePieces[0]));
        fillCandidates(m);
    }
    rebuildGuide(m);
    return static_cast<size_t>(m->position) < std::strlen(m->reading) ? 1 : 0;
}

const char* typingMatcherDisplayText(const TypingMatcher* m) {
    return m == nullptr ? nullptr : m->displayText;
}

const char* typingMatcherReading(const TypingMatcher* m) {
    return m == nullptr ? nullptr : m->reading;
}

const char* typingMatcherGuide(const TypingMatcher* m) {
    return m == nullptr ? nullptr : m->guide;
}

int32_t typingMatcherMisses(const TypingMatcher* m) {
    return m == nullptr ? 0 : m->misses;
}

void typingMatcherDestroy(TypingMatcher* m) {
    if (m == nullptr) {
        return;
    }
    std::free(m->displayText);
    std::free(m->reading);
    std::free(m->guide);
    std::free(m);
}
