// Work beside the game: it runs on a thread of its own and is waited for; a
// process forked while it runs is made only while the work sits in a pause,
// so that the child never finds a lock of the work's held (the start's data
// check allocates memory, and a child forked while it held the allocator's
// lock, where the allocator does not take it across a fork, waited for ever).

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

struct Counting {
    std::atomic<int> pieces{0};
    std::atomic<bool> stop{false};
    int limit = 0; // pieces to do when stop is never asked
};

void countPieces(void* context) {
    Counting& c = *static_cast<Counting*>(context);
    while (!c.stop.load() && (c.limit == 0 || c.pieces.load() < c.limit)) {
        c.pieces.fetch_add(1);
        platformWorkPause();
    }
}

TEST(BackgroundWorkTest, TheWorkIsDoneWhenFinished) {
    Counting c;
    c.limit = 1000;
    PlatformWork* work = platformWorkStart(countPieces, &c);
    ASSERT_NE(work, nullptr);
    platformWorkFinish(work);
    EXPECT_EQ(c.pieces.load(), 1000);
    // Outside work a pause does nothing, and no work is nothing to finish.
    platformWorkPause();
    platformWorkFinish(nullptr);
}

#ifndef _WIN32

// Each piece holds a lock for a while, as the check holds the allocator's
// while it takes memory, and lets it go before its pause.
struct Locking {
    std::mutex held;
    std::atomic<bool> stop{false};
    std::atomic<int> pieces{0};
    uint32_t sink = 0;
};

void lockedPieces(void* context) {
    Locking& l = *static_cast<Locking*>(context);
    std::vector<uint32_t> bytes(16384, 1);
    while (!l.stop.load()) {
        {
            std::lock_guard<std::mutex> hold(l.held);
            for (uint32_t& b : bytes) {
                b = b * 2654435761u + 1;
                l.sink += b;
            }
        }
        l.pieces.fetch_add(1);
        platformWorkPause();
    }
}

// The child's word on the lock: 0 when it was free, 1 when held.
int forkAndTryTheLock(Locking& l) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(l.held.try_lock() ? 0 : 1);
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(BackgroundWorkTest, AForkWaitsForThePauseAndTheWorkGoesOnAfterIt) {
    Locking l;
    PlatformWork* work = platformWorkStart(lockedPieces, &l);
    // The work holds its lock most of the time: a fork at any moment would
    // nearly always find it held.
    while (l.pieces.load() < 3) {
        std::this_thread::yield();
    }
    int held = 0;
    for (int i = 0; i < 40; ++i) {
        const int before = l.pieces.load();
        const int word = forkAndTryTheLock(l);
        ASSERT_GE(word, 0) << "the child did not end by itself";
        held += word;
        // The work goes on between the forks.
        while (l.pieces.load() == before) {
            std::this_thread::yield();
        }
    }
    l.stop = true;
    platformWorkFinish(work);
    EXPECT_EQ(held, 0) << held << " of 40 children found the work's lock held";
}

TEST(BackgroundWorkTest, AForkAfterTheWorkEndedNeedsNoFinish) {
    Counting c;
    c.limit = 10;
    PlatformWork* work = platformWorkStart(countPieces, &c);
    while (c.pieces.load() < 10) {
        std::this_thread::yield();
    }
    // Done but not finished (the game has not waited for it yet), or finished:
    // either way a fork goes ahead.
    Locking nothing;
    EXPECT_EQ(forkAndTryTheLock(nothing), 0);
    platformWorkFinish(work);
    EXPECT_EQ(forkAndTryTheLock(nothing), 0);
}

#endif

} // namespace
