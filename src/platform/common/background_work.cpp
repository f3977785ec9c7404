// Work beside the game (platform.h): a thread of its own, and on systems that
// fork, the gate that makes a fork wait for the work's pause.
//
// A work is "busy" from the moment it is started until it ends, except while
// it waits in platformWorkPause. A fork first closes the gate (no pause ends,
// no work starts or is finished), then waits until no work is busy, and opens
// the gate again in the parent once the child exists. So the child is made
// while every work sits in a pause or has ended, and the locks the work takes
// between two pauses (the allocator's, zlib's memory, a file's) are all free.
// The thread's own start and end count as busy too: they allocate and free.
#include "platform/platform.h"

#if defined(__EMSCRIPTEN__)

// No threads: the work is done at once.
struct PlatformWork {};

PlatformWork* platformWorkStart(void (*work)(void* context), void* context) {
    work(context);
    return new PlatformWork;
}

void platformWorkPause() {}

void platformWorkFinish(PlatformWork* work) { delete work; }

#else

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#if !defined(_WIN32)
#include <pthread.h>
#endif

struct PlatformWork {
    std::thread thread;
    bool released = false; // the thread may end: platformWorkFinish waits for it
};

namespace {

struct Gate {
    std::mutex lock;
    std::condition_variable changed; // busy, forking or a work's release changed
    int busy = 0;                    // works not in a pause
    bool forking = false;            // closed: a fork is being made
};
// Never destroyed: a work may still be finished while the process ends.
Gate& gate() {
    static Gate* const theGate = new Gate;
    return *theGate;
}
thread_local bool inWork = false;

// Waits, holding `hold`, until the gate is open.
void waitForOpenGate(std::unique_lock<std::mutex>& hold) {
    gate().changed.wait(hold, [] { return !gate().forking; });
}

#if !defined(_WIN32)
// This process is a child forked from the game: only the forking thread went
// on into it, so no work is here. The gate's lock and condition may still
// hold the state of threads that are gone; they are never touched again.
bool forkedChild = false;

void beforeFork() {
    if (forkedChild) {
        return;
    }
    Gate& g = gate();
    std::unique_lock<std::mutex> hold(g.lock);
    waitForOpenGate(hold); // another thread's fork first
    g.forking = true;
    g.changed.wait(hold, [&g] { return g.busy == 0; });
}

void afterForkInParent() {
    if (forkedChild) {
        return;
    }
    Gate& g = gate();
    {
        std::lock_guard<std::mutex> hold(g.lock);
        g.forking = false;
    }
    g.changed.notify_all();
}

void afterForkInChild() { forkedChild = true; }

void watchForks() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(beforeFork, afterForkInParent, afterForkInChild); });
}
#else
// Windows makes no process by forking.
bool forkedChild = false;
void watchForks() {}
#endif

void runWork(PlatformWork* self, void (*work)(void*), void* context) {
    inWork = true;
    work(context);
    inWork = false;
    // Done: a pause until released, so that the thread's end (which frees its
    // memory) is counted busy by platformWorkFinish.
    Gate& g = gate();
    std::unique_lock<std::mutex> hold(g.lock);
    --g.busy;
    g.changed.notify_all();
    g.changed.wait(hold, [self] { return self->released; });
}

} // namespace

PlatformWork* platformWorkStart(void (*work)(void* context), void* context) {
    PlatformWork* self = new PlatformWork;
    if (forkedChild) {
        work(context);
        return self;
    }
    Gate& g = gate();
    watchForks();
    {
        // Busy from before its thread exists: the thread's start allocates.
        std::unique_lock<std::mutex> hold(g.lock);
        waitForOpenGate(hold);
        ++g.busy;
    }
    try {
        self->thread = std::thread(runWork, self, work, context);
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> hold(g.lock);
            --g.busy;
        }
        g.changed.notify_all();
        work(context); // no thread to be had: the work is done here and now
    }
    return self;
}

void platformWorkPause() {
    if (!inWork) {
        return;
    }
    Gate& g = gate();
    std::unique_lock<std::mutex> hold(g.lock);
    if (!g.forking) {
        return;
    }
    --g.busy;
    g.changed.notify_all();
    waitForOpenGate(hold);
    ++g.busy;
}

void platformWorkFinish(PlatformWork* work) {
    if (work == nullptr) {
        return;
    }
    if (work->thread.joinable()) {
        Gate& g = gate();
        {
            // The thread's end is busy until it has been joined.
            std::unique_lock<std::mutex> hold(g.lock);
            waitForOpenGate(hold);
            ++g.busy;
            work->released = true;
        }
        g.changed.notify_all();
        work->thread.join();
        {
            std::lock_guard<std::mutex> hold(g.lock);
            --g.busy;
        }
        g.changed.notify_all();
    }
    delete work;
}

#endif
