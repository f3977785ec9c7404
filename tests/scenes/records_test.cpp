// The fight records: the book's text round trip, what makes a file damaged,
// bests and the last ten fights, the file beside "sa" with damaged files set
// aside and never overwritten, and a process killed at any moment of a write.

#include "scenes/records.h"

#include "platform/headless/headless.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Tests the record book first in memory, where fights are added, written out as text and parsed
// into a second book, and then through the file, where recordFight stores one fight and
// loadRecords reads the result back. The file tests share the fixture's temporary folder, so what
// one call leaves in records.txt or under a damaged name is the starting point of the next call in
// the same test. The last test forks a child that records fights until it is killed, and carries
// the win count from round to round to show that no reported write is lost. BookPtr frees a book
// even when an ASSERT leaves the test early.
struct BookDeleter {
    void operator()(RecordBook* b) const { recordBookDestroy(b); }
};
using BookPtr = std::unique_ptr<RecordBook, BookDeleter>;

// Accuracy is in tenths of a percent, so 975 is written as 97.5. The number field stays 0 here
// because the book numbers a fight when it is added.
FightRecord fight(int32_t speed, int32_t accuracy, int won = 1, int32_t misses = 2, int32_t words = 30,
                  int32_t run = 9) {
    FightRecord f{};
    f.won = won;
    f.keysPerMinute = speed;
    f.accuracyTenths = accuracy;
    f.keysMissed = misses;
    f.wordsFinished = words;
    f.longestRun = run;
    return f;
}

// Copies by the returned size, so the result stays usable after the book is changed or parsed into
// again.
std::string textOf(RecordBook* book) {
    size_t size = 0;
    const char* text = recordBookText(book, &size);
    return std::string(text, size);
}

// A file that cannot be opened gives an empty string, the same as an empty file, so tests that
// care about absence ask std::filesystem::exists instead.
std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares only the first recentCount fights, after checking that both counts agree. The memcmp
// takes in the whole FightRecord, so a fight's number must survive the round trip as well as its
// figures.
bool sameEntry(const RecordEntry& a, const RecordEntry& b) {
    if (std::strcmp(a.opponent, b.opponent) != 0 || a.mode != b.mode || a.wins != b.wins || a.losses != b.losses ||
        a.bestKeysPerMinute != b.bestKeysPerMinute || a.bestAccuracyTenths != b.bestAccuracyTenths ||
        a.recentCount != b.recentCount) {
        return false;
    }
    for (int32_t i = 0; i < a.recentCount; ++i) {
        if (std::memcmp(&a.recent[i], &b.recent[i], sizeof(FightRecord)) != 0) {
            return false;
        }
    }
    return true;
}

TEST(RecordBookTest, TextRoundTripKeepsEveryEntryAndName) {
    BookPtr book(recordBookCreate());
    // Names with bytes the format must escape: a space, '%', Shift-JIS.
    const char* names[] = {"ch1", "my rival", "100%", "\x83L\x83\x83\x83\x89", "ks03"};
    int32_t mode = 0;
    for (const char* name : names) {
        for (int32_t i = 0; i < 3; ++i) {
            // Three fights per name, each faster and less accurate than the one before: 100, 137,
            // 174 keys per minute at 100.0, 99.3, 98.6. Only the middle one is won, so an entry
            // ends with 1 win and 2 losses, and its best speed and best accuracy come from
            // different fights.
            const FightRecord f = fight(100 + i * 37, 1000 - i * 7, i % 2, i, 20 + i, i * 3);
            ASSERT_GE(recordBookAdd(book.get(), name, mode, &f), 0);
        }
        // Moves each name to the next mode and wraps round, so "my rival" is stored under training
        // and "100%" under extras, as the expected lines below show.
        mode = (mode + 1) % RECORD_MODE_COUNT;
    }
    // A fight of nothing but zeros checks the low end of every figure. It is the 16th fight, after
    // five names with three each, and gives ch1 a second entry under another mode.
    const FightRecord extra = fight(0, 0, 0, 0, 0, 0);
    ASSERT_GE(recordBookAdd(book.get(), "ch1", RECORD_MODE_STAFF, &extra), 0);
    const std::string text = textOf(book.get());
    EXPECT_EQ(text.rfind("tavine records 2\n", 0), 0u);
    EXPECT_NE(text.find("best my%20rival training 1 2 174 100.0\n"), std::string::npos) << text;
    // The third name holds fights 7 to 9, so its last one is number 9, with 2 misses, 22 words and
    // a run of 6.
    EXPECT_NE(text.find("fight 100%25 extras 9 lost 174 98.6 2 22 6\n"), std::string::npos) << text;

    BookPtr again(recordBookCreate());
    ASSERT_EQ(recordBookParse(again.get(), text.data(), text.size()), 1);
    ASSERT_EQ(recordBookCount(again.get()), recordBookCount(book.get()));
    for (int32_t i = 0; i < recordBookCount(book.get()); ++i) {
        EXPECT_TRUE(sameEntry(*recordBookEntry(book.get(), i), *recordBookEntry(again.get(), i))) << i;
    }
    // Writing the parsed book must give the same bytes, which also covers the order of the entries
    // and the escapes.
    EXPECT_EQ(textOf(again.get()), text);
    // The numbering goes on from the file's last fight.
    ASSERT_GE(recordBookAdd(again.get(), "ch1", RECORD_MODE_STORY, &extra), 0);
    const RecordEntry* first = recordBookEntry(again.get(), 0);
    EXPECT_EQ(first->recent[first->recentCount - 1].number, 17);
    // Windows line ends and comments are fine too.
    std::string crlf;
    for (const char c : text) {
        // A comment line follows each original line, the end line included, so comments must not
        // count as items there nor be refused after it.
        crlf += c == '\n' ? std::string("\r\n# note\r\n") : std::string(1, c);
    }
    EXPECT_EQ(recordBookParse(again.get(), crlf.data(), crlf.size()), 1);
    // The second book had gained fight 17 by now, so equal text also proves that a parse replaces
    // the old contents and does not add to them.
    EXPECT_EQ(textOf(again.get()), text);
}

TEST(RecordBookTest, DamagedTextsAreRefusedWhole) {
    const std::string head = "tavine records 1\n";
    const std::string best = "best ch1 story 1 0 250 97.5\n";
    const std::string good = "fight ch1 story 1 won 250 97.5 3 40 12\n";
    // Eleven well-formed fights for one entry, one more than the ten a book keeps. The first
    // version is used because it needs no end line, so the surplus fight is the only reason to
    // refuse it.
    std::string eleven = head + best;
    for (int i = 1; i <= 11; ++i) {
        eleven += "fight ch1 story " + std::to_string(i) + " won 250 97.5 3 40 12\n";
    }
    // Most cases change one thing in a text that would otherwise be read, so a refusal points at
    // one rule. The zero byte is added as a std::string because a literal would end there, and the
    // parser is given the size.
    const std::string cases[] = {
        "",
        "\n",
        "tavine records 2\n" + best,                   // the second version without its end line
        "Tavine records 1\n" + best,
        head + "best ch1 story 1 0 250\n",             // a field missing
        head + "best ch1 story 1 0 250 97.5 1\n",      // one too many
        head + "best ch1 novel 1 0 250 97.5\n",        // no such mode
        head + "best ch1 story -1 0 250 97.5\n",
        head + "best ch1 story 1 0 250 100.1\n",
        head + "best ch1 story 1 0 250 97\n",
        head + "best ch1 story 1 0 250 97.55\n",
        head + "best ch1 story 123456789 0 250 97.5\n", // past the value limit
        head + "best ch%4 story 1 0 250 97.5\n",       // a broken escape
        head + "best ch%00 story 1 0 250 97.5\n",
        head + best + best,                            // the same opponent and mode twice
        head + good,                                   // a fight before its best line
        head + best + "fight ch2 story 1 won 250 97.5 3 40 12\n",
        head + best + "fight ch1 story 0 won 250 97.5 3 40 12\n",
        head + best + "fight ch1 story 1 draw 250 97.5 3 40 12\n",
        head + best + good + "garbage\n",
        head + best + "fight ch1 story 1 won 250 97.5 3 40 12" + std::string(1, '\0') + "\n",
        eleven,
    };
    BookPtr book(recordBookCreate());
    for (const std::string& text : cases) {
        // Puts a fight into the book before the parse, so a count of 0 afterwards shows that a
        // refused text empties the book and leaves neither old nor half-read entries.
        const FightRecord f = fight(1, 1);
        ASSERT_GE(recordBookAdd(book.get(), "x", 0, &f), 0);
        EXPECT_EQ(recordBookParse(book.get(), text.data(), text.size()), 0) << text;
        EXPECT_EQ(recordBookCount(book.get()), 0) << text;
    }
    // The same head, best and fight lines are accepted when put together unchanged, so the
    // refusals above come from the damage.
    const std::string fine = head + best + good;
    EXPECT_EQ(recordBookParse(book.get(), fine.data(), fine.size()), 1);
    EXPECT_EQ(recordBookCount(book.get()), 1);
}

TEST(RecordBookTest, BestsAcrossModesAndTheLastTenFights) {
    BookPtr book(recordBookCreate());
    struct Step {
        int32_t mode, speed, accuracy, won;
        int32_t flags;
    };
    // A lost fight can set a best too: the second step loses at 210 and still marks the speed. The
    // third, at 205, is the fastest in training but not against ch2 as a whole, so it marks
    // accuracy alone.
    const Step steps[] = {
        {RECORD_MODE_STORY, 200, 950, 1, 0},                    // the first fight sets, marks nothing
        {RECORD_MODE_STORY, 210, 940, 0, RECORD_BEST_SPEED},
        {RECORD_MODE_TRAINING, 205, 960, 1, RECORD_BEST_ACCURACY}, // bests count over every mode
        {RECORD_MODE_TRAINING, 210, 960, 1, 0},                 // equal is no new best
        {RECORD_MODE_STORY, 300, 990, 1, RECORD_BEST_SPEED | RECORD_BEST_ACCURACY},
    };
    for (const Step& s : steps) {
        const FightRecord f = fight(s.speed, s.accuracy, s.won);
        EXPECT_EQ(recordBookAdd(book.get(), "ch2", s.mode, &f), s.flags) << s.speed;
    }
    // Another opponent has bests of its own.
    const FightRecord other = fight(100, 100);
    EXPECT_EQ(recordBookAdd(book.get(), "ch3", RECORD_MODE_STORY, &other), 0);
    // ch2 has one entry for story and one for training, and ch3 has one. Bests are judged over all
    // modes of an opponent, but each entry stores its own, so training keeps 210 beside story's
    // 300.
    ASSERT_EQ(recordBookCount(book.get()), 3);
    const RecordEntry* story = recordBookEntry(book.get(), 0);
    EXPECT_EQ(story->mode, RECORD_MODE_STORY);
    EXPECT_EQ(story->wins, 2);
    EXPECT_EQ(story->losses, 1);
    EXPECT_EQ(story->bestKeysPerMinute, 300);
    EXPECT_EQ(story->bestAccuracyTenths, 990);
    EXPECT_EQ(recordBookEntry(book.get(), 1)->bestKeysPerMinute, 210);

    // The speeds 0 to 11 identify the fights. Story then has 15 behind it and keeps the last ten,
    // speeds 2 to 11.
    for (int32_t i = 0; i < 12; ++i) {
        const FightRecord f = fight(i, 500);
        recordBookAdd(book.get(), "ch2", RECORD_MODE_STORY, &f);
    }
    story = recordBookEntry(book.get(), 0);
    ASSERT_EQ(story->recentCount, RECORD_RECENT);
    EXPECT_EQ(story->recent[0].keysPerMinute, 2); // the oldest two are gone
    EXPECT_EQ(story->recent[9].keysPerMinute, 11);
    // Numbers run over the whole book, not per entry: five steps and the ch3 fight come before
    // these twelve, which makes 18.
    EXPECT_EQ(story->recent[9].number, 6 + 12);
    EXPECT_EQ(story->wins, 14);
    EXPECT_EQ(story->bestKeysPerMinute, 300); // the best outlives its fight

    // An empty name, a mode one past the last and a name of RECORD_NAME_SIZE characters are each
    // refused with -1, and no entry is added. Any result from 0 up means the fight was taken.
    const FightRecord f = fight(1, 1);
    EXPECT_EQ(recordBookAdd(book.get(), "", 0, &f), -1);
    EXPECT_EQ(recordBookAdd(book.get(), "ch2", RECORD_MODE_COUNT, &f), -1);
    EXPECT_EQ(recordBookAdd(book.get(), std::string(RECORD_NAME_SIZE, 'a').c_str(), 0, &f), -1);
    EXPECT_EQ(recordBookCount(book.get()), 3);
}

// The folder is a member, so it exists before SetUp runs and goes away only after TearDown.
class RecordsFileTest : public ::testing::Test {
protected:
    void SetUp() override { headlessReset(); }
    void TearDown() override { headlessReset(); }

    // The typing time is exactly one minute, so the speed equals the accepted keys. Accuracy is
    // the accepted share of all keys: 150 accepted and 3 missed give 150 / 153, kept as 980
    // tenths.
    BattleFigures figures(int32_t accepted, int32_t missed) {
        BattleFigures f{};
        f.keysAccepted = accepted;
        f.keysMissed = missed;
        f.timedKeys = accepted;
        f.typingMilliseconds = 60000;
        f.wordsFinished = 3;
        f.longestRun = 2;
        return f;
    }

    TempDir dir;
};

TEST_F(RecordsFileTest, FightsAreKeptBesideTheProgressWhichStaysAsItIs) {
    ASSERT_TRUE(dir.write("sa", std::string(1, '\x05')));
    BattleFigures f = figures(120, 0);
    EXPECT_EQ(recordFight("ch1", RECORD_MODE_TRAINING, &f, 1), 0);
    f = figures(150, 3);
    EXPECT_EQ(recordFight("ch1", RECORD_MODE_TRAINING, &f, 0), RECORD_BEST_SPEED);
    EXPECT_EQ(readFile("sa"), std::string(1, '\x05'));
    EXPECT_FALSE(std::filesystem::exists("records.txt.new"));

    BookPtr book(recordBookCreate());
    // Starts with text in it, to show that loadRecords clears the name when it sets nothing aside.
    char aside[64] = "unchanged";
    ASSERT_EQ(loadRecords(book.get(), aside, sizeof aside), RECORDS_LOADED);
    EXPECT_STREQ(aside, "");
    ASSERT_EQ(recordBookCount(book.get()), 1);
    const RecordEntry* e = recordBookEntry(book.get(), 0);
    EXPECT_STREQ(e->opponent, "ch1");
    EXPECT_EQ(e->wins, 1);
    EXPECT_EQ(e->losses, 1);
    EXPECT_EQ(e->bestKeysPerMinute, 150);
    EXPECT_EQ(e->bestAccuracyTenths, 1000);
    EXPECT_EQ(e->recent[1].accuracyTenths, 980);
    EXPECT_EQ(e->recent[1].keysMissed, 3);
    const std::string text = readFile("records.txt");
    EXPECT_NE(text.find("fight ch1 training 2 lost 150 98.0 3 3 2\n"), std::string::npos) << text;
}

TEST_F(RecordsFileTest, ADamagedFileIsSetAsideAndNeverOverwritten) {
    const std::string damaged = "tavine records 1\nbest ch1 story 1 0 250 97.5\nfight ch1 story x\n";
    ASSERT_TRUE(dir.write("records.txt", damaged));
    BattleFigures f = figures(100, 1);
    // The damaged file is moved away before the fight is stored, so the new file holds only ch2,
    // and a first fight marks no best.
    EXPECT_EQ(recordFight("ch2", RECORD_MODE_STORY, &f, 1), 0);
    EXPECT_EQ(readFile("records-damaged.txt"), damaged);
    BookPtr book(recordBookCreate());
    ASSERT_EQ(loadRecords(book.get(), nullptr, 0), RECORDS_LOADED);
    ASSERT_EQ(recordBookCount(book.get()), 1);
    EXPECT_STREQ(recordBookEntry(book.get(), 0)->opponent, "ch2");

    // A second damaged file takes the next name; the first stays as it was.
    ASSERT_TRUE(dir.write("records.txt", "not records\n"));
    char aside[64];
    EXPECT_EQ(loadRecords(book.get(), aside, sizeof aside), RECORDS_SET_ASIDE);
    EXPECT_STREQ(aside, "records-damaged-2.txt");
    EXPECT_EQ(recordBookCount(book.get()), 0);
    EXPECT_EQ(readFile("records-damaged.txt"), damaged);
    EXPECT_EQ(readFile("records-damaged-2.txt"), "not records\n");
    EXPECT_FALSE(std::filesystem::exists("records.txt"));

    // A folder in the file's place is set aside too, contents and all.
    std::filesystem::create_directory("records.txt");
    ASSERT_TRUE(dir.write("records.txt/mine", "x"));
    EXPECT_EQ(recordFight("ch3", RECORD_MODE_STORY, &f, 1), 0);
    EXPECT_EQ(readFile("records-damaged-3.txt/mine"), "x");
    ASSERT_EQ(loadRecords(book.get(), nullptr, 0), RECORDS_LOADED);
    EXPECT_STREQ(recordBookEntry(book.get(), 0)->opponent, "ch3");

    // With no name left to set it aside under, the damaged file stays and
    // nothing is written over it.
    for (int n = 4; n <= 99; ++n) {
        ASSERT_TRUE(dir.write("records-damaged-" + std::to_string(n) + ".txt", ""));
    }
    ASSERT_TRUE(dir.write("records.txt", "damaged again"));
    // The return value speaks of bests only: it is 0 here although the fight is not stored.
    EXPECT_EQ(recordFight("ch4", RECORD_MODE_STORY, &f, 1), 0);
    EXPECT_EQ(readFile("records.txt"), "damaged again");
    EXPECT_EQ(loadRecords(book.get(), nullptr, 0), RECORDS_UNUSABLE);
    EXPECT_EQ(readFile("records.txt"), "damaged again");
}

TEST_F(RecordsFileTest, NoFileYetIsAnEmptyBook) {
    BookPtr book(recordBookCreate());
    // Loading alone creates no file; only recording a fight does.
    EXPECT_EQ(loadRecords(book.get(), nullptr, 0), RECORDS_NONE);
    EXPECT_EQ(recordBookCount(book.get()), 0);
    EXPECT_FALSE(std::filesystem::exists("records.txt"));
}

#ifndef _WIN32 // the Windows build checks the same replacement through the progress file
// A process killed at any moment while it records fights leaves a records
// file that reads whole: the old one or the new, never a damaged one. The
// child reports every finished write through a pipe, so that each round
// kills it a chosen number of writes in and then somewhere inside the next,
// however fast the machine is.
TEST_F(RecordsFileTest, AKillAtAnyMomentOfAWriteLeavesAWholeFile) {
    // Wins found after the previous round. All rounds write to the same file, so this may only
    // grow.
    int32_t lastFights = 0;
    for (int round = 0; round < 30; ++round) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each side closes the end it does not use. With the parent's copy of the write end
            // closed, a read there returns 0 if the child dies early and does not wait forever.
            close(done[0]);
            BattleFigures f{};
            f.keysAccepted = 50;
            for (;;) {
                recordFight("ch1", RECORD_MODE_STORY, &f, 1);
                const char byte = 1;
                if (write(done[1], &byte, 1) != 1) {
                    // Leaves without the exit handlers and buffered output the child inherited
                    // from the test program.
                    _exit(0);
                }
            }
        }
        close(done[1]);
        // The child reports only after recordFight has returned, so each byte read stands for a
        // finished write.
        for (int writes = round % 3; writes > 0; --writes) {
            char byte = 0;
            ASSERT_EQ(read(done[0], &byte, 1), 1);
        }
        // Spreads the kill over the next write: round 1 waits 397 microseconds, round 6 waits 382
        // (2382 % 2000).
        usleep(static_cast<useconds_t>((round * 397) % 2000));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the file is read, or it could still be writing.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(done[0]);
        BookPtr book(recordBookCreate());
        const int32_t loaded = loadRecords(book.get(), nullptr, 0);
        // Having no file is accepted only until a first fight has been seen, since round 0 may
        // kill the child before its first write ends. Later it would mean that the old file was
        // lost.
        ASSERT_TRUE(loaded == RECORDS_LOADED || (loaded == RECORDS_NONE && lastFights == 0)) << round;
        // loadRecords moves a damaged file to this name, so its presence would betray a
        // half-written one, whether this load or a child met it.
        ASSERT_FALSE(std::filesystem::exists("records-damaged.txt")) << round;
        if (loaded == RECORDS_LOADED) {
            const RecordEntry* e = recordBookEntry(book.get(), 0);
            ASSERT_NE(e, nullptr);
            // When the round waited for a report, at least one win must have been added; otherwise
            // the old count is enough.
            EXPECT_GE(e->wins, lastFights + (round % 3 > 0 ? 1 : 0)) << round;
            lastFights = e->wins;
        }
    }
    // Guards against a run in which no round ever found a stored fight.
    EXPECT_GT(lastFights, 0);
}
#endif

} // namespace
