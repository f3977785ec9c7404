// The plausibility check of a kana table file. The lines are read the way
// kanaTableLoad reads them (the file reader of the record reader, fields cut
// at the commas), and then held to what every real table is: units of one to
// three Japanese characters, spellings of lower-case romaji that end in the
// vowel of their last kana, no unit defined twice, and the kana of every
// Japanese word there. Messages name lines only: the units are Shift-JIS,
// which a terminal would not show.

#include "typing/kana_table_check.h"

#include "archive/record_reader.h"
#include "typing/kana_table.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

constexpr long FILE_LIMIT = 1024 * 1024;

// The vowel of each hiragana from ぁ (82 9F) to ん (82 F1), and of the
// katakana from ァ (83 40) in the same order, then ヴ ヵ ヶ; '-' for ん.
constexpr char HIRAGANA_VOWELS[] = "aaiiuueeoo"
                                   "aaiiuueeoo"
                                   "aaiiuueeoo"
                                   "aaiiuuueeoo"
                                   "aiueo"
                                   "aaaiiiuuueeeooo"
                                   "aiueo"
                                   "aauuoo"
                                   "aiueo"
                                   "aaieo"
                                   "-";
static_assert(sizeof HIRAGANA_VOWELS - 1 == 0xF1 - 0x9F + 1);
constexpr char KATAKANA_EXTRA_VOWELS[] = "uae"; // ヴ ヵ ヶ

// The letters a spelling may begin with, by the row of its first kana, in
// the same order as the vowels above.
constexpr const char* SMALL = "xl";
constexpr const char* HIRAGANA_FIRST_LETTERS[] = {
    SMALL, "a", SMALL, "iy", SMALL, "uw", SMALL, "e", SMALL, "o",            // ぁ あ … ぉ お
    "kcq", "g", "kcq", "g", "kcq", "g", "kcq", "g", "kcq", "g",              // か が … こ ご
    "sc", "zj", "sc", "zj", "sc", "zj", "sc", "zj", "sc", "zj",              // さ ざ … そ ぞ
    "tc", "d", "tc", "d", SMALL, "t", "d", "tc", "d", "tc", "d",             // た だ ち ぢ っ つ づ て で と ど
    "n", "n", "n", "n", "n",                                                  // な … の
    "hf", "b", "p", "hf", "b", "p", "hf", "b", "p", "hf", "b", "p", "hf", "b", "p", // は ば ぱ … ほ ぼ ぽ
    "m", "m", "m", "m", "m",                                                  // ま … も
    SMALL, "y", SMALL, "y", SMALL, "y",                                       // ゃ や ゅ ゆ ょ よ
    "r", "r", "r", "r", "r",                                                  // ら … ろ
    SMALL, "w", "w", "w", "w",                                                // ゎ わ ゐ ゑ を
    "nx",                                                                     // ん
};
static_assert(sizeof HIRAGANA_FIRST_LETTERS / sizeof HIRAGANA_FIRST_LETTERS[0] == sizeof HIRAGANA_VOWELS - 1);
constexpr const char* KATAKANA_EXTRA_FIRST_LETTERS[] = {"v", "xlk", "xlk"}; // ヴ ヵ ヶ

// Hiragana that a table may leave out (small vowels, ゎ, ゐ, ゑ): every
// other hiragana, and the combinations with ゃ, ゅ and ょ, must be there.
constexpr unsigned char OPTIONAL_HIRAGANA[] = {0x9F, 0xA1, 0xA3, 0xA5, 0xA7, 0xEC, 0xEE, 0xEF};
constexpr unsigned char YOON_FIRST[] = {0xAB, 0xB5, 0xBF, 0xC9, 0xD0, 0xDD, 0xE8, 0xAC, 0xB6, 0xD1, 0xD2};
constexpr unsigned char YOON_SMALL[] = {0xE1, 0xE3, 0xE5}; // ゃ ゅ ょ

bool leadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool trailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The vowel of a two-byte character: 'a' .. 'o', '-' for ん and ン, 0 when it is no kana.
char kanaVowel(unsigned char lead, unsigned char trail) {
    if (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) {
        return HIRAGANA_VOWELS[trail - 0x9F];
    }
    if (lead == 0x83 && trail >= 0x40 && trail <= 0x96 && trail != 0x7F) {
        const int i = trail - 0x40 - (trail > 0x7F ? 1 : 0);
        return i < static_cast<int>(sizeof HIRAGANA_VOWELS - 1) ? HIRAGANA_VOWELS[i]
                                                                : KATAKANA_EXTRA_VOWELS[i - (sizeof HIRAGANA_VOWELS - 1)];
    }
    return 0;
}

// The letters a spelling of a kana may begin with, or null when it is no kana.
const char* kanaFirstLetters(unsigned char lead, unsigned char trail) {
    if (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) {
        return HIRAGANA_FIRST_LETTERS[trail - 0x9F];
    }
    if (lead == 0x83 && trail >= 0x40 && trail <= 0x96 && trail != 0x7F) {
        const int i = trail - 0x40 - (trail > 0x7F ? 1 : 0);
        return i < static_cast<int>(sizeof HIRAGANA_VOWELS - 1)
                   ? HIRAGANA_FIRST_LETTERS[i]
                   : KATAKANA_EXTRA_FIRST_LETTERS[i - (sizeof HIRAGANA_VOWELS - 1)];
    }
    return nullptr;
}

// What is wrong with a line's unit and spellings, or null.
const char* lineDamage(const RecordReader* reader) {
    const auto* unit = reinterpret_cast<const unsigned char*>(recordField(reader, 0));
    const size_t length = std::strlen(reinterpret_cast<const char*>(unit));
    if (length == 0 || length > 6 || length % 2 != 0) {
        return "its unit is not one to three Japanese characters";
    }
    bool allKana = true;
    for (size_t i = 0; i < length; i += 2) {
        if (!leadByte(unit[i]) || !trailByte(unit[i + 1])) {
            return "its unit is not one to three Japanese characters";
        }
        allKana = allKana && kanaVowel(unit[i], unit[i + 1]) != 0;
    }
    if (length > 2 && !allKana) {
        return "its unit mixes kana with other characters";
    }
    const size_t kanaCount = length / 2;
    // The longest romaji of one kana has four letters (ltsu); of two, six.
    // A sign (、 ー ！) is typed with one key.
    const size_t longest = allKana ? 2 * kanaCount + 2 : 1;
    const char* firstLetters = allKana ? kanaFirstLetters(unit[0], unit[1]) : nullptr;
    const char vowel = kanaVowel(unit[length - 2], unit[length - 1]);
    for (int32_t f = 1; f < recordFieldCount(reader); ++f) {
        const char* spelling = recordField(reader, f);
        const size_t n = std::strlen(spelling);
        if (n == 0) {
            return "it has an empty spelling";
        }
        if (n >= static_cast<size_t>(KANA_SLOT_SIZE)) {
            return "a spelling is longer than 9 letters";
        }
        if (n > longest) {
            return allKana ? "a spelling is too long for its kana" : "a sign has a spelling of more than one key";
        }
        for (size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(spelling[i]);
            if (c >= 'A' && c <= 'Z') {
                return "a spelling has a capital letter, which cannot be typed";
            }
            if (c <= 0x20 || c >= 0x7F) {
                return "a spelling has a character that cannot be typed";
            }
            if (allKana && !(c >= 'a' && c <= 'z') && c != '\'') {
                return "a spelling of kana has a character that is no romaji";
            }
        }
        if (firstLetters != nullptr && std::strchr(firstLetters, spelling[0]) == nullptr) {
            return "a spelling does not begin as its kana sounds";
        }
        if (vowel != 0 && vowel != '-' && spelling[n - 1] != vowel) {
            return "a spelling does not end in the vowel of its kana";
        }
    }
    return nullptr;
}

void setDamage(KanaTableDamage* damage, int32_t line, const std::string& what) {
    if (damage != nullptr) {
        damage->line = line;
        std::snprintf(damage->what, sizeof damage->what, "%s", what.c_str());
    }
}

// Bytes no text file holds: NULs and other control characters.
bool plainText(std::FILE* file, int32_t* badLine) {
    int32_t line = 1;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n') {
            ++line;
        } else if ((c < 0x20 && c != '\r' && c != '\t') || c == 0x7F) {
            *badLine = line;
            return false;
        }
    }
    return std::ferror(file) == 0;
}

} // namespace

int kanaTableCheck(const char* fileName, KanaTableDamage* damage) {
    setDamage(damage, 0, "");
    std::FILE* file = fileName != nullptr ? std::fopen(fileName, "rb") : nullptr;
    if (file == nullptr) {
        setDamage(damage, 0, "it cannot be read");
        return 0;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
    }
    std::rewind(file);
    int32_t badLine = 0;
    if (size < 0 || size > FILE_LIMIT) {
        std::fclose(file);
        setDamage(damage, 0, size < 0 ? "it cannot be read" : "it is far too large for a kana table");
        return 0;
    }
    if (!plainText(file, &badLine)) {
        std::fclose(file);
        setDamage(damage, badLine, badLine > 0 ? "it holds bytes that are no text" : "it cannot be read");
        return 0;
    }
    std::fclose(file);

    // Now as the game reads it: text mode, lines at CR, LF or CR LF.
    file = std::fopen(fileName, "r");
    if (file == nullptr) {
        setDamage(damage, 0, "it cannot be read");
        return 0;
    }
    RecordReader* reader = fileReader();
    std::map<std::string, int32_t> units;
    int32_t line = 0;
    std::string problem;
    int32_t problemLine = 0;
    while (problem.empty() && !std::feof(file) && !std::ferror(file)) {
        if (recordReadLine(reader, file) == nullptr) {
            continue;
        }
        ++line;
        if (recordFieldCount(reader) == 0) {
            continue; // an empty line
        }
        if (recordFieldCount(reader) < 2) {
            problem = "it has a unit with no spelling";
        } else if (const char* what = lineDamage(reader)) {
            problem = what;
        } else {
            const auto [at, fresh] = units.emplace(recordField(reader, 0), line);
            if (!fresh) {
                problem = "its unit is already defined on line " + std::to_string(at->second);
            }
        }
        problemLine = line;
    }
    const bool readError = std::ferror(file) != 0;
    recordRelease(reader);
    std::fclose(file);
    if (!problem.empty()) {
        setDamage(damage, problemLine, problem);
        return 0;
    }
    if (readError) {
        setDamage(damage, 0, "it cannot be read to its end");
        return 0;
    }

    int32_t missing = 0;
    for (unsigned trail = 0xA0; trail <= 0xF1; ++trail) {
        if (std::memchr(OPTIONAL_HIRAGANA, static_cast<int>(trail), sizeof OPTIONAL_HIRAGANA) != nullptr) {
            continue;
        }
        const char kana[3] = {'\x82', static_cast<char>(trail), '\0'};
        missing += units.count(kana) == 0 ? 1 : 0;
    }
    for (const unsigned char first : YOON_FIRST) {
        for (const unsigned char small : YOON_SMALL) {
            const char pair[5] = {'\x82', static_cast<char>(first), '\x82', static_cast<char>(small), '\0'};
            missing += units.count(pair) == 0 ? 1 : 0;
        }
    }
    if (missing > 0) {
        setDamage(damage, 0,
                  "it lacks " + std::to_string(missing) + " of the kana that Japanese words are made of" +
                      (units.empty() ? " (it holds no table at all)" : " (it may be cut short)"));
        return 0;
    }
    return 1;
}
