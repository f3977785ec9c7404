// How the SDL backend's frame loop waits: the idle pass sleeps to the next
// whole millisecond of a steady 1 ms rhythm (an absolute deadline, so that a
// busy machine's late wake-ups do not add up and the loop keeps ticking about
// a thousand times a second), and SDL's events are pumped only when the
// display connection may have something for us.
//
// Pumping SDL reads the X connection's socket several times even when it is
// empty, which costs an idle tick more than the game's own work. On X11 a
// watcher thread sleeps in poll() on that socket and raises a flag when the
// server sends something; a tick pumps SDL when the flag is up, when
// something else talked to the server (a present waits for the server's
// reply, and events that come with it wait in Xlib's queue: sdlPumpSoon), or
// when the last pump is SDL_PUMP_AT_LEAST_MS old. The
// watcher costs nothing while nothing comes. On Linux it also ends the
// loop's sleep at once (the sleep is a wait on a futex with the deadline as
// its timeout, as cheap as the plain sleep), so a key is pumped as soon as it
// arrives, not at the end of the millisecond, as the Windows build wakes for
// its messages; elsewhere on the first tick after it. Without X11 (Wayland) SDL is
// pumped on every tick. SDL's own queue is looked at when a pump or anyone
// else has pushed an event onto it (an event watch tells).
#include "platform/sdl/sdl_window_state.h"

#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#if defined(TAVINE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#define TAVINE_WAIT_ON_X11 1
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#define TAVINE_WAKE_ON_INPUT 1
#endif
#endif

namespace sdl_backend {

namespace {

constexpr int64_t NANOSECONDS = 1000000000;
// SDL is pumped at least this often whatever the socket says: SDL keeps
// timed work of its own in the pump (focus changes it holds back for 200 ms,
// the screen saver kept off every 30 s).
constexpr int64_t SDL_PUMP_AT_LEAST_MS = 100;

int64_t monotonicNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * NANOSECONDS + t.tv_nsec;
}

int64_t deadline = 0; // the end of the current millisecond of the rhythm
int64_t lastPump = 0; // when SDL's events were last pumped
bool pumpSoon = true; // something talked to the display since the last pump

// Raised by every event pushed onto SDL's queue (by a pump, by the backend
// itself, by another thread), lowered when the queue is looked at.
std::atomic<bool> queueTouched{true};
bool queueWatched = false;

int noteQueued(void*, SDL_Event*) {
    queueTouched.store(true, std::memory_order_release);
    return 1;
}

#ifdef TAVINE_WAIT_ON_X11
// The watcher of the display connection (one for the process: the
// connection lives from SDL's start to its end, whatever windows come).
struct Watcher {
    bool lookedUp = false;
    Display* display = nullptr;
    std::thread thread;
    int stopSignal = -1;              // an eventfd the watcher also polls
    std::atomic<bool> running{false}; // false: the watcher has ended, pump on every tick
    std::atomic<bool> readable{false};
    std::mutex lock;
    std::condition_variable resumed;
    uint64_t generation = 0; // counts the pumps that lowered the flag
    bool stop = false;
};

// Never destroyed: a process that ends without shutting the backend down
// (Xlib ends it when the connection breaks) must not stop on a watcher still
// running.
Watcher& watcher = *new Watcher;

#ifdef TAVINE_WAKE_ON_INPUT
// The loop's sleep waits on this word: lowered before each sleep, raised by
// the watcher when the server sends something.
std::atomic<int32_t> wakeWord{0};
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free,
              "a futex is a plain 32-bit word");

void wakeSleeper() {
    wakeWord.store(1, std::memory_order_release);
    syscall(SYS_futex, reinterpret_cast<int32_t*>(&wakeWord), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Sleeps to `until` (CLOCK_MONOTONIC) unless the watcher raises the word
// first; true when it slept (or was woken), false when futexes are refused.
bool sleepUnlessWoken(const timespec& until) {
    wakeWord.store(0, std::memory_order_seq_cst);
    if (watcher.readable.load(std::memory_order_acquire)) {
        return true; // came while this tick ran: the next tick pumps it now
    }
    for (;;) {
        long r = syscall(SYS_futex, reinterpret_cast<int32_t*>(&wakeWord), FUTEX_WAIT_BITSET_PRIVATE, 0, &until,
                         nullptr, FUTEX_BITSET_MATCH_ANY);
        if (r == 0 || errno == ETIMEDOUT || errno == EAGAIN) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}
#endif

void watch(int connection) {
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> guard(watcher.lock);
            if (watcher.stop) {
                break;
            }
            seen = watcher.generation;
        }
        pollfd fds[2] = {{connection, POLLIN, 0}, {watcher.stopSignal, POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 || fds[1].revents != 0) {
            break; // ended, or a broken connection: the pump will tell SDL
        }
        // Up until a pump has read what came; then the socket is watched again.
        watcher.readable.store(true, std::memory_order_release);
#ifdef TAVINE_WAKE_ON_INPUT
        wakeSleeper();
#endif
        std::unique_lock<std::mutex> guard(watcher.lock);
        watcher.resumed.wait(guard, [seen] { return watcher.generation != seen || watcher.stop; });
    }
    watcher.running.store(false, std::memory_order_release);
}

void startWatcher() {
    if (watcher.lookedUp || state.window == nullptr) {
        return;
    }
    watcher.lookedUp = true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(state.window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return;
    }
    watcher.stopSignal = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watcher.stopSignal < 0) {
        return;
    }
    watcher.display = info.info.x11.display;
    watcher.stop = false;
    watcher.running.store(true, std::memory_order_release);
    watcher.thread = std::thread(watch, ConnectionNumber(watcher.display));
}
#endif

} // namespace

bool sdlPumpDue() {
    if (pumpSoon || monotonicNow() - lastPump >= SDL_PUMP_AT_LEAST_MS * 1000000) {
        return true;
    }
#ifdef TAVINE_WAIT_ON_X11
    startWatcher();
    return !watcher.running.load(std::memory_order_acquire) || watcher.readable.load(std::memory_order_acquire);
#else
    return true;
#endif
}

void sdlPumped() {
    lastPump = monotonicNow();
    pumpSoon = false;
#ifdef TAVINE_WAIT_ON_X11
    // What came has been read: the watcher looks at the socket again.
    if (watcher.readable.exchange(false, std::memory_order_acq_rel)) {
        {
            std::lock_guard<std::mutex> guard(watcher.lock);
            ++watcher.generation;
        }
        watcher.resumed.notify_one();
    }
#endif
}

void sdlPumpSoon() { pumpSoon = true; }

bool sdlQueueTouched() {
    if (!queueWatched) {
        SDL_AddEventWatch(noteQueued, nullptr);
        queueWatched = true;
        return true;
    }
    return queueTouched.exchange(false, std::memory_order_acq_rel);
}

void sdlQueueLeftHolding() { queueTouched.store(true, std::memory_order_release); }

void sdlWaitTick(uint32_t milliseconds) {
    const int64_t now = monotonicNow();
    const int64_t step = int64_t(milliseconds) * 1000000;
    // The next deadline of the rhythm, never more than a step away; a tick
    // that came late starts the rhythm again from now.
    deadline += step;
    if (deadline <= now || deadline > now + step) {
        deadline = now + step;
    }
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / NANOSECONDS);
    until.tv_nsec = static_cast<long>(deadline % NANOSECONDS);
#ifdef TAVINE_WAKE_ON_INPUT
    if (watcher.running.load(std::memory_order_acquire) && sleepUnlessWoken(until)) {
        return;
    }
#endif
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void sdlWaitEnd() {
#ifdef TAVINE_WAIT_ON_X11
    if (watcher.thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(watcher.lock);
            watcher.stop = true;
        }
        watcher.resumed.notify_one();
        uint64_t one = 1;
        ssize_t written = write(watcher.stopSignal, &one, sizeof one);
        (void)written;
        watcher.thread.join();
    }
    if (watcher.stopSignal >= 0) {
        close(watcher.stopSignal);
    }
    watcher.stopSignal = -1;
    watcher.display = nullptr;
    watcher.lookedUp = false;
    watcher.readable.store(false);
    watcher.running.store(false);
    watcher.generation = 0;
#endif
    if (queueWatched) {
        SDL_DelEventWatch(noteQueued, nullptr);
        queueWatched = false;
    }
    queueTouched.store(true);
    pumpSoon = true;
    lastPump = 0;
    deadline = 0;
}

} // namespace sdl_backend
