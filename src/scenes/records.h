#pragma once
// The fight records: for every opponent and mode the player has fought in,
// the wins and losses, the best keys a minute and accuracy, and the last ten
// fights. They live in "records.txt" beside the progress file "sa", a plain
// versioned text that a player can read, replaced atomically on every write.
// A records file that cannot be read or understood is set aside under a name
// of its own and never overwritten; the game plays on without it.
//
// The file, one item a line (lines starting with '#' are comments):
//   tavine records 2
//   best OPPONENT MODE WINS LOSSES BEST-KEYS-A-MINUTE BEST-ACCURACY
//   fight OPPONENT MODE NUMBER won|lost KEYS-A-MINUTE ACCURACY MISSES WORDS LONGEST-RUN
//   recent NUMBER
//   key all|NUMBER KEY TYPED MISSED
//   unit all|NUMBER UNIT TYPED MISSED
//   end ITEMS
// "key" and "unit" lines count, over all fights or over the fight NUMBER
// (one of the last ten, each named first by its "recent" line), the keys the
// guide asked for and the kana units; KEY and UNIT are written like OPPONENT.
// The last line, "end", gives the number of item lines before it (comments
// and the first line not counted), so that a file cut at any line end is
// known to be damaged. Files of the first version ("tavine records 1": best
// and fight lines only, no end line) are still read, and written anew in the
// second.
// OPPONENT is the opponent's character file, its bytes outside '!'..'~' and
// '%' itself written as %XX; MODE is story, training, extras or staff;
// ACCURACY is a percentage with one decimal (98.5). A fight line follows the
// best line of its opponent and mode; NUMBER counts the fights of the whole
// book, so that the latest fights of all modes can be put in order.

#include "battle/battle.h"
#include "battle/key_tally.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t RECORD_MODE_STORY = 0;
constexpr int32_t RECORD_MODE_TRAINING = 1;
constexpr int32_t RECORD_MODE_EXTRAS = 2;
constexpr int32_t RECORD_MODE_STAFF = 3;
constexpr int32_t RECORD_MODE_COUNT = 4;

constexpr int32_t RECORD_RECENT = 10;          // fights kept for each opponent and mode
constexpr int32_t RECORD_NAME_SIZE = 128;      // NUL included
constexpr int32_t RECORD_ENTRY_LIMIT = 1000;   // opponent and mode pairs in one book
constexpr int32_t RECORD_VALUE_LIMIT = 99999999; // every count and figure is at most this

// New bests of a fight (flags).
constexpr int32_t RECORD_BEST_SPEED = 1;
constexpr int32_t RECORD_BEST_ACCURACY = 2;

constexpr const char* RECORDS_FILE = "records.txt";

struct FightRecord {
    int32_t number;          // 1 for the book's first fight, counting on
    int32_t won;             // 1 won, 0 lost
    int32_t keysPerMinute;
    int32_t accuracyTenths;  // 0..1000
    int32_t keysMissed;
    int32_t wordsFinished;
    int32_t longestRun;
};

struct RecordEntry {
    char opponent[RECORD_NAME_SIZE];
    int32_t mode;
    int32_t wins;
    int32_t losses;
    int32_t bestKeysPerMinute;
    int32_t bestAccuracyTenths;
    int32_t recentCount;
    FightRecord recent[RECORD_RECENT]; // oldest first
};

struct RecordBook;

RecordBook* recordBookCreate();
void recordBookDestroy(RecordBook* book);
void recordBookClear(RecordBook* book);
int32_t recordBookCount(const RecordBook* book);
// Entry i in the order of the file (first fought first); null out of range.
const RecordEntry* recordBookEntry(const RecordBook* book, int32_t i);
// Reads a whole records file: 1 when it is one (the book now holds it), 0
// when it is not (the book is left empty).
int recordBookParse(RecordBook* book, const char* text, size_t size);
// The book as the file holds it; valid until the book next changes.
const char* recordBookText(RecordBook* book, size_t* size);
// Adds a fight (its number is given by the book) to the opponent's entry for
// the mode, made when new. The RECORD_BEST_ flags of what it bettered among
// the opponent's earlier fights in every mode; 0 also for the first fight
// against an opponent. -1 when it cannot be kept (no name, a mode out of
// range, a full book); the book is then unchanged.
int32_t recordBookAdd(RecordBook* book, const char* opponent, int32_t mode, const FightRecord* fight);

// The key and unit counts over every fight recorded with them.
const KeyTally* recordBookKeys(const RecordBook* book);
// The last fights' counts (at most RECORD_RECENT, oldest first): their number
// and, for i in 0..count-1, fight i's counts and fight number.
int32_t recordBookRecentKeysCount(const RecordBook* book);
const KeyTally* recordBookRecentKeys(const RecordBook* book, int32_t i, int32_t* number);
// The sum of the last fights' counts into `out` (cleared first).
void recordBookRecentKeysSum(const RecordBook* book, KeyTally* out);
// Adds a fight's counts under its number (the book's latest fight after
// recordBookAdd): to the total, and as the newest of the last fights.
void recordBookAddKeys(RecordBook* book, int32_t number, const KeyTally* keys);
// The opponent of the book's latest fight, or null when it has none.
const char* recordBookLatestOpponent(const RecordBook* book);

// Results of loadRecords.
constexpr int32_t RECORDS_LOADED = 1;
constexpr int32_t RECORDS_NONE = -1;       // no records file yet: an empty book
constexpr int32_t RECORDS_SET_ASIDE = 0;   // it was damaged and now has another name: an empty book
constexpr int32_t RECORDS_UNUSABLE = -2;   // damaged, and it could not be moved: do not write

// Reads "records.txt" in the working directory into the book. A damaged or
// unreadable file is renamed to "records-damaged.txt" (or -2, -3, ... when
// that is taken), whose name goes to setAsideName when it is not null.
int32_t loadRecords(RecordBook* book, char* setAsideName, size_t setAsideSize);
// Records a fight that just ended: reads the file, adds the fight, writes it
// back. The RECORD_BEST_ flags, or 0 when nothing could be recorded.
int32_t recordFight(const char* opponent, int32_t mode, const BattleFigures* figures, int won);
// What the last recordFight did with the file, for telling the player.
struct RecordsWriteOutcome {
    int32_t written;       // 1 when the fight is in the file
    int32_t error;         // errno of the write that failed, 0 when none or unknown
    int32_t loadResult;    // loadRecords' result for the file as it was found
    char setAsideName[64]; // where a damaged file went (RECORDS_SET_ASIDE)
};
const RecordsWriteOutcome* recordsLastWrite();
// The fight record of a battle's figures.
FightRecord fightRecordOf(const BattleFigures* figures, int won);
