// The whole game played on damaged data: the bundled game with each data
// file missing, cut in half, with bytes flipped inside its gzip members, with
// its members cut short, with tar headers that lie about member sizes, in a
// working folder where neither the progress nor the song hand-over file can
// be written, and with a folder in the place of the progress file. Every run
// must end through the quit path within bounded virtual time, leave nothing
// open, and keep the progress file intact; what a player would see and hear
// is printed as one "robustness:" line per case. Without the bundled game in
// this build the scene fixture's small game is damaged instead.
//
// Then the start itself: the bundled game with one of its data files damaged
// in each of 25 ways (cut, bits flipped in members, headers and trailers,
// kana tables cut, random or with one bit wrong) must never begin to play:
// one message box and the same words on standard error naming the file,
// exit code 1, and nothing written in the folder.

#include "archive/member_stream.h"
#include "graphics/bitmap.h"
#include "graphics/surface.h"
#include "platform/headless/headless.h"
#include "scenes/progress.h"
#include "scenes/records.h"
#include "scenes/scene_flow.h"
#include "scenes/title.h"
#include "shell/startup.h"
#include "shell/window.h"
#include "support/play_driver.h"
#include "support/scene_fixture.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"
#include "typing/kana_table.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

enum class Damage {
    Missing,          // the file is not there
    Empty,            // a file of no bytes
    CutInHalf,        // the first half of the file
    FlippedMembers,   // 16 bytes in the middle of every member inverted (type: in the middle of the file)
    TruncatedMembers, // every gzip member cut to half its length, the tar sizes telling the truth
    LyingSizes,       // every member's tar header claims twice its real size
    ReadOnlyFolder,   // nothing can be created or replaced in the working folder
    ProgressFolder,   // "sa" is a folder
};

struct DamageCase {
    const char* name;
    const char* file; // the damaged data file; null: all of ga, wa, ta and type
    Damage damage;
    int progress;     // the "sa" byte before the run, -1 for no file
    bool storyOnly = false; // only the first chapter: for words that cannot be typed, every battle runs
                            // until the player is beaten by the clock, minutes of play each
};

const DamageCase CASES[] = {
    {"missing_ga", "ga", Damage::Missing, 8},
    {"missing_wa", "wa", Damage::Missing, 8},
    {"missing_ta", "ta", Damage::Missing, 8},
    {"missing_type", "type", Damage::Missing, 8, true},
    {"all_empty", nullptr, Damage::Empty, 8},
    {"cut_ga", "ga", Damage::CutInHalf, 8},
    {"cut_wa", "wa", Damage::CutInHalf, 8},
    {"cut_ta", "ta", Damage::CutInHalf, 8},
    {"cut_type", "type", Damage::CutInHalf, 8},
    {"flipped_ga", "ga", Damage::FlippedMembers, 8},
    {"flipped_wa", "wa", Damage::FlippedMembers, 8},
    {"flipped_ta", "ta", Damage::FlippedMembers, 8},
    {"flipped_type", "type", Damage::FlippedMembers, 8},
    {"truncated_ga", "ga", Damage::TruncatedMembers, 8},
    {"truncated_wa", "wa", Damage::TruncatedMembers, 8},
    {"truncated_ta", "ta", Damage::TruncatedMembers, 8},
    {"lying_sizes_ga", "ga", Damage::LyingSizes, 8},
    {"lying_sizes_wa", "wa", Damage::LyingSizes, 8},
    {"lying_sizes_ta", "ta", Damage::LyingSizes, 8},
    {"read_only_with_progress", nullptr, Damage::ReadOnlyFolder, 8},
    {"read_only_no_progress", nullptr, Damage::ReadOnlyFolder, -1},
    {"progress_is_a_folder", nullptr, Damage::ProgressFolder, -1},
};

// Test names in CTest show the case.
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

const char* const DATA_FILES[] = {"ga", "wa", "ta", "type"};

// One tar member as it stands in the archive: where its data starts and how
// long it is.
struct TarEntry {
    std::string name;
    size_t offset = 0;
    size_t size = 0;
};

std::vector<TarEntry> tarEntries(const std::string& tar) {
    std::vector<TarEntry> entries;
    size_t at = 0;
    while (at + 512 <= tar.size() && tar[at] != '\0') {
        TarEntry entry;
        entry.name = std::string(tar.c_str() + at, strnlen(tar.c_str() + at, 100));
        entry.size = std::strtoull(std::string(tar, at + 124, 12).c_str(), nullptr, 8);
        entry.offset = at + 512;
        if (entry.offset + entry.size > tar.size()) {
            break;
        }
        entries.push_back(entry);
        at = entry.offset + (entry.size + 511) / 512 * 512;
    }
    return entries;
}

std::string damaged(const std::string& bytes, const std::string& file, Damage damage) {
    switch (damage) {
    case Damage::Empty:
        return {};
    case Damage::CutInHalf:
        return bytes.substr(0, bytes.size() / 2);
    case Damage::FlippedMembers: {
        std::string out = bytes;
        auto flip = [&out](size_t from, size_t length) {
            for (size_t i = from; i < from + length && i < out.size(); ++i) {
                out[i] = static_cast<char>(~out[i]);
            }
        };
        if (file == "type") {
            flip(out.size() / 2, 16);
        } else {
            for (const TarEntry& entry : tarEntries(bytes)) {
                flip(entry.offset + entry.size / 2, std::min<size_t>(16, entry.size / 4));
            }
        }
        return out;
    }
    case Damage::TruncatedMembers:
    case Damage::LyingSizes: {
        std::vector<TarMember> members;
        for (const TarEntry& entry : tarEntries(bytes)) {
            std::string member = bytes.substr(entry.offset, entry.size);
            if (damage == Damage::TruncatedMembers) {
                members.emplace_back(entry.name, member.substr(0, member.size() / 2));
            } else {
                char claimed[16];
                std::snprintf(claimed, sizeof claimed, "%011llo", 2ull * member.size());
                members.emplace_back(entry.name, member, claimed);
            }
        }
        return tarBuild(members);
    }
    default:
        return bytes;
    }
}

// Root may write anywhere whatever the permissions say; for the read-only
// folder it gives up the override in its effective set while the game runs
// and takes it back after (it stays in the permitted set).
class DacOverride {
public:
    explicit DacOverride(bool drop) {
        if (!drop || geteuid() != 0) {
            return;
        }
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, saved_) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_FOWNER));
        dropped_ = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~DacOverride() {
        if (dropped_) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            syscall(SYS_capset, &header, saved_);
        }
    }
    DacOverride(const DacOverride&) = delete;
    DacOverride& operator=(const DacOverride&) = delete;

private:
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Ends the process with a message if a run does not come back in real time:
// a hang inside one tick never advances the virtual clock that bounds it.
class Watchdog {
public:
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
                  std::fprintf(stderr, "robustness: the game hung (no end after %d s)\n", seconds);
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// What the player would meet, looked at after the run in the same folder:
// how many pixels of a picture are lit and how many of those are white, as
// "lit/white", or "none" when the member cannot be opened.
std::string pictureLook(const char* member) {
    MemberStream* stream = streamCreate("ga");
    Surface* surface = surfaceCreate(640, 480);
    std::string look = "none";
    if (stream != nullptr && surface != nullptr && streamOpenMember(stream, member) == 1) {
        int64_t lit = 0, white = 0;
        if (bitmapLoad(surface, 0, 0, stream) == 1) {
            for (int32_t y = 0; y < 480; ++y) {
                for (int32_t x = 0; x < 640; ++x) {
                    const int32_t r = surfaceGetChannel(surface, x, y, 'r');
                    const int32_t g = surfaceGetChannel(surface, x, y, 'g');
                    const int32_t b = surfaceGetChannel(surface, x, y, 'b');
                    lit += r + g + b > 0 ? 1 : 0;
                    white += r + g + b == 765 ? 1 : 0;
                }
            }
        }
        streamCloseMember(stream);
        look = std::to_string(lit) + "/" + std::to_string(white);
    }
    surfaceDestroy(surface);
    streamDestroy(stream);
    return look;
}

class DamagedDataTest : public ::testing::TestWithParam<DamageCase> {
protected:
    // The bundled game when this build has it, otherwise the scene
    // fixture's small game, written to a folder of its own.
    void SetUp() override {
        source = TAVINE_DATA_DIR;
        if (!fs::exists(source / "ta")) {
            fixture = std::make_unique<TempDir>(false);
            fixture->enter();
            const bool written = sceneFixtureWrite(sceneFixtureDefault());
            fixture->leave();
            ASSERT_TRUE(written);
            source = fixture->path();
        }
        dir = std::make_unique<TempDir>();
    }
    void TearDown() override {
        if (dir) {
            fs::permissions(dir->path(), fs::perms::owner_all, fs::perm_options::add);
        }
        headlessReset();
        kanaTableReset();
        dir.reset();
    }

    fs::path source;
    std::unique_ptr<TempDir> fixture;
    std::unique_ptr<TempDir> dir;
};

TEST_P(DamagedDataTest, TheGameEndsCleanlyAndKeepsTheProgress) {
    const DamageCase& c = GetParam();
    for (const char* name : DATA_FILES) {
        const bool hit = c.file == nullptr || std::string(c.file) == name;
        if (!hit || c.damage == Damage::ReadOnlyFolder || c.damage == Damage::ProgressFolder) {
            ASSERT_EQ(symlink((source / name).c_str(), name), 0) << name;
        } else if (c.damage != Damage::Missing) {
            const std::string bytes = readBytesFromFile((source / name).string());
            ASSERT_FALSE(bytes.empty()) << name;
            ASSERT_TRUE(dir->write(name, damaged(bytes, name, c.damage))) << name;
        }
    }
    if (c.progress >= 0) {
        ASSERT_TRUE(dir->write("sa", std::string(1, static_cast<char>(c.progress))));
    }
    if (c.damage == Damage::ProgressFolder) {
        ASSERT_TRUE(fs::create_directory(dir->file("sa")));
    }
    const bool readOnly = c.damage == Damage::ReadOnlyFolder;
    if (readOnly) {
        fs::permissions(dir->path(), fs::perms::owner_read | fs::perms::owner_exec);
    }

    // The player's round: the first chapter of the story, training against
    // the first opponent and the first extra (offered from progress 6 on).
    std::vector<PlayGoal> plan = {{TITLE_STORY, 0}};
    if (!c.storyOnly) {
        plan.push_back({TITLE_TRAINING, 0});
    }
    if (c.progress >= 6 && !c.storyOnly) {
        plan.push_back({TITLE_EXTRAS, 0});
    }
    // Ten frames, and so at most ten keys, a second: a quick typist, and
    // runs on untypable words (every key a miss) stay short.
    PlayOptions options;
    options.millisecondsPerFrame = 100;
    options.virtualLimit = 30u * 60u * 1000u;
    PlayReport report;
    {
        DacOverride noOverride(readOnly);
        if (readOnly && dir->write("probe", "x")) {
            GTEST_SKIP() << "the folder stays writable here (root without capability control)";
        }
        Watchdog watchdog(240);
        report = playGame(plan, options);
    }

    // The flow must always reach its end through the quit path: the driver
    // closes the window when a goal cannot be reached, so a run that did not
    // complete still ends here, only earlier.
    EXPECT_EQ(sceneState(), SCENE_FINISHED) << report.failure;
    EXPECT_EQ(sceneHeld(), 0) << report.failure;
    EXPECT_EQ(report.heldMismatches, 0);
    EXPECT_EQ(report.failure.find("out of time"), std::string::npos)
        << "the game kept the player where nothing could be done: " << report.failure;
    if (readOnly || c.damage == Damage::ProgressFolder) {
        // A save that fails is told at once, and only that is told.
        EXPECT_GE(report.messageBoxes, 1u);
        for (const HeadlessMessageBox& box : headlessMessageBoxes()) {
            EXPECT_TRUE(box.text.find("is not saved") != std::string::npos ||
                        box.text.find("is not in your records") != std::string::npos)
                << box.text;
        }
    } else {
        EXPECT_EQ(report.messageBoxes, 0u);
    }

    // Progress is never lost or lowered, and nothing is left behind.
    if (c.progress >= 0) {
        const std::string sa = readBytesFromFile(dir->file("sa"));
        ASSERT_EQ(sa.size(), 1u);
        EXPECT_GE(static_cast<uint8_t>(sa[0]), c.progress);
    } else if (readOnly) {
        EXPECT_FALSE(fs::exists(dir->file("sa")));
    } else if (c.damage == Damage::ProgressFolder) {
        EXPECT_TRUE(fs::is_directory(dir->file("sa")));
    }
    std::vector<std::string> stray;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir->path())) {
        const std::string name = entry.path().filename().string();
        // The fight records are the game's own file beside "sa"; they must read whole.
        if (name == "records.txt") {
            RecordBook* book = recordBookCreate();
            EXPECT_EQ(loadRecords(book, nullptr, 0), RECORDS_LOADED);
            recordBookDestroy(book);
            continue;
        }
        if (name != "sa" && std::find(std::begin(DATA_FILES), std::end(DATA_FILES), name) == std::end(DATA_FILES)) {
            stray.push_back(name);
        }
    }
    EXPECT_TRUE(stray.empty()) << "left in the folder: " << stray.front();

    // What the player met.
    int won = 0;
    for (const PlayBattleRecord& battle : report.battles) {
        won += battle.won ? 1 : 0;
    }
    // Songs handed over, and of those the ones that are MIDI files at all.
    int songs = 0, midi = 0;
    for (const std::vector<uint8_t>& song : headlessMusicFilesOpened()) {
        ++songs;
        midi += song.size() > 14 && std::equal(song.begin(), song.begin() + 4, "MThd") ? 1 : 0;
    }
    size_t sounds = 0;
    for (const std::vector<uint8_t>& sound : headlessSoundsPlayed()) {
        sounds += sound.size() > 44 ? 1 : 0;
    }
    const HeadlessFrame& frame = headlessLastFrame();
    int64_t lastLit = 0;
    for (size_t i = 0; i + 2 < frame.rgb.size(); i += 3) {
        lastLit += (frame.rgb[i] | frame.rgb[i + 1] | frame.rgb[i + 2]) != 0 ? 1 : 0;
    }
    kanaTableReset();
    const int kana = kanaTableLoad() == 1 ? kanaTableEntryCount() : 0;
    std::ostringstream line;
    line << "robustness: " << c.name << " | " << (report.completed ? "completed" : "stopped: " + report.failure)
         << " | states " << report.states.size() << " | battles " << report.battles.size() << " won " << won
         << " | sound effects heard " << sounds << "/" << headlessSoundsPlayed().size() << " | songs " << songs
         << " midi " << midi << " | logo " << pictureLook("logo.bgz") << " title " << pictureLook("title.bgz")
         << " | last frame lit " << lastLit << "/" << frame.width * frame.height << " | kana units " << kana
         << " | frames " << report.frames << " virtual s " << report.virtualMilliseconds / 1000;
    std::printf("%s\n", line.str().c_str());
    RecordProperty("summary", line.str());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDataTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the start on damaged data

// One way of damaging one data file of the bundled game.
struct StartDamage {
    const char* name;
    const char* file;
    std::string (*damage)(const std::string& bytes);
};

void PrintTo(const StartDamage& c, std::ostream* out) {
    *out << c.name;
}

// The member in the middle of an archive: one that some scene needs.
TarEntry middleMember(const std::string& tar) {
    const std::vector<TarEntry> entries = tarEntries(tar);
    return entries.empty() ? TarEntry{} : entries[entries.size() / 2];
}

std::string flipBit(std::string bytes, size_t at, int bit) {
    if (at < bytes.size()) {
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
    }
    return bytes;
}

std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Where the first spelling of the first line starts in a kana table.
size_t firstSpelling(const std::string& type) {
    const size_t comma = type.find(',');
    return comma == std::string::npos ? 0 : comma + 1;
}

const StartDamage START_CASES[] = {
    {"ga_cut_to_1000_bytes", "ga", [](const std::string& b) { return b.substr(0, 1000); }},
    {"ga_cut_in_half", "ga", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
    {"ga_cut_after_a_member", "ga",
     [](const std::string& b) {
         const TarEntry m = middleMember(b);
         return b.substr(0, m.offset + (m.size + 511) / 512 * 512);
     }},
    {"ga_bit_flipped_in_a_member", "ga",
     [](const std::string& b) {
         const TarEntry m = middleMember(b);
         return flipBit(b, m.offset + m.size / 2, 3);
     }},
    {"ga_bit_flipped_in_a_tar_size_field", "ga",
     [](const std::string& b) { return flipBit(b, middleMember(b).offset - 512 + 124 + 10, 0); }},
    {"ga_bit_flipped_in_a_crc_trailer", "ga",
     [](const std::string& b) {
         const TarEntry m = middleMember(b);
         return flipBit(b, m.offset + m.size - 8, 5);
     }},
    {"ga_bit_flipped_in_a_length_trailer", "ga",
     [](const std::string& b) {
         const TarEntry m = middleMember(b);
         return flipBit(b, m.offset + m.size - 4, 0);
     }},
    {"ga_bit_flipped_in_a_member_name", "ga",
     [](const std::string& b) { return flipBit(b, middleMember(b).offset - 512 + 1, 1); }},
    {"ga_bit_flipped_in_a_gzip_header", "ga",
     [](const std::string& b) { return flipBit(b, middleMember(b).offset + 2, 0); }},
    {"ga_random_bytes", "ga", [](const std::string& b) { return randomBytes(b.size(), 23); }},
    {"ga_members_truncated", "ga", [](const std::string& b) { return damaged(b, "ga", Damage::TruncatedMembers); }},
    {"ga_sizes_lying", "ga", [](const std::string& b) { return damaged(b, "ga", Damage::LyingSizes); }},
    {"wa_cut_in_half", "wa", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
    {"wa_bit_flipped_in_a_member", "wa",
     [](const std::string& b) {
         const TarEntry m = middleMember(b);
         return flipBit(b, m.offset + m.size / 2, 6);
     }},
    {"wa_bit_flipped_in_a_crc_trailer", "wa",
     [](const std::string& b) {
         const TarEntry m = middleMember(b);
         return flipBit(b, m.offset + m.size - 6, 2);
     }},
    {"ta_cut_in_half", "ta", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
    {"ta_bit_flipped_in_a_member", "ta",
     [](const std::string& b) {
         const TarEntry m = middleMember(b);
         return flipBit(b, m.offset + m.size / 2, 1);
     }},
    {"ta_bit_flipped_in_a_tar_size_field", "ta",
     [](const std::string& b) { return flipBit(b, middleMember(b).offset - 512 + 124 + 9, 1); }},
    {"ta_end_blocks_missing", "ta",
     [](const std::string& b) {
         const std::vector<TarEntry> entries = tarEntries(b);
         const TarEntry& last = entries.back();
         return b.substr(0, last.offset + (last.size + 511) / 512 * 512);
     }},
    {"type_half", "type", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
    {"type_random_bytes", "type", [](const std::string& b) { return randomBytes(b.size(), 7); }},
    {"type_bit_flipped_to_a_capital", "type", [](const std::string& b) { return flipBit(b, firstSpelling(b), 5); }},
    {"type_bit_flipped_in_a_kana", "type",
     [](const std::string& b) { return flipBit(b, b.find('\n') + 1, 3); }},
    {"type_bit_flipped_in_a_line_end", "type", [](const std::string& b) { return flipBit(b, b.find('\n'), 0); }},
    {"type_empty", "type", [](const std::string&) { return std::string(); }},
};

std::set<std::string> folderNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class DamagedStartTest : public ::testing::TestWithParam<StartDamage> {
protected:
    void SetUp() override {
        source = TAVINE_DATA_DIR;
        if (!fs::exists(source / "ta")) {
            GTEST_SKIP() << "no bundled game in this build";
        }
        headlessReset();
        dir = std::make_unique<TempDir>();
    }
    void TearDown() override {
        headlessReset();
        kanaTableReset();
        dir.reset();
    }
    // The bundled game in the folder, the named file damaged.
    void lay(const StartDamage* c) {
        for (const char* name : DATA_FILES) {
            if (c != nullptr && std::string(c->file) == name) {
                const std::string bytes = readBytesFromFile((source / name).string());
                ASSERT_FALSE(bytes.empty()) << name;
                const std::string broken = c->damage(bytes);
                ASSERT_NE(broken, bytes) << "the damage changed nothing";
                ASSERT_TRUE(dir->write(name, broken)) << name;
            } else {
                ASSERT_EQ(symlink((source / name).c_str(), name), 0) << name;
            }
        }
    }

    fs::path source;
    std::unique_ptr<TempDir> dir;
};

TEST_F(DamagedStartTest, TheBundledGameStartsWithoutAWord) {
    lay(nullptr);
    EXPECT_EQ(startupBeforeWindow(), 1);
    EXPECT_EQ(startupAfterWindow(), 1);
    EXPECT_TRUE(headlessMessageBoxes().empty());
}

TEST_P(DamagedStartTest, IsToldWithTheFileNameAndEndsWithoutWriting) {
    const StartDamage& c = GetParam();
    lay(&c);
    const std::set<std::string> before = folderNames(dir->path());

    testing::internal::CaptureStderr();
    const int exitCode = shellStart();
    const std::string stderrText = testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(headlessMessageBoxes().size(), 1u) << stderrText;
    const std::string& box = headlessMessageBoxes().front().text;
    EXPECT_NE(box.find("Tavine cannot start"), std::string::npos) << box;
    // The damaged file and no other: an empty one is among the missing.
    const bool empty = c.damage(readBytesFromFile((source / c.file).string())).empty();
    const std::string named = empty ? std::string("\n") + c.file + " are missing or empty"
                                    : std::string("data file(s) ") + c.file + " in the folder";
    EXPECT_NE(box.find(named), std::string::npos) << "the box does not name " << c.file << " alone:\n" << box;
    if (!empty) {
        EXPECT_NE(box.find(std::string("\n") + c.file + ": "), std::string::npos) << "nothing said of what is wrong";
    }
    // Standard error holds the same words, line by line.
    size_t from = 0;
    while (from < box.size()) {
        size_t end = box.find('\n', from);
        end = end == std::string::npos ? box.size() : end;
        EXPECT_NE(stderrText.find("tavine: " + box.substr(from, end - from)), std::string::npos)
            << "standard error lacks: " << box.substr(from, end - from);
        from = end + 1;
    }
    EXPECT_EQ(folderNames(dir->path()), before) << "something was written in the folder";
    EXPECT_FALSE(headlessWindowExists());
    const size_t what = box.find(std::string("\n") + c.file + ": ");
    std::printf("robustness: start with %s | told: %s\n", c.name,
                what == std::string::npos ? "missing or empty"
                                          : box.substr(what + 1, box.find("\nReinstall") - what - 1).c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStartTest, ::testing::ValuesIn(START_CASES),
                         [](const ::testing::TestParamInfo<StartDamage>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a full disk

// The first chapter won in a folder on a small file system that is full:
// the win and the fight are told as not saved, with the reason, the game goes
// on, and once there is room again the win is written from memory.
TEST(FullDiskTest, AWinOnAFullDiskIsToldAndSavedOnceThereIsRoom) {
    fs::path source = TAVINE_DATA_DIR;
    std::unique_ptr<TempDir> fixture;
    if (!fs::exists(source / "ta")) {
        fixture = std::make_unique<TempDir>(false);
        fixture->enter();
        const bool written = sceneFixtureWrite(sceneFixtureDefault());
        fixture->leave();
        ASSERT_TRUE(written);
        source = fixture->path();
    }
    TempDir dir(false);
    if (mount("tavine-full", dir.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    }
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{dir.path()};
    dir.enter(); // into the mounted file system
    for (const char* name : DATA_FILES) {
        ASSERT_EQ(symlink((source / name).c_str(), name), 0) << name;
    }
    ASSERT_TRUE(dir.write("sa", std::string(1, '\0')));
    // Fill it to the last page.
    const int filler = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(filler, 0);
    const std::string page(4096, 'x');
    while (::write(filler, page.data(), page.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(filler);

    PlayOptions options;
    options.millisecondsPerFrame = 100;
    testing::internal::CaptureStderr();
    PlayReport report;
    {
        Watchdog watchdog(240);
        report = playGame({{TITLE_STORY, 0}}, options);
    }
    const std::string stderrText = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(report.completed) << report.failure;
    ASSERT_FALSE(report.battles.empty());
    ASSERT_TRUE(report.battles[0].won);
    const int32_t number = report.battles[0].opponentNumber;
    ASSERT_GT(number, 0);
    EXPECT_TRUE(std::find(report.states.begin(), report.states.end(), SCENE_STORY_TO_EVENT) != report.states.end())
        << "the story did not go on after the win";

    bool winTold = false, fightTold = false;
    for (const HeadlessMessageBox& box : headlessMessageBoxes()) {
        winTold = winTold || box.text.find("This win is not saved: the disk is full") != std::string::npos;
        fightTold = fightTold || box.text.find("records.txt could not be written: the disk is full") != std::string::npos;
    }
    EXPECT_TRUE(winTold) << stderrText;
    EXPECT_TRUE(fightTold) << stderrText;
    EXPECT_NE(stderrText.find("tavine: This win is not saved: the disk is full"), std::string::npos) << stderrText;
    EXPECT_EQ(readBytesFromFile(dir.file("sa")), std::string(1, '\0'));

    // Room again: the next write catches up from memory.
    ASSERT_EQ(::unlink("filler"), 0);
    EXPECT_EQ(readProgress(), number);
    EXPECT_EQ(readBytesFromFile(dir.file("sa")), std::string(1, static_cast<char>(number)));
    dir.leave();
    headlessReset();
    kanaTableReset();
}

} // namespace
