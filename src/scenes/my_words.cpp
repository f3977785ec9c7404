// The player's own words: reading "my-words.txt", checking every line against
// what the game can show and type, and telling the lines it cannot use.

#include "scenes/my_words.h"

#include "platform/platform.h"
#include "typing/typing_matcher.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Turns a UTF-8 word list into two parallel Shift-JIS lists, display texts and kana readings, with
// a reason for each line refused. Loading reads the bytes and hands them to the parser, which
// clears the old state, splits lines and lets parseLine either append to both lists or add one
// problem. A TypingMatcher is run over each reading to prove that it can be typed to its end, so
// the kana table has to be loaded first. The state is static to this file: pointers handed out for
// words, problems and battles reach into it and go stale at the next parse, load or clear.
constexpr int32_t PROBLEMS_KEPT = 1000;
constexpr int32_t PROBLEMS_TOLD = 10;
constexpr size_t LINE_BYTES = 1024; // longer lines cannot fit the word box anyway

// The messages are Shift-JIS bytes written as escapes, so they do not depend on the encoding the
// source is compiled in. The comment beside each one is the same text in readable form, and both
// must change together.
constexpr char CAPTION[] = // じぶんの言葉
    "\x82\xB6\x82\xD4\x82\xF1\x82\xCC\x8C\xBE\x97t";
// A literal is broken, as in "\x81" "B", where the next character is a hex digit: unbroken, the
// escape would swallow it. The arguments are the file name, the number of problems and the number
// of usable words, in that order.
constexpr char HEAD_TEXT[] = // %s の %d 行が使えませんでした（使える言葉は %d 語）。
    "%s \x82\xCC %d \x8Ds\x82\xAA\x8Eg\x82\xA6\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81i\x8Eg\x82\xA6\x82\xE9\x8C\xBE\x97t\x82\xCD %d \x8C\xEA\x81j\x81" "B";
constexpr char LINE_TEXT[] = // %d 行目: 
    "%d \x8Ds\x96\xDA: ";
constexpr char MORE_TEXT[] = // ほかに %d 行あります。
    "\x82\xD9\x82\xA9\x82\xC9 %d \x8Ds\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B";
constexpr char FILE_TEXT[] = // ファイル全体: 
    "\x83t\x83@\x83" "C\x83\x8B\x91S\x91\xCC: ";
// The second byte of 表 is 0x5C, the backslash, so it is written as an escaped backslash here and
// in the other messages with that character.
constexpr char NO_COMMA_TEXT[] = // 「表示,よみ」の形ではありません（コンマがありません）
    "\x81u\x95\\\x8E\xA6,\x82\xE6\x82\xDD\x81v\x82\xCC\x8C`\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81i\x83R\x83\x93\x83}\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81j";
constexpr char NO_TEXT_TEXT[] = // 表示がありません
    "\x95\\\x8E\xA6\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char NO_READING_TEXT[] = // よみがありません
    "\x82\xE6\x82\xDD\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char NOT_UTF8_TEXT[] = // UTF-8 の文字ではありません
    "UTF-8 \x82\xCC\x95\xB6\x8E\x9A\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// The %s receives the problem's detail. Messages without a %s are printed with the same argument,
// which printf then ignores.
constexpr char NOT_SHIFT_JIS_TEXT[] = // %s はゲームで表示できない文字です
    "%s \x82\xCD\x83Q\x81[\x83\x80\x82\xC5\x95\\\x8E\xA6\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xC5\x82\xB7";
constexpr char NOT_KANA_TEXT[] = // %s はかなのよみではありません
    "%s \x82\xCD\x82\xA9\x82\xC8\x82\xCC\x82\xE6\x82\xDD\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char NOT_IN_TABLE_TEXT[] = // %s はかなの表（type）にありません
    "%s \x82\xCD\x82\xA9\x82\xC8\x82\xCC\x95\\\x81itype\x81j\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char TEXT_TOO_LONG_TEXT[] = // 表示が長すぎて単語の枠に入りません（全角30字まで）
    "\x95\\\x8E\xA6\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xC4\x92P\x8C\xEA\x82\xCC\x98g\x82\xC9\x93\xFC\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81i\x91S\x8Ap30\x8E\x9A\x82\xDC\x82\xC5\x81j";
constexpr char READING_TOO_LONG_TEXT[] = // よみが長すぎて単語の枠に入りません（ローマ字60字まで）
    "\x82\xE6\x82\xDD\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xC4\x92P\x8C\xEA\x82\xCC\x98g\x82\xC9\x93\xFC\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81i\x83\x8D\x81[\x83}\x8E\x9A" "60\x8E\x9A\x82\xDC\x82\xC5\x81j";
constexpr char TOO_MANY_TEXT[] = // 1000 語を超えたので、ここから先は使いません
    "1000 \x8C\xEA\x82\xF0\x92\xB4\x82\xA6\x82\xBD\x82\xCC\x82\xC5\x81" "A\x82\xB1\x82\xB1\x82\xA9\x82\xE7\x90\xE6\x82\xCD\x8Eg\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
constexpr char TOO_BIG_TEXT[] = // ファイルが大きすぎるので、最初の 1 MB だけ読みました
    "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xE9\x82\xCC\x82\xC5\x81" "A\x8D\xC5\x8F\x89\x82\xCC 1 MB \x82\xBE\x82\xAF\x93\xC7\x82\xDD\x82\xDC\x82\xB5\x82\xBD";
constexpr char UNREADABLE_TEXT[] = // ファイルを読めませんでした
    "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";

// texts[i] and readings[i] are one word: parseLine pushes to both or to neither, and the accessors
// check an index against texts alone.
std::vector<std::string> texts;
std::vector<std::string> readings;
std::vector<MyWordsProblem> problems;
// Counts each problem, also those past PROBLEMS_KEPT that are not stored, so it can be larger than
// problems.size().
int32_t problemTotal = 0;
// Set once the message box has been shown; myWordsClear resets it, so a fresh read of the file can
// speak again.
bool told = false;
// Backs the pointer that myWordsProblemsText returns, which therefore holds until that function is
// called again.
std::string message;
std::vector<const char*> textPointers;
std::vector<const char*> readingPointers;
BattleWords battleWords{};

void addProblem(int32_t line, int32_t kind, const std::string& detail = std::string()) {
    ++problemTotal;
    if (problems.size() >= static_cast<size_t>(PROBLEMS_KEPT)) {
        return;
    }
    MyWordsProblem p{};
    p.line = line;
    p.kind = kind;
    // Cuts the detail to 15 bytes and a NUL. That is ample for one two-byte character or a
    // "U+10FFFF" name.
    std::snprintf(p.detail, sizeof p.detail, "%s", detail.c_str());
    problems.push_back(p);
}

// The next code point of strict UTF-8 (no overlong forms, no surrogates), or
// -1 for a byte that starts none; *at moves past it.
int32_t nextCodePoint(const std::string& s, size_t* at) {
    // Expects *at inside the string. On failure *at stays where it was, so a caller must stop
    // there or it would loop on the same byte.
    const size_t i = *at;
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        *at = i + 1;
        return b0;
    }
    int32_t length = 0;
    int32_t point = 0;
    int32_t least = 0;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte sequences begin at 0xC2.
    // Likewise 0xF4 is the last lead byte that can stay within U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        point = b0 & 0x1F;
        least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        point = b0 & 0x0F;
        least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        point = b0 & 0x07;
        least = 0x10000;
    } else {
        return -1;
    }
    // The length is tested before the following bytes are read, so a sequence cut off by the end
    // of the line is refused.
    if (i + static_cast<size_t>(length) > s.size()) {
        return -1;
    }
    for (int32_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            return -1;
        }
        // Each following byte adds six bits. For E3 81 82 the lead gives 3, then 3 * 64 + 1 =
        // 0xC1, then 0xC1 * 64 + 2 = 0x3042, which is あ.
        point = (point << 6) | (b & 0x3F);
    }
    // `least` catches longer spellings of a smaller number: E0 80 AF has a valid shape but gives
    // 0x2F, below the 0x800 that three bytes must reach.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return -1;
    }
    *at = i + static_cast<size_t>(length);
    return point;
}

// The inverse of nextCodePoint for the points it returns: 0x3042 gives 0xE0 | 3, 0x80 | 1 and 0x80
// | 2, that is E3 81 82.
std::string utf8Of(int32_t point) {
    std::string out;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

// One character as Shift-JIS, or "" when it has none.
std::string shiftJisOf(int32_t point) {
    const std::string utf8 = utf8Of(point);
    char out[8];
    const int32_t n = platformUtf8ToCp932(utf8.data(), utf8.size(), out, sizeof out);
    return n > 0 ? std::string(out, static_cast<size_t>(n)) : std::string();
}

// How a character is named in a message: itself when the game can show it.
std::string shownCharacter(int32_t point) {
    // Control characters would be invisible or break the message's lines, so they are named by
    // number: a tab becomes "U+0009".
    const std::string sjis = point >= 0x20 && point != 0x7F ? shiftJisOf(point) : std::string();
    if (!sjis.empty()) {
        return sjis;
    }
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(point));
    return name;
}

// Strips ASCII blanks and tabs at both ends. A full-width space stays and is judged as a character
// later.
std::string trimmed(const std::string& s) {
    size_t from = 0;
    size_t to = s.size();
    while (from < to && (s[from] == ' ' || s[from] == '\t')) {
        ++from;
    }
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t')) {
        --to;
    }
    return s.substr(from, to - from);
}

// Hiragana with its iteration marks, then katakana with its iteration marks and the long-vowel
// mark. The middle dot U+30FB lies between the katakana ranges and is left out.
bool kanaPoint(int32_t c) {
    return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E || (c >= 0x30A1 && c <= 0x30FA) ||
           c == 0x30FC || c == 0x30FD || c == 0x30FE;
}

// Types the reading along its first spellings: 1 when it can be typed to its
// end, else 0 with the byte position of the kana that cannot. The romaji of
// the whole word (the guide at its start) goes to *letters.
int typeable(const std::string& reading, size_t* bad, size_t* letters) {
    *bad = 0;
    *letters = 0;
    // The display text plays no part in the test, so it is passed as empty. The matcher made here
    // is destroyed before the function returns its result.
    TypingMatcher* m = typingMatcherCreate("", reading.c_str());
    if (m == nullptr) {
        return 0;
    }
    *letters = std::strlen(typingMatcherGuide(m));
    const auto length = static_cast<int32_t>(reading.size());
    int ok = 1;
    while (m->position < length) {
        const int32_t at = m->position;
        if (m->candidateCount == 0) {
            ok = 0;
            break;
        }
        char spelling[sizeof m->candidateSpellings[0]];
        std::memcpy(spelling, m->candidateSpellings[0], sizeof spelling);
        spelling[sizeof spelling - 1] = '\0';
        // Spelling starts at m->typed, the letters already entered for this kana. The spelling was
        // copied first because each key may change the matcher's candidate list.
        for (size_t k = static_cast<size_t>(m->typed); spelling[k] != '\0' && ok == 1; ++k) {
            if (typingMatcherKey(m, static_cast<unsigned char>(spelling[k])) < 0) {
                ok = 0;
            }
        }
        // A whole spelling that leaves the position unchanged also counts as failure; without this
        // test the outer loop could run forever.
        if (ok == 0 || m->position == at) {
            ok = 0;
            break;
        }
    }
    *bad = static_cast<size_t>(m->position);
    typingMatcherDestroy(m);
    return ok;
}

// Checks one line from cheap to costly and stops at the first reason, so a line adds at most one
// problem. Nothing is stored until all checks have passed.
void parseLine(const std::string& raw, int32_t number) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    line = trimmed(line);
    if (line.empty() || line[0] == ';') {
        return;
    }
    if (line.size() > LINE_BYTES) {
        addProblem(number, MY_WORDS_TEXT_TOO_LONG);
        return;
    }
    // The whole line is validated first. The loops below can then call nextCodePoint without
    // looking for -1, and ',' can be searched as a byte, since it is not part of any longer UTF-8
    // sequence.
    for (size_t at = 0; at < line.size();) {
        if (nextCodePoint(line, &at) < 0) {
            addProblem(number, MY_WORDS_NOT_UTF8);
            return;
        }
    }
    // The first comma divides the line. A second one ends up in the reading, where it is refused
    // as no kana.
    const size_t comma = line.find(',');
    if (comma == std::string::npos) {
        addProblem(number, MY_WORDS_NO_COMMA);
        return;
    }
    const std::string text = trimmed(line.substr(0, comma));
    const std::string reading = trimmed(line.substr(comma + 1));
    if (text.empty()) {
        addProblem(number, MY_WORDS_NO_TEXT);
        return;
    }
    if (reading.empty()) {
        addProblem(number, MY_WORDS_NO_READING);
        return;
    }

    // The text: every character one that the game can show.
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        const int32_t c = nextCodePoint(text, &at);
        const std::string sjis = c >= 0x20 && c != 0x7F ? shiftJisOf(c) : std::string();
        if (sjis.empty()) {
            addProblem(number, MY_WORDS_NOT_SHIFT_JIS, shownCharacter(c));
            return;
        }
        shown += sjis;
    }
    // The limit is measured on Shift-JIS bytes: 30 full-width characters at 2 bytes each fill the
    // 60.
    if (shown.size() > static_cast<size_t>(MY_WORDS_TEXT_BYTES)) {
        addProblem(number, MY_WORDS_TEXT_TOO_LONG);
        return;
    }

    // The reading: kana only, katakana typed as their hiragana.
    std::string kana;
    for (size_t at = 0; at < reading.size();) {
        const int32_t c = nextCodePoint(reading, &at);
        if (!kanaPoint(c)) {
            addProblem(number, MY_WORDS_NOT_KANA, shownCharacter(c));
            return;
        }
        // Katakana lie 0x60 above their hiragana: ア U+30A2 becomes あ U+3042. U+30F7 and later have
        // no such partner and are kept, among them the long-vowel mark U+30FC.
        const int32_t hiragana = c >= 0x30A1 && c <= 0x30F6 ? c - 0x60 : c;
        std::string sjis = shiftJisOf(hiragana);
        // Some hiragana have no Shift-JIS form while their katakana do. ヴ U+30F4 maps to U+3094,
        // which has none, so the katakana itself is used.
        if (sjis.empty()) {
            sjis = shiftJisOf(c);
        }
        // From here on kana holds two-byte characters alone; the length test and the cut at an
        // even position below depend on that.
        if (sjis.size() != 2) {
            addProblem(number, MY_WORDS_NOT_IN_TABLE, shownCharacter(hiragana));
            return;
        }
        kana += sjis;
    }
    // More than 60 kana, 120 bytes, are refused before a matcher is built for them.
    if (kana.size() > static_cast<size_t>(MY_WORDS_GUIDE_LETTERS) * 2) {
        addProblem(number, MY_WORDS_READING_TOO_LONG);
        return;
    }
    size_t bad = 0;
    size_t letters = 0;
    if (typeable(kana, &bad, &letters) == 0) {
        // Rounds the failing byte position down to the start of its character: position 5 gives
        // bytes 4 and 5, the third kana. A position at the end of the reading leaves the detail
        // empty.
        addProblem(number, MY_WORDS_NOT_IN_TABLE, bad + 1 < kana.size() ? kana.substr(bad & ~size_t{1}, 2) : "");
        return;
    }
    // Kana and letters are limited separately, since one kana may take several letters. The
    // matcher's guide gives the letter count.
    if (letters > static_cast<size_t>(MY_WORDS_GUIDE_LETTERS)) {
        addProblem(number, MY_WORDS_READING_TOO_LONG);
        return;
    }
    // Tested last, so lines past the limit that are bad for another reason still report that
    // reason, while each good one reports MY_WORDS_TOO_MANY.
    if (texts.size() >= static_cast<size_t>(MY_WORDS_LIMIT)) {
        addProblem(number, MY_WORDS_TOO_MANY);
        return;
    }
    texts.push_back(shown);
    readings.push_back(kana);
}

// The result is used as a printf format. Its Shift-JIS second bytes start at 0x40, so none of them
// can be mistaken for '%'.
const char* reasonText(int32_t kind) {
    switch (kind) {
    case MY_WORDS_NO_COMMA:
        return NO_COMMA_TEXT;
    case MY_WORDS_NO_TEXT:
        return NO_TEXT_TEXT;
    case MY_WORDS_NO_READING:
        return NO_READING_TEXT;
    case MY_WORDS_NOT_UTF8:
        return NOT_UTF8_TEXT;
    case MY_WORDS_NOT_SHIFT_JIS:
        return NOT_SHIFT_JIS_TEXT;
    case MY_WORDS_NOT_KANA:
        return NOT_KANA_TEXT;
    case MY_WORDS_NOT_IN_TABLE:
        return NOT_IN_TABLE_TEXT;
    case MY_WORDS_TEXT_TOO_LONG:
        return TEXT_TOO_LONG_TEXT;
    case MY_WORDS_READING_TOO_LONG:
        return READING_TOO_LONG_TEXT;
    case MY_WORDS_TOO_MANY:
        return TOO_MANY_TEXT;
    case MY_WORDS_TOO_BIG:
        return TOO_BIG_TEXT;
    default:
        return UNREADABLE_TEXT;
    }
}

} // namespace

// The pointer lists and battleWords are emptied along with the strings they point into, so no
// battle words remain that refer to freed text.
void myWordsClear() {
    textPointers.clear();
    readingPointers.clear();
    battleWords = BattleWords{};
    texts.clear();
    readings.clear();
    problems.clear();
    problemTotal = 0;
    told = false;
}

int32_t myWordsParse(const char* bytes, size_t size) {
    myWordsClear();
    if (bytes == nullptr) {
        return 0;
    }
    // The problem is added after the clear above, which would otherwise wipe it. The size then
    // shrinks to just after the last newline within the limit; a file without one there gives no
    // words.
    if (size > MY_WORDS_FILE_LIMIT) {
        addProblem(0, MY_WORDS_TOO_BIG);
        size = MY_WORDS_FILE_LIMIT;
        // The cut line is not read.
        while (size > 0 && bytes[size - 1] != '\n') {
            --size;
        }
    }
    size_t start = 0;
    // Left in place, the mark would become part of the first word, or hide the ';' of a comment on
    // the first line.
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        start = 3; // a byte-order mark some editors write
    }
    int32_t number = 1;
    while (start < size) {
        const void* found = std::memchr(bytes + start, '\n', size - start);
        const size_t end = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - bytes) : size;
        const std::string line(bytes + start, end - start);
        // A NUL would pass nextCodePoint as plain ASCII, so it is caught here for the whole line,
        // comments included.
        if (line.find('\0') != std::string::npos) {
            addProblem(number, MY_WORDS_NOT_UTF8);
        } else {
            parseLine(line, number);
        }
        start = end + 1;
        // Blank and comment lines are counted too, so the number told to the player matches a text
        // editor's.
        ++number;
    }
    return static_cast<int32_t>(texts.size());
}

int32_t myWordsLoad() {
    myWordsClear();
    std::error_code error;
    const auto status = std::filesystem::status(MY_WORDS_FILE, error);
    if (error || status.type() == std::filesystem::file_type::not_found) {
        return 0;
    }
    // Opening a directory for reading succeeds on some platforms, so the type is checked first.
    // Anything present that is not a regular file is reported as unreadable.
    std::FILE* file = status.type() == std::filesystem::file_type::regular ? std::fopen(MY_WORDS_FILE, "rb") : nullptr;
    if (file == nullptr) {
        addProblem(0, MY_WORDS_UNREADABLE);
        return 0;
    }
    std::string bytes;
    char buffer[4096];
    bool failed = false;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, n);
        // The limit is exactly 256 buffers. A file of that size passes here and ends on an empty
        // read; one more byte makes the string longer than the limit, which myWordsParse reports
        // as too big.
        if (bytes.size() > MY_WORDS_FILE_LIMIT) {
            break; // one byte past the limit says that it was cut
        }
        if (n < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed) {
        addProblem(0, MY_WORDS_UNREADABLE);
        return 0;
    }
    return myWordsParse(bytes.data(), bytes.size());
}

int32_t myWordsCount() { return static_cast<int32_t>(texts.size()); }

const char* myWordsText(int32_t i) {
    return i >= 0 && i < myWordsCount() ? texts[static_cast<size_t>(i)].c_str() : nullptr;
}

const char* myWordsReading(int32_t i) {
    return i >= 0 && i < myWordsCount() ? readings[static_cast<size_t>(i)].c_str() : nullptr;
}

int32_t myWordsProblemCount() { return problemTotal; }

// Reaches the stored problems alone, so an index below myWordsProblemCount() can still give null
// once more than PROBLEMS_KEPT were found.
const MyWordsProblem* myWordsProblem(int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < problems.size() ? &problems[static_cast<size_t>(i)] : nullptr;
}

const char* myWordsProblemsText() {
    message.clear();
    if (problemTotal == 0) {
        return message.c_str();
    }
    char line[512];
    std::snprintf(line, sizeof line, HEAD_TEXT, MY_WORDS_FILE, problemTotal, myWordsCount());
    message = line;
    int32_t shown = 0;
    for (const MyWordsProblem& p : problems) {
        if (shown == PROBLEMS_TOLD) {
            break;
        }
        ++shown;
        message += '\n';
        if (p.line > 0) {
            std::snprintf(line, sizeof line, LINE_TEXT, p.line);
            message += line;
        } else {
            message += FILE_TEXT;
        }
        // The detail goes in as an argument and not as part of the format, so a '%' taken from the
        // player's file is printed as it is.
        std::snprintf(line, sizeof line, reasonText(p.kind), p.detail);
        message += line;
    }
    // Uses the full total, stored or not: 12 problems give ten lines and a closing line that says
    // 2.
    if (problemTotal > shown) {
        std::snprintf(line, sizeof line, MORE_TEXT, problemTotal - shown);
        message += '\n';
        message += line;
    }
    return message.c_str();
}

void myWordsTellOnce() {
    // Without problems `told` stays false, so a later read that finds some can still show its box.
    if (told || problemTotal == 0) {
        return;
    }
    told = true;
    platformMessageBox(myWordsProblemsText(), CAPTION, PLATFORM_MESSAGE_WARNING | PLATFORM_MESSAGE_OWNED);
}

const BattleWords* myWordsFor(const char* opponent) {
    if (opponent == nullptr || std::strcmp(opponent, MY_WORDS_FIGHTER) != 0) {
        return nullptr;
    }
    // The pointers are collected anew on each call, after the string lists are complete; growing
    // those lists could move the strings and leave older pointers dangling.
    textPointers.clear();
    readingPointers.clear();
    for (size_t i = 0; i < texts.size(); ++i) {
        textPointers.push_back(texts[i].c_str());
        readingPointers.push_back(readings[i].c_str());
    }
    // The struct borrows both arrays and owns nothing. With no usable words it is still returned,
    // holding a count of 0.
    battleWords = BattleWords{myWordsCount(), textPointers.data(), readingPointers.data()};
    return &battleWords;
}
