#pragma once
// The player's own words: "my-words.txt" beside "sa", plain UTF-8, one word a
// line as "表示,よみ" (the reading in hiragana or katakana), comments after a
// ';' at the start of a line. Read once at start into the game's own word
// form (Shift-JIS, the kana the table knows); each line that cannot be used is
// kept with its reason and told to the player once, in the game. When at least
// one word is usable, the training list ends with 「じぶんの言葉」, who fights
// with these words (its pictures and values from the bundled fighter file).
// A missing or damaged file never stops the game: it gives no words.

#include "battle/battle.h"

#include <cstddef>
#include <cstdint>

constexpr const char* MY_WORDS_FILE = "my-words.txt";
constexpr const char* MY_WORDS_FIGHTER = "mywords"; // the fighter file in "ta"
constexpr int32_t MY_WORDS_LIMIT = 1000;             // words a battle can hold
constexpr size_t MY_WORDS_FILE_LIMIT = 1024 * 1024;  // bytes read of the file
// What fits the battle's word box: 30 full-width characters shown, 60 romaji letters to type.
constexpr int32_t MY_WORDS_TEXT_BYTES = 60;
constexpr int32_t MY_WORDS_GUIDE_LETTERS = 60;

// Why a line cannot be used.
constexpr int32_t MY_WORDS_NO_COMMA = 1;        // not "表示,よみ"
constexpr int32_t MY_WORDS_NO_TEXT = 2;         // nothing before the comma
constexpr int32_t MY_WORDS_NO_READING = 3;      // nothing after it
constexpr int32_t MY_WORDS_NOT_UTF8 = 4;        // bytes that are no UTF-8
constexpr int32_t MY_WORDS_NOT_SHIFT_JIS = 5;   // a character of the text the game cannot show
constexpr int32_t MY_WORDS_NOT_KANA = 6;        // a reading character that is no kana
constexpr int32_t MY_WORDS_NOT_IN_TABLE = 7;    // a kana the kana table does not know
constexpr int32_t MY_WORDS_TEXT_TOO_LONG = 8;   // too long for the word box
constexpr int32_t MY_WORDS_READING_TOO_LONG = 9;
constexpr int32_t MY_WORDS_TOO_MANY = 10;       // past the words a battle holds
constexpr int32_t MY_WORDS_TOO_BIG = 11;        // the file is longer than is read (line 0)
constexpr int32_t MY_WORDS_UNREADABLE = 12;     // the file is there but cannot be read (line 0)

struct MyWordsProblem {
    int32_t line;     // 1 for the file's first line; 0 for the file as a whole
    int32_t kind;     // MY_WORDS_
    char detail[16];  // the character concerned, as Shift-JIS (or "U+XXXX"); may be empty
};

// Reads the bytes of a my-words file (the kana table must be loaded), in
// place of the words and problems held before. The number of usable words.
int32_t myWordsParse(const char* bytes, size_t size);
// Reads "my-words.txt" in the working directory; none there gives no words and no problem.
int32_t myWordsLoad();
void myWordsClear();

int32_t myWordsCount();
// Word i's display text and reading (Shift-JIS); null out of range.
const char* myWordsText(int32_t i);
const char* myWordsReading(int32_t i);
int32_t myWordsProblemCount();
const MyWordsProblem* myWordsProblem(int32_t i);
// The player's message about the problems (Shift-JIS); empty without any.
const char* myWordsProblemsText();
// Shows that message in a box the first time it is asked while there are problems.
void myWordsTellOnce();
// The words for a battle against `opponent`: the own words when it is the
// own-words fighter, else null (the opponent's own words). Valid until the
// words are read again.
const BattleWords* myWordsFor(const char* opponent);
