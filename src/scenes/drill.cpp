// The drill: weighting the met opponents' words by the player's weak units
// and drawing the fight's word list from them.

#include "scenes/drill.h"

#include "platform/platform.h"
#include "scenes/my_words.h"
#include "scenes/scene_flow.h"
#include "shell/random.h"
#include "typing/word_list.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns the recorded fights into a weighted word list for one training fight. drillRequest loads
// the records into a temporary book and has drillBuild gather candidates into pool, weigh them and
// draw the slots; only then does it set pending. drillWords hands out bare pointers into the
// strings kept here, so they outlive the book but die at the next drillBuild or drillReset.
// drillTaken drops the flag alone and leaves the words in place.
constexpr char CAPTION[] = // 苦手特訓
    "\x8B\xEA\x8E\xE8\x93\xC1\x8CP";
// The literals are split where a hex escape is followed by a letter from A to F: "\x81" "A" gives
// the bytes 81 41, while "\x81A" would be read as one longer escape.
constexpr char NOT_NOW_TEXT[] = // 苦手特訓は、タイトル画面かキャラクターを選ぶ画面から始めてください。
    "\x8B\xEA\x8E\xE8\x93\xC1\x8CP\x82\xCD\x81" "A\x83^\x83" "C\x83g\x83\x8B\x89\xE6\x96\xCA\x82\xA9\x83L\x83\x83\x83\x89\x83N\x83^\x81[\x82\xF0\x91I\x82\xD4\x89\xE6\x96\xCA\x82\xA9\x82\xE7\x8En\x82\xDF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
constexpr char NO_RECORDS_TEXT[] = // まだ対戦の記録がないので、苦手特訓はできません。\nまず対戦してみましょう。
    "\x82\xDC\x82\xBE\x91\xCE\x90\xED\x82\xCC\x8BL\x98^\x82\xAA\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x8B\xEA\x8E\xE8\x93\xC1\x8CP\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B\n\x82\xDC\x82\xB8\x91\xCE\x90\xED\x82\xB5\x82\xC4\x82\xDD\x82\xDC\x82\xB5\x82\xE5\x82\xA4\x81" "B";
constexpr char NO_WORDS_TEXT[] = // 記録にある相手の言葉が読めなかったので、苦手特訓はできません。
    "\x8BL\x98^\x82\xC9\x82\xA0\x82\xE9\x91\x8A\x8E\xE8\x82\xCC\x8C\xBE\x97t\x82\xAA\x93\xC7\x82\xDF\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x82\xCC\x82\xC5\x81" "A\x8B\xEA\x8E\xE8\x93\xC1\x8CP\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";
// Goes through snprintf in drillRequest with one string argument, so a new wording must keep
// exactly one %s and no other percent sign.
constexpr char DAMAGED_TEXT[] = // 記録のファイルが読めなかったので、苦手特訓はできません（%s として残しました）。
    "\x8BL\x98^\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x93\xC7\x82\xDF\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x82\xCC\x82\xC5\x81" "A\x8B\xEA\x8E\xE8\x93\xC1\x8CP\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81i%s \x82\xC6\x82\xB5\x82\xC4\x8E" "c\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81j\x81" "B";
constexpr char UNUSABLE_TEXT[] = // 記録のファイルが読めず、別の名前にもできなかったので、苦手特訓はできません。
    "\x8BL\x98^\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x93\xC7\x82\xDF\x82\xB8\x81" "A\x95\xCA\x82\xCC\x96\xBC\x91O\x82\xC9\x82\xE0\x82\xC5\x82\xAB\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x82\xCC\x82\xC5\x81" "A\x8B\xEA\x8E\xE8\x93\xC1\x8CP\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";

// Holds its own copies of the strings, because the word lists they come from are destroyed after
// each opponent.
struct Candidate {
    std::string text;
    std::string reading;
    int64_t weight;
};

std::vector<Candidate> pool;
std::vector<std::string> slotTexts;
std::vector<std::string> slotReadings;
// Entry i points at the characters of slotTexts[i], and readingPointers does the same for
// slotReadings. Pointers and strings must be cleared together.
std::vector<const char*> textPointers;
std::vector<const char*> readingPointers;
std::string opponent;
bool pending = false;

// The states in which a drill may be requested: the title and the four lists. drillRequest refuses
// in any other state.
bool calmState(int32_t s) {
    return s == SCENE_TITLE || s == SCENE_STORY_LIST || s == SCENE_TRAINING_LIST || s == SCENE_EXTRAS_LIST ||
           s == SCENE_STAFF_LIST;
}

// Matches may overlap, since the position moves by one kana after a hit too. A two-kana unit (4
// bytes) in a three-kana reading (6 bytes) is tried at 0 and 2. An empty unit counts 0.
int32_t occurrences(const char* reading, const char* unit) {
    const size_t length = std::strlen(unit);
    const size_t total = std::strlen(reading);
    int32_t n = 0;
    // Readings are two-byte kana: a unit is found only on a kana boundary.
    for (size_t at = 0; length > 0 && at + length <= total; at += 2) {
        if (std::memcmp(reading + at, unit, length) == 0) {
            ++n;
        }
    }
    return n;
}

// A word shared by two opponents enters once; the same text with another reading is a separate
// word. The order of the tests matters: null pointers must not reach emplace, and a word refused
// by the limit is not marked as seen.
void addCandidate(std::set<std::pair<std::string, std::string>>* seen, const char* text, const char* reading,
                  const KeyTally* tally) {
    if (text == nullptr || reading == nullptr || reading[0] == '\0' ||
        pool.size() >= static_cast<size_t>(DRILL_POOL_LIMIT) || !seen->emplace(text, reading).second) {
        return;
    }
    pool.push_back(Candidate{text, reading, drillWordWeight(reading, tally)});
}

// Two statements fix which draw becomes the high half; inside one expression the order of the
// calls would be open. Draws of 1 and 2 give 1 * 32768 + 2 = 32770.
uint32_t random30() {
    const auto high = static_cast<uint32_t>(randomNext());
    const auto low = static_cast<uint32_t>(randomNext());
    return (high << 15) | low;
}

} // namespace

// A missing reading or tally gives the bare base weight. A missed unit with a rate of 250 that
// appears twice gives 100 + 2 * 250 = 600.
int64_t drillWordWeight(const char* reading, const KeyTally* tally) {
    int64_t weight = DRILL_BASE_WEIGHT;
    if (reading == nullptr || tally == nullptr) {
        return weight;
    }
    for (int32_t i = 0; i < tally->unitCount; ++i) {
        const UnitCount& u = tally->units[i];
        if (u.count.missed > 0) {
            weight += int64_t{occurrences(reading, u.unit)} * keyCountRateTenths(&u.count);
        }
    }
    return weight < DRILL_WEIGHT_LIMIT ? weight : DRILL_WEIGHT_LIMIT;
}

// Walks the running sum until it passes the scaled r. With weights 100 and 300 and r = 2^28, the
// target is 400 / 4 = 100; the first sum, 100, does not exceed it, so index 1 is picked. The
// strict comparison means a weight of 0 is never picked.
int32_t drillPick(const int64_t* weights, int32_t count, uint32_t r) {
    if (weights == nullptr || count <= 0) {
        return -1;
    }
    // Both loops must use the same clamping, or the running sum would not reach the total that the
    // target was scaled to.
    auto clamped = [](int64_t w) { return w < 0 ? 0 : (w > DRILL_WEIGHT_LIMIT ? DRILL_WEIGHT_LIMIT : w); };
    // At most 8000 * 1000000 = 8 * 10^9, which is below 2^33; times a 30-bit r it stays below
    // 2^63.
    int64_t total = 0;
    for (int32_t i = 0; i < count && i < DRILL_POOL_LIMIT; ++i) {
        total += clamped(weights[i]);
    }
    if (total <= 0) {
        return -1;
    }
    // r scaled to the total: index i takes weights[i] / total of the 2^30 values.
    // Weights are capped (DRILL_WEIGHT_LIMIT) and the pool is bounded, so the product fits 64 bits.
    const auto target = static_cast<int64_t>((uint64_t{r & 0x3FFFFFFF} * static_cast<uint64_t>(total)) >> 30);
    int64_t sum = 0;
    for (int32_t i = 0; i < count && i < DRILL_POOL_LIMIT; ++i) {
        sum += clamped(weights[i]);
        if (target < sum) {
            return i;
        }
    }
    return (count < DRILL_POOL_LIMIT ? count : DRILL_POOL_LIMIT) - 1;
}

int drillBuild(const RecordBook* book) {
    pool.clear();
    slotTexts.clear();
    slotReadings.clear();
    textPointers.clear();
    readingPointers.clear();
    const char* latest = recordBookLatestOpponent(book);
    opponent = latest != nullptr ? latest : "";
    const KeyTally* tally = recordBookKeys(book);
    std::set<std::pair<std::string, std::string>> seen;
    std::set<std::string> opponents;
    // Entries are taken in book order, so once the pool is full it is the opponents first met at
    // later indexes whose words are left out.
    for (int32_t i = 0; i < recordBookCount(book); ++i) {
        const char* name = recordBookEntry(book, i)->opponent;
        if (!opponents.insert(name).second) {
            continue;
        }
        // The player's own words come from the my-words functions, not from a fighter file.
        if (std::strcmp(name, MY_WORDS_FIGHTER) == 0) {
            for (int32_t w = 0; w < myWordsCount(); ++w) {
                addCandidate(&seen, myWordsText(w), myWordsReading(w), tally);
            }
            continue;
        }
        WordList* texts = wordListCreate();
        WordList* readings = wordListCreate();
        if (texts != nullptr && readings != nullptr) {
            FighterProfile profile;
            fighterProfileClear(&profile);
            // The count starts at 0 and bounds the loop below, so a file that yields no words adds
            // no candidates.
            FighterWordTarget target{texts, readings, 0};
            loadFighterFile(name, &profile, &target);
            for (int32_t w = 0; w < target.count; ++w) {
                addCandidate(&seen, wordListGet(texts, w), wordListGet(readings, w), tally);
            }
        }
        wordListDestroy(texts);
        wordListDestroy(readings);
    }
    // A drill needs both words and an opponent to show; without either one the pool is emptied.
    if (pool.empty() || opponent.empty()) {
        pool.clear();
        return 0;
    }
    // Index i here must stay the index of the same word in pool, since the pick is used on both.
    std::vector<int64_t> weights;
    weights.reserve(pool.size());
    for (const Candidate& c : pool) {
        weights.push_back(c.weight);
    }
    // Words are drawn with replacement, so one word may fill many slots: weights of 100 and 300
    // give about 250 and 750 of the 1000.
    for (int32_t s = 0; s < DRILL_SLOTS; ++s) {
        const int32_t i = drillPick(weights.data(), static_cast<int32_t>(weights.size()), random30());
        if (i < 0) {
            break;
        }
        slotTexts.push_back(pool[static_cast<size_t>(i)].text);
        slotReadings.push_back(pool[static_cast<size_t>(i)].reading);
    }
    // Done in a second pass because a growing vector moves its strings, and a short string's
    // characters can move with it.
    for (size_t s = 0; s < slotTexts.size(); ++s) {
        textPointers.push_back(slotTexts[s].c_str());
        readingPointers.push_back(slotReadings[s].c_str());
    }
    return slotTexts.empty() ? 0 : 1;
}

int32_t drillPoolCount() { return static_cast<int32_t>(pool.size()); }

const char* drillPoolReading(int32_t i) {
    return i >= 0 && i < drillPoolCount() ? pool[static_cast<size_t>(i)].reading.c_str() : nullptr;
}

int64_t drillPoolWeight(int32_t i) { return i >= 0 && i < drillPoolCount() ? pool[static_cast<size_t>(i)].weight : 0; }

BattleWords drillWords() {
    return BattleWords{static_cast<int32_t>(textPointers.size()), textPointers.data(), readingPointers.data()};
}

const char* drillOpponent() { return opponent.c_str(); }

void drillRequest() {
    // Tested before anything is loaded, so a refused request leaves the words of an earlier drill
    // untouched.
    if (!calmState(sceneState())) {
        platformMessageBox(NOT_NOW_TEXT, CAPTION, PLATFORM_MESSAGE_OWNED);
        return;
    }
    RecordBook* book = recordBookCreate();
    if (book == nullptr) {
        return;
    }
    char setAsideName[64] = "";
    const int32_t loaded = loadRecords(book, setAsideName, sizeof setAsideName);
    // The message has about 80 bytes besides the name, and the name at most 63, so the whole fits.
    char text[512];
    if (loaded == RECORDS_SET_ASIDE) {
        std::snprintf(text, sizeof text, DAMAGED_TEXT, setAsideName);
        platformMessageBox(text, CAPTION, PLATFORM_MESSAGE_WARNING | PLATFORM_MESSAGE_OWNED);
    } else if (loaded == RECORDS_UNUSABLE) {
        platformMessageBox(UNUSABLE_TEXT, CAPTION, PLATFORM_MESSAGE_WARNING | PLATFORM_MESSAGE_OWNED);
    } else if (recordBookLatestOpponent(book) == nullptr) {
        // Tested before drillBuild, which returns 0 for this case too; the player would otherwise
        // be told that the words could not be read.
        platformMessageBox(NO_RECORDS_TEXT, CAPTION, PLATFORM_MESSAGE_OWNED);
    } else if (drillBuild(book) == 0) {
        platformMessageBox(NO_WORDS_TEXT, CAPTION, PLATFORM_MESSAGE_WARNING | PLATFORM_MESSAGE_OWNED);
    } else {
        pending = true;
    }
    // Every branch ends here; drillBuild has copied what it needs from the book.
    recordBookDestroy(book);
}

int drillPending() { return pending ? 1 : 0; }

void drillTaken() { pending = false; }

void drillReset() {
    pending = false;
    pool.clear();
    slotTexts.clear();
    slotReadings.clear();
    textPointers.clear();
    readingPointers.clear();
    opponent.clear();
}
