// The fight records in "records.txt": the book in memory, its text format in
// both directions, and the file beside "sa" with its damaged-file rule.
// Parsing is strict: a file that does not follow the format in every line is
// damaged, since guessing at it and writing the guess back would lose what the
// player had.

#include "scenes/records.h"

#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

// Keeps fight results and typing counts in a RecordBook and converts the book to and from a
// line-based text file. Recording a fight loads the file into a fresh book, adds the result and
// the key counts under one new fight number, renders the book and replaces the file in a single
// step. A file that fails to parse is renamed out of the way first, and if that fails nothing is
// written over it. Fight numbers rise through the whole book, across opponents and modes, and tie
// the per-fight key counts to their fights. The outcome of the latest attempt stays in a static
// record for callers to read.
struct RecentKeys {
    int32_t number;
    KeyTally keys;
};

// Entries hold unique pairs of opponent and mode. lastNumber is the highest fight number given out
// or read, 0 for none. `keys` totals all fights, also those whose own tally has dropped out of
// recentKeys. `text` backs the pointer from recordBookText.
struct RecordBook {
    std::vector<RecordEntry> entries;
    int32_t lastNumber = 0;
    KeyTally keys{};
    std::vector<RecentKeys> recentKeys; // oldest first, at most RECORD_RECENT
    std::string text;
};

namespace {

// Files with the first header are still read, but writing uses the second, so an older file is
// upgraded at the next recorded fight.
constexpr const char* HEADER_1 = "tavine records 1";
constexpr const char* HEADER = "tavine records 2";
// Indexed by mode number and written to the file as words, so order and spelling are both part of
// the format.
constexpr const char* MODE_NAMES[RECORD_MODE_COUNT] = {"story", "training", "extras", "staff"};
// Bounds both reading and parsing: a larger file is treated as damaged and is not loaded in part.
constexpr size_t FILE_LIMIT = 4 * 1024 * 1024;
constexpr int32_t SET_ASIDE_TRIES = 99;

// Printable ASCII without the space, which separates tokens, and without '%', which starts an
// escape.
bool safeNameByte(unsigned char c) { return c >= '!' && c <= '~' && c != '%'; }

// Makes any name a single token. "a b" becomes "a%20b" and "%" becomes "%25"; bytes of 0x80 and
// above, as in Shift-JIS names, are escaped too.
std::string encodeName(const char* name) {
    std::string out;
    for (const char* p = name; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (safeNameByte(c)) {
            out += static_cast<char>(c);
        } else {
            // Room for '%', two digits and the NUL. The byte is unsigned, so it cannot print more
            // than two digits.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Undoes encodeName into a buffer of RECORD_NAME_SIZE bytes: "%41" gives 4 * 16 + 1 = 65, 'A'.
// Empty names, raw bytes that should have been escaped and names too long for the buffer are
// refused. After a false return the buffer may lack its NUL and must not be read.
bool decodeName(const std::string& token, char* out) {
    size_t n = 0;
    for (size_t i = 0; i < token.size(); ++i) {
        int c = static_cast<unsigned char>(token[i]);
        if (c == '%') {
            // Both digits must be present: in "%4" the index 0 + 2 reaches the size 2, so the
            // token is refused.
            if (i + 2 >= token.size()) {
                return false;
            }
            const int high = hexValue(token[i + 1]);
            const int low = hexValue(token[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            c = high * 16 + low;
            i += 2;
            // An escaped NUL would end the name early in memory and make two different tokens look
            // like the same opponent.
            if (c == 0) {
                return false;
            }
        } else if (!safeNameByte(static_cast<unsigned char>(c))) {
            return false;
        }
        if (n + 1 >= static_cast<size_t>(RECORD_NAME_SIZE)) {
            return false;
        }
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return n > 0;
}

// Digits alone, no sign. Eight of them give at most 99,999,999, so the sum below cannot overflow.
// *value is left untouched on failure.
bool parseCount(const std::string& token, int32_t* value) {
    if (token.empty() || token.size() > 8) {
        return false;
    }
    int32_t v = 0;
    for (const char c : token) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// "98.5": one decimal, 0.0 to 100.0.
bool parseAccuracy(const std::string& token, int32_t* tenths) {
    const size_t dot = token.find('.');
    // Requires exactly one digit after the dot and one to three before it. "98.5" has its dot at 2
    // and a size of 4, and becomes 98 * 10 + 5 = 985 tenths.
    if (dot == std::string::npos || dot + 2 != token.size() || dot == 0 || dot > 3) {
        return false;
    }
    int32_t whole = 0;
    int32_t decimal = 0;
    if (!parseCount(token.substr(0, dot), &whole) || !parseCount(token.substr(dot + 1), &decimal)) {
        return false;
    }
    const int32_t value = whole * 10 + decimal;
    // Three whole digits would allow up to 999.9; this cuts at 100.0, so "100.1" is refused as
    // 1001.
    if (value > 1000) {
        return false;
    }
    *tenths = value;
    return true;
}

int32_t modeOf(const std::string& token) {
    for (int32_t m = 0; m < RECORD_MODE_COUNT; ++m) {
        if (token == MODE_NAMES[m]) {
            return m;
        }
    }
    return -1;
}

// Runs of blanks and tabs count as one separator, and no token is ever empty, so callers may read
// t[0][0] once they know that the list is not empty.
std::vector<std::string> splitTokens(const std::string& line) {
    std::vector<std::string> tokens;
    size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) {
            ++p;
        }
        const size_t start = p;
        while (p < line.size() && line[p] != ' ' && line[p] != '\t') {
            ++p;
        }
        if (p > start) {
            tokens.emplace_back(line, start, p - start);
        }
    }
    return tokens;
}

// The pointer goes into the entries vector and may dangle as soon as another entry is pushed.
RecordEntry* findEntry(RecordBook* book, const char* opponent, int32_t mode) {
    for (RecordEntry& entry : book->entries) {
        if (entry.mode == mode && std::strcmp(entry.opponent, opponent) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// The scope of a key or unit line: the total, or one of the last fights.
KeyTally* scopeOf(RecordBook* book, const std::string& token) {
    // A number is looked up among the "recent" lines read so far, so those lines must come before
    // the key and unit lines that refer to them.
    if (token == "all") {
        return &book->keys;
    }
    int32_t number = 0;
    if (!parseCount(token, &number)) {
        return nullptr;
    }
    for (RecentKeys& r : book->recentKeys) {
        if (r.number == number) {
            return &r.keys;
        }
    }
    return nullptr;
}

// The lines that only the second version has.
bool parseKeyLine(RecordBook* book, const std::vector<std::string>& t) {
    if (t[0] == "recent" && t.size() == 2) {
        int32_t number = 0;
        // Numbers must rise strictly from line to line. That keeps the list oldest first and rules
        // out duplicates.
        if (!parseCount(t[1], &number) || number == 0 || book->recentKeys.size() >= static_cast<size_t>(RECORD_RECENT) ||
            (!book->recentKeys.empty() && book->recentKeys.back().number >= number)) {
            return false;
        }
        book->recentKeys.emplace_back();
        book->recentKeys.back().number = number;
        keyTallyClear(&book->recentKeys.back().keys);
        return true;
    }
    // The name may be a key or a unit. Both use the same escapes, so the space key is stored as
    // "%20".
    if ((t[0] == "key" || t[0] == "unit") && t.size() == 5) {
        KeyTally* scope = scopeOf(book, t[1]);
        char name[RECORD_NAME_SIZE];
        int32_t typed = 0;
        int32_t missed = 0;
        if (scope == nullptr || !decodeName(t[2], name) || !parseCount(t[3], &typed) || !parseCount(t[4], &missed)) {
            return false;
        }
        if (t[0] == "key") {
            const auto key = static_cast<unsigned char>(name[0]);
            // A key is a single byte from 32 to 126, the range the writer covers; the test also
            // comes before the byte is used as an index. Counts already present mean a repeated
            // line, which is refused and not added up.
            if (name[1] != '\0' || key < 32 || key > 126 || scope->keys[key].typed + scope->keys[key].missed != 0) {
                return false;
            }
            keyTallyAddKey(scope, key, typed, missed);
            return true;
        }
        // A unit listed twice is refused, and so is one that the tally does not take.
        return keyTallyFindUnit(scope, name) == nullptr && keyTallyAddUnit(scope, name, typed, missed) == 1;
    }
    return false;
}

// Reads one line into the book. *item says whether it counts towards the "end" total: comments and
// blank lines do not. *current carries the latest "best" entry from call to call, since the
// "fight" lines after it must belong to it.
bool parseLine(RecordBook* book, const std::string& line, RecordEntry** current, bool second, bool* item) {
    *item = false;
    const std::vector<std::string> t = splitTokens(line);
    if (t.empty()) {
        return true;
    }
    if (t[0][0] == '#') {
        return true;
    }
    *item = true;
    // In a file of the first version these words match nothing below and make the file damaged.
    if (second && (t[0] == "recent" || t[0] == "key" || t[0] == "unit")) {
        return parseKeyLine(book, t);
    }
    if (t[0] == "best" && t.size() == 7) {
        RecordEntry entry{};
        entry.mode = modeOf(t[2]);
        if (!decodeName(t[1], entry.opponent) || entry.mode < 0 || !parseCount(t[3], &entry.wins) ||
            !parseCount(t[4], &entry.losses) || !parseCount(t[5], &entry.bestKeysPerMinute) ||
            !parseAccuracy(t[6], &entry.bestAccuracyTenths)) {
            return false;
        }
        // A second "best" line for the same opponent and mode would leave two entries where
        // findEntry sees only the first.
        if (findEntry(book, entry.opponent, entry.mode) != nullptr ||
            book->entries.size() >= static_cast<size_t>(RECORD_ENTRY_LIMIT)) {
            return false;
        }
        book->entries.push_back(entry);
        *current = &book->entries.back();
        return true;
    }
    if (t[0] == "fight" && t.size() == 10) {
        char opponent[RECORD_NAME_SIZE];
        FightRecord fight{};
        const int32_t mode = modeOf(t[2]);
        // Fight number 0 is refused because 0 stands for no fight in lastNumber.
        if (!decodeName(t[1], opponent) || mode < 0 || !parseCount(t[3], &fight.number) || fight.number == 0 ||
            (t[4] != "won" && t[4] != "lost") || !parseCount(t[5], &fight.keysPerMinute) ||
            !parseAccuracy(t[6], &fight.accuracyTenths) || !parseCount(t[7], &fight.keysMissed) ||
            !parseCount(t[8], &fight.wordsFinished) || !parseCount(t[9], &fight.longestRun)) {
            return false;
        }
        fight.won = t[4] == "won" ? 1 : 0;
        RecordEntry* entry = *current;
        // A fight must follow the "best" line of its own opponent and mode, with no other "best"
        // line between, and an entry holds at most RECORD_RECENT of them.
        if (entry == nullptr || entry->mode != mode || std::strcmp(entry->opponent, opponent) != 0 ||
            entry->recentCount >= RECORD_RECENT) {
            return false;
        }
        entry->recent[entry->recentCount++] = fight;
        // The highest number counts, not the last one read, since the lines are grouped by
        // opponent and not by time.
        if (fight.number > book->lastNumber) {
            book->lastNumber = fight.number;
        }
        return true;
    }
    return false;
}

// Limits a value to 0 through RECORD_VALUE_LIMIT: -5 becomes 0.
int32_t clampValue(int32_t v) { return v < 0 ? 0 : (v > RECORD_VALUE_LIMIT ? RECORD_VALUE_LIMIT : v); }

// Tells a missing file from one that is there but unusable. The caller starts an empty book for
// the first and tries to move the second aside.
bool readWholeFile(const char* name, std::string* out, bool* exists) {
    std::error_code error;
    // The link itself is examined, not its target, so a link that points nowhere still counts as
    // an existing file.
    const auto status = std::filesystem::symlink_status(name, error);
    *exists = !error && status.type() != std::filesystem::file_type::not_found;
    if (error && error != std::errc::no_such_file_or_directory) {
        *exists = true; // cannot even tell: treat it as there and unreadable
        return false;
    }
    if (!*exists) {
        return false;
    }
    // This test does follow links, so a link to a regular file is read, while directories and
    // dangling links fail here.
    if (!std::filesystem::is_regular_file(name, error)) {
        return false;
    }
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return false;
    }
    out->clear();
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        out->append(buffer, n);
        // Stops as soon as the limit is passed, so a huge file is not pulled into memory as a
        // whole.
        if (out->size() > FILE_LIMIT) {
            ok = false;
            break;
        }
        if (n < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

bool pathTaken(const std::string& name) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(name, error);
    // A name that cannot be examined counts as taken. On some platforms rename replaces an
    // existing target, so a doubtful name must not be used.
    return error ? error != std::errc::no_such_file_or_directory
                 : status.type() != std::filesystem::file_type::not_found;
}

// Moves the damaged file to the first free "records-damaged[-N].txt".
bool setAside(char* setAsideName, size_t setAsideSize) {
    // Tries the plain name first, then "-2" up to "-99". With all of them taken the damaged file
    // stays where it is and the caller is told so.
    for (int32_t n = 1; n <= SET_ASIDE_TRIES; ++n) {
        const std::string name = n == 1 ? std::string("records-damaged.txt")
                                         : "records-damaged-" + std::to_string(n) + ".txt";
        if (pathTaken(name)) {
            continue;
        }
        if (std::rename(RECORDS_FILE, name.c_str()) != 0) {
            return false;
        }
        if (setAsideName != nullptr && setAsideSize > 0) {
            std::snprintf(setAsideName, setAsideSize, "%s", name.c_str());
        }
        return true;
    }
    return false;
}

} // namespace

// Gives null when memory runs out. The caller owns the book and releases it with
// recordBookDestroy.
RecordBook* recordBookCreate() { return new (std::nothrow) RecordBook; }

void recordBookDestroy(RecordBook* book) { delete book; }

// Leaves `text` alone, so a string obtained from recordBookText survives a clear.
void recordBookClear(RecordBook* book) {
    if (book != nullptr) {
        book->entries.clear();
        book->lastNumber = 0;
        keyTallyClear(&book->keys);
        book->recentKeys.clear();
    }
}

int32_t recordBookCount(const RecordBook* book) {
    return book != nullptr ? static_cast<int32_t>(book->entries.size()) : 0;
}

// The entry belongs to the book. The pointer holds until the book gains an entry, is cleared or is
// destroyed.
const RecordEntry* recordBookEntry(const RecordBook* book, int32_t i) {
    if (book == nullptr || i < 0 || i >= recordBookCount(book)) {
        return nullptr;
    }
    return &book->entries[static_cast<size_t>(i)];
}

// Returns 1 when the whole text was accepted, else 0 with an empty book: old contents go first,
// and a failure halfway clears what had been read. A book is therefore never left holding part of
// a file.
int recordBookParse(RecordBook* book, const char* text, size_t size) {
    if (book == nullptr) {
        return 0;
    }
    recordBookClear(book);
    if (text == nullptr || size > FILE_LIMIT) {
        return 0;
    }
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c == '\0') {
            return 0;
        } else {
            line += c;
        }
    }
    // Picks up a last line without a newline. A text that ends in a newline adds no extra empty
    // line.
    if (!line.empty()) {
        lines.push_back(line);
    }
    // Lets a file saved with CRLF line ends pass, also in the header, which is compared exactly.
    for (std::string& l : lines) {
        if (!l.empty() && l.back() == '\r') {
            l.pop_back();
        }
    }
    if (lines.empty() || (lines[0] != HEADER && lines[0] != HEADER_1)) {
        return 0;
    }
    const bool second = lines[0] == HEADER;
    // The second version ends in "end ITEMS": its last line that is neither empty nor a comment.
    size_t last = lines.size();
    int32_t items = 0;
    if (second) {
        auto blank = [](const std::string& l) {
            const std::vector<std::string> t = splitTokens(l);
            return t.empty() || t[0][0] == '#';
        };
        // Steps back over trailing blanks and comments, but not past the header at index 0.
        // Afterwards `last` is one past the final meaningful line.
        while (last > 1 && blank(lines[last - 1])) {
            --last;
        }
        const std::vector<std::string> t = last > 1 ? splitTokens(lines[last - 1]) : std::vector<std::string>{};
        // Without its "end" line the file was probably cut off, so it is refused before any line
        // is read into the book.
        if (t.size() != 2 || t[0] != "end" || !parseCount(t[1], &items)) {
            return 0;
        }
        // Leaves the "end" line out of the loop, where it would be refused as an unknown word.
        --last;
    }
    int32_t counted = 0;
    RecordEntry* current = nullptr;
    for (size_t i = 1; i < last; ++i) {
        bool item = false;
        if (!parseLine(book, lines[i], &current, second, &item)) {
            recordBookClear(book);
            return 0;
        }
        // Compared with the "end" number afterwards: a best line and two fights need "end 3", and
        // if one fight line has been lost the count of 2 gives it away.
        counted += item ? 1 : 0;
    }
    // The last fights' counts belong to fights the book has numbered.
    if (second && (counted != items ||
                   (!book->recentKeys.empty() && book->recentKeys.back().number > book->lastNumber))) {
        recordBookClear(book);
        return 0;
    }
    return 1;
}

// Renders the book in the order the parser demands and stores it in the book itself, so the
// pointer holds until the next call or until the book is destroyed. The explanatory lines start
// with '#' and are skipped on reading.
const char* recordBookText(RecordBook* book, size_t* size) {
    if (book == nullptr) {
        if (size != nullptr) {
            *size = 0;
        }
        return "";
    }
    std::string& out = book->text;
    out = HEADER;
    out += "\n# Tavine's fight records, one opponent and mode at a time: its best line, then its last fights.\n"
           "# best OPPONENT MODE WINS LOSSES BEST-KEYS-A-MINUTE BEST-ACCURACY\n"
           "# fight OPPONENT MODE NUMBER won|lost KEYS-A-MINUTE ACCURACY MISSES WORDS LONGEST-RUN\n"
           "# recent NUMBER, then key and unit lines: all|NUMBER KEY-OR-UNIT TYPED MISSED\n"
           "# end ITEMS: the number of lines before it that are not comments\n";
    char line[256];
    int32_t items = 0;
    for (const RecordEntry& e : book->entries) {
        const std::string name = encodeName(e.opponent);
        // Tenths are split for printing: 985 gives 985 / 10 = 98 and 985 % 10 = 5, so "98.5".
        std::snprintf(line, sizeof line, "best %s %s %d %d %d %d.%d\n", name.c_str(), MODE_NAMES[e.mode], e.wins,
                      e.losses, e.bestKeysPerMinute, e.bestAccuracyTenths / 10, e.bestAccuracyTenths % 10);
        out += line;
        ++items;
        for (int32_t i = 0; i < e.recentCount; ++i) {
            const FightRecord& f = e.recent[i];
            std::snprintf(line, sizeof line, "fight %s %s %d %s %d %d.%d %d %d %d\n", name.c_str(),
                          MODE_NAMES[e.mode], f.number, f.won != 0 ? "won" : "lost", f.keysPerMinute,
                          f.accuracyTenths / 10, f.accuracyTenths % 10, f.keysMissed, f.wordsFinished, f.longestRun);
            out += line;
            ++items;
        }
    }
    // All "recent" lines are written before any key or unit line, because scopeOf must find the
    // number already read.
    for (const RecentKeys& r : book->recentKeys) {
        std::snprintf(line, sizeof line, "recent %d\n", r.number);
        out += line;
        ++items;
    }
    // Writes one tally under its scope, "all" or a fight number. It shares `line`, `out` and
    // `items` with the code around it, so these lines are counted too.
    auto writeKeys = [&](const KeyTally& keys, const std::string& scope) {
        for (int32_t k = 32; k <= 126; ++k) {
            // Untouched keys are left out, which keeps the file short; on reading, a key without a
            // line stays at zero.
            if (keys.keys[k].typed + keys.keys[k].missed == 0) {
                continue;
            }
            const char key[2] = {static_cast<char>(k), '\0'};
            std::snprintf(line, sizeof line, "key %s %s %d %d\n", scope.c_str(), encodeName(key).c_str(),
                          keys.keys[k].typed, keys.keys[k].missed);
            out += line;
            ++items;
        }
        for (int32_t i = 0; i < keys.unitCount; ++i) {
            std::snprintf(line, sizeof line, "unit %s %s %d %d\n", scope.c_str(), encodeName(keys.units[i].unit).c_str(),
                          keys.units[i].count.typed, keys.units[i].count.missed);
            out += line;
            ++items;
        }
    };
    writeKeys(book->keys, "all");
    for (const RecentKeys& r : book->recentKeys) {
        writeKeys(r.keys, std::to_string(r.number));
    }
    std::snprintf(line, sizeof line, "end %d\n", items);
    out += line;
    if (size != nullptr) {
        *size = out.size();
    }
    return out.c_str();
}

// Returns -1 with the book unchanged when the fight cannot be taken, else the flags of the
// personal bests it set, which may be 0. The number in *fight is ignored, as the book assigns its
// own.
int32_t recordBookAdd(RecordBook* book, const char* opponent, int32_t mode, const FightRecord* fight) {
    if (book == nullptr || opponent == nullptr || opponent[0] == '\0' || fight == nullptr || mode < 0 ||
        mode >= RECORD_MODE_COUNT || std::strlen(opponent) >= static_cast<size_t>(RECORD_NAME_SIZE) ||
        book->lastNumber >= RECORD_VALUE_LIMIT) {
        return -1;
    }
    FightRecord f = *fight;
    f.won = f.won != 0 ? 1 : 0;
    f.keysPerMinute = clampValue(f.keysPerMinute);
    // Kept to 0 through 1000, since parseAccuracy would refuse anything above 100.0 and the whole
    // file with it.
    f.accuracyTenths = f.accuracyTenths < 0 ? 0 : (f.accuracyTenths > 1000 ? 1000 : f.accuracyTenths);
    f.keysMissed = clampValue(f.keysMissed);
    f.wordsFinished = clampValue(f.wordsFinished);
    f.longestRun = clampValue(f.longestRun);

    // What the opponent's earlier fights reached, in every mode.
    bool met = false;
    int32_t bestSpeed = 0;
    int32_t bestAccuracy = 0;
    // Must run before the entry is updated, or the new fight would be compared with itself. With a
    // best of 310 in the story, a first training fight at 305 sets that entry's best but raises no
    // flag.
    for (const RecordEntry& e : book->entries) {
        if (std::strcmp(e.opponent, opponent) == 0 && e.wins + e.losses > 0) {
            met = true;
            bestSpeed = e.bestKeysPerMinute > bestSpeed ? e.bestKeysPerMinute : bestSpeed;
            bestAccuracy = e.bestAccuracyTenths > bestAccuracy ? e.bestAccuracyTenths : bestAccuracy;
        }
    }
    RecordEntry* entry = findEntry(book, opponent, mode);
    if (entry == nullptr) {
        // Tested before a fight number is taken, so a full book refuses the fight without leaving
        // a gap or a half-made entry.
        if (book->entries.size() >= static_cast<size_t>(RECORD_ENTRY_LIMIT)) {
            return -1;
        }
        RecordEntry fresh{};
        std::snprintf(fresh.opponent, sizeof fresh.opponent, "%s", opponent);
        fresh.mode = mode;
        book->entries.push_back(fresh);
        // Fetched after the push, which may have moved the vector's contents.
        entry = &book->entries.back();
    }
    f.number = ++book->lastNumber;
    int32_t& tally = f.won != 0 ? entry->wins : entry->losses;
    tally = clampValue(tally + 1);
    if (f.keysPerMinute > entry->bestKeysPerMinute) {
        entry->bestKeysPerMinute = f.keysPerMinute;
    }
    if (f.accuracyTenths > entry->bestAccuracyTenths) {
        entry->bestAccuracyTenths = f.accuracyTenths;
    }
    // Drops the oldest fight by shifting the others down one place; memmove is needed because the
    // ranges overlap. The freed last place then takes the new fight.
    if (entry->recentCount == RECORD_RECENT) {
        std::memmove(&entry->recent[0], &entry->recent[1], sizeof(FightRecord) * (RECORD_RECENT - 1));
        --entry->recentCount;
    }
    entry->recent[entry->recentCount++] = f;
    // A first meeting has nothing to beat, so it reports no personal best.
    if (!met) {
        return 0;
    }
    int32_t flags = 0;
    // Strictly greater: equalling an old best does not count.
    if (f.keysPerMinute > bestSpeed) {
        flags |= RECORD_BEST_SPEED;
    }
    if (f.accuracyTenths > bestAccuracy) {
        flags |= RECORD_BEST_ACCURACY;
    }
    return flags;
}

const KeyTally* recordBookKeys(const RecordBook* book) { return book != nullptr ? &book->keys : nullptr; }

int32_t recordBookRecentKeysCount(const RecordBook* book) {
    return book != nullptr ? static_cast<int32_t>(book->recentKeys.size()) : 0;
}

const KeyTally* recordBookRecentKeys(const RecordBook* book, int32_t i, int32_t* number) {
    if (book == nullptr || i < 0 || i >= recordBookRecentKeysCount(book)) {
        return nullptr;
    }
    const RecentKeys& r = book->recentKeys[static_cast<size_t>(i)];
    if (number != nullptr) {
        *number = r.number;
    }
    return &r.keys;
}

// `out` is cleared first, so a null book or one without recent tallies gives an empty sum.
void recordBookRecentKeysSum(const RecordBook* book, KeyTally* out) {
    keyTallyClear(out);
    for (int32_t i = 0; i < recordBookRecentKeysCount(book); ++i) {
        keyTallyMerge(out, &book->recentKeys[static_cast<size_t>(i)].keys);
    }
}

// Call it after recordBookAdd with the number that gave: numbers must rise here, and on reading
// the newest one may not exceed lastNumber. A call that breaks the rising order is ignored without
// a sign.
void recordBookAddKeys(RecordBook* book, int32_t number, const KeyTally* keys) {
    if (book == nullptr || keys == nullptr || number <= 0 ||
        (!book->recentKeys.empty() && book->recentKeys.back().number >= number)) {
        return;
    }
    // Goes into the lifetime total first, so nothing is lost there when the oldest recent tally is
    // erased below.
    keyTallyMerge(&book->keys, keys);
    if (book->recentKeys.size() >= static_cast<size_t>(RECORD_RECENT)) {
        book->recentKeys.erase(book->recentKeys.begin());
    }
    book->recentKeys.emplace_back();
    book->recentKeys.back().number = number;
    book->recentKeys.back().keys = *keys;
}

// Compares fight numbers across all entries, as they are shared by all opponents. Null when no
// fight is held; otherwise the name points into the book and lives as long as that entry stays in
// place.
const char* recordBookLatestOpponent(const RecordBook* book) {
    const char* latest = nullptr;
    int32_t number = 0;
    for (int32_t i = 0; i < recordBookCount(book); ++i) {
        const RecordEntry& e = book->entries[static_cast<size_t>(i)];
        for (int32_t f = 0; f < e.recentCount; ++f) {
            if (e.recent[f].number > number) {
                number = e.recent[f].number;
                latest = e.opponent;
            }
        }
    }
    return latest;
}

// Leaves the book empty unless RECORDS_LOADED is returned. RECORDS_SET_ASIDE means that the
// damaged file now has another name and a new one may be written; RECORDS_UNUSABLE means that it
// is still in place. The name buffer is emptied first, so it has text only after a move.
int32_t loadRecords(RecordBook* book, char* setAsideName, size_t setAsideSize) {
    if (setAsideName != nullptr && setAsideSize > 0) {
        setAsideName[0] = '\0';
    }
    recordBookClear(book);
    std::string text;
    bool exists = false;
    const bool read = readWholeFile(RECORDS_FILE, &text, &exists);
    if (!exists) {
        return RECORDS_NONE;
    }
    if (read && recordBookParse(book, text.data(), text.size()) == 1) {
        return RECORDS_LOADED;
    }
    recordBookClear(book);
    return setAside(setAsideName, setAsideSize) ? RECORDS_SET_ASIDE : RECORDS_UNUSABLE;
}

// The number stays 0 until recordBookAdd assigns one. Without figures the result still carries won
// or lost, with zeros for the rest.
FightRecord fightRecordOf(const BattleFigures* figures, int won) {
    FightRecord f{};
    f.won = won != 0 ? 1 : 0;
    if (figures != nullptr) {
        f.keysPerMinute = figuresKeysPerMinute(figures);
        f.accuracyTenths = figuresAccuracyTenths(figures);
        f.keysMissed = figures->keysMissed;
        f.wordsFinished = figures->wordsFinished;
        f.longestRun = figures->longestRun;
    }
    return f;
}

namespace {
// Reset at the start of each recordFight. The pointer from recordsLastWrite refers to this one
// record, so its contents change with the next fight.
RecordsWriteOutcome lastWrite{};
} // namespace

const RecordsWriteOutcome* recordsLastWrite() { return &lastWrite; }

int32_t recordFight(const char* opponent, int32_t mode, const BattleFigures* figures, int won) {
    lastWrite = RecordsWriteOutcome{};
    RecordBook* book = recordBookCreate();
    if (book == nullptr) {
        lastWrite.error = ENOMEM;
        return 0;
    }
    int32_t flags = 0;
    lastWrite.loadResult = loadRecords(book, lastWrite.setAsideName, sizeof lastWrite.setAsideName);
    // A damaged file that could not be moved away is left untouched, since writing now would
    // destroy what might still be rescued from it. The fight then goes unrecorded.
    if (lastWrite.loadResult != RECORDS_UNUSABLE) {
        const FightRecord fight = fightRecordOf(figures, won);
        const int32_t added = recordBookAdd(book, opponent, mode, &fight);
        if (added >= 0) {
            if (figures != nullptr) {
                // recordBookAdd has just raised lastNumber to this fight's number, which links the
                // tally to the fight.
                recordBookAddKeys(book, book->lastNumber, &figures->keys);
            }
            size_t size = 0;
            const char* text = recordBookText(book, &size);
            // Cleared so that a reason left over from an earlier call is not reported for this
            // write.
            errno = 0;
            if (platformReplaceFile(RECORDS_FILE, reinterpret_cast<const uint8_t*>(text), size) == 1) {
                // The bests are reported only once the file holds them; after a failed write the
                // function returns 0.
                flags = added;
                lastWrite.written = 1;
            } else {
                lastWrite.error = errno;
            }
        } else {
            lastWrite.written = 1; // a fight the book cannot hold (a full book): nothing to write
        }
    }
    // Comes after the write because `text` points into the book.
    recordBookDestroy(book);
    return flags;
}
