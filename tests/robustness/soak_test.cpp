// An hour of play in virtual time on the bundled game: whole sessions, each
// from the logo to the quit, in turn the story and the staff battle won, the
// extras, staff scenes and training won, and a session losing every battle.
// The heap in use and the resident size are sampled after every session and
// printed; the heap must come back to the same size, session after session.
// Under the sanitizers (their own allocator, much slower) one session is
// played and only the resident size is printed; the leak checker
// looks at what is left at the exit.

#include "platform/common/text_raster.h"
#include "platform/headless/headless.h"
#include "scenes/scene_flow.h"
#include "scenes/title.h"
#include "support/play_driver.h"
#include "support/temp_dir.h"
#include "typing/kana_table.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define TAVINE_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVINE_SOAK_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

#ifdef TAVINE_SOAK_SANITIZED
constexpr uint64_t SOAK_VIRTUAL_MS = 0;
constexpr size_t SOAK_MIN_SESSIONS = 1;
#else
constexpr uint64_t SOAK_VIRTUAL_MS = 60ull * 60 * 1000;
constexpr size_t SOAK_MIN_SESSIONS = 3;
#endif

struct MemorySample {
    size_t heapInUse = 0; // bytes handed out by malloc, small and mapped blocks
    long residentKiB = 0;
};

MemorySample sampleMemory() {
    MemorySample sample;
#ifndef TAVINE_SOAK_SANITIZED
    const struct mallinfo2 info = mallinfo2();
    sample.heapInUse = info.uordblks + info.hblkhd;
#endif
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (statm >> size >> resident) {
        sample.residentKiB = resident * (sysconf(_SC_PAGESIZE) / 1024);
    }
    return sample;
}

// The three kinds of session, played in turn.
struct SoakSession {
    std::vector<PlayGoal> plan;
    bool win = true;
};

std::vector<SoakSession> soakSessions() {
    SoakSession story; // every chapter, then the staff battle
    for (int32_t chapter = 0; chapter < 7; ++chapter) {
        story.plan.push_back({TITLE_STORY, chapter});
    }
    story.plan.push_back({TITLE_STAFF, 3});
    SoakSession rest; // the extras, the staff scenes, training against everyone
    for (int32_t episode = 0; episode < 6; ++episode) {
        rest.plan.push_back({TITLE_EXTRAS, episode});
    }
    for (int32_t entry = 0; entry < 4; ++entry) {
        rest.plan.push_back({TITLE_STAFF, entry});
    }
    for (int32_t opponent = 0; opponent < 7; ++opponent) {
        rest.plan.push_back({TITLE_TRAINING, opponent});
    }
    // Losing: a lost story battle leads back to the title.
    SoakSession losing{{{TITLE_STORY, 0}, {TITLE_STORY, 5}, {TITLE_TRAINING, 2}}, false};
    return {story, rest, losing};
}

// Run by its own CTest entry, robustness.soak_hour, with the allocator's
// per-thread cache off (GLIBC_TUNABLES=glibc.malloc.tcache_count=0): chunks
// held there count as in use and would hide a small leak in their noise.
TEST(SoakTest, DISABLED_AnHourOfPlayKeepsTheHeapFlat) {
    const fs::path data(TAVINE_DATA_DIR);
    if (!fs::exists(data / "ta")) {
        GTEST_SKIP() << "no built game data in " << data;
    }
    TempDir dir;
    for (const char* name : {"ga", "wa", "ta", "type"}) {
        ASSERT_EQ(symlink((data / name).c_str(), name), 0) << name;
    }
    const std::vector<SoakSession> kinds = soakSessions();

    std::vector<MemorySample> samples;
    uint64_t virtualMs = 0;
    int64_t frames = 0;
    size_t battles = 0;
    std::printf("soak: session  virtual-min  frames  battles  heap-in-use-bytes  resident-KiB\n");
    for (size_t session = 0; session < SOAK_MIN_SESSIONS || virtualMs < SOAK_VIRTUAL_MS; ++session) {
        const SoakSession& kind = kinds[session % kinds.size()];
        PlayOptions options;
        options.typeGuide = kind.win;
        const PlayReport report = playGame(kind.plan, options);
        ASSERT_TRUE(report.completed) << "session " << session << ": " << report.failure;
        ASSERT_EQ(sceneHeld(), 0);
        virtualMs += report.virtualMilliseconds;
        frames += report.frames;
        battles += report.battles.size();
        // The process-wide records of the headless backend (every sound and
        // song ever played) are the test's, not the game's.
        headlessReset();
        kanaTableReset();
        // The fonts' faces stay open between sessions as they would between
        // windows of one run; closing them leaves only what the game holds.
        textRasterShutdown();
        samples.push_back(sampleMemory());
        std::printf("soak: %7zu  %11.1f  %6lld  %7zu  %17zu  %12ld\n", session, double(virtualMs) / 60000.0,
                    static_cast<long long>(frames), battles, samples.back().heapInUse,
                    samples.back().residentKiB);
    }
#ifndef TAVINE_SOAK_SANITIZED
    ASSERT_GT(samples.size(), kinds.size());
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables == nullptr || std::strstr(tunables, "tcache_count=0") == nullptr) {
        std::printf("soak: the allocator's thread cache is on, so the heap is not checked\n");
        return;
    }
    // After the first session of each kind everything the game takes is
    // given back: the heap ends every later session where that round ended.
    const size_t settled = samples[kinds.size() - 1].heapInUse;
    for (size_t i = kinds.size(); i < samples.size(); ++i) {
        const long long growth = static_cast<long long>(samples[i].heapInUse) - static_cast<long long>(settled);
        EXPECT_LE(growth, 16 * 1024) << "heap grew by " << growth << " bytes by session " << i;
    }
#endif
}

} // namespace
