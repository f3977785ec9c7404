// Key -> frame through a real X server: the time from a key the server is
// given (XTest) to the first change of a window's pixels the server reports
// (DAMAGE), for the running game's window and, in the same server and run,
// for the floor under any program there: a bare Xlib window of the same size
// and place that answers each key press by putting a 20-row band of new
// pixels with XShmPutImage and the XSync that SDL's window surface makes too.
//
//   key_to_frame WINDOW [KEYS] [ROUNDS]
//
// WINDOW is the game's window id (decimal or 0x hex) on $DISPLAY, its title
// standing still. KEYS (default 200) go to each of the two windows, Down and
// Up in turn (each moves the title's cursor, so each changes the picture, and
// an even count leaves it where it was), in ROUNDS (default 4) blocks taken
// in turn, game then floor, so that a change in the machine's load falls on
// both. The floor's window lies over the game's while its block runs and is
// unmapped for the game's.
//
// Nothing waits without a deadline: a key whose window shows no change
// within KEY_DEADLINE_MS is counted lost; between keys the program waits
// until neither window has changed for QUIET_MS (at most SETTLE_DEADLINE_MS,
// else the key is counted as sent on a restless picture), and no key is sent
// RUN_DEADLINE_MS after the start. Prints for
// game_under_x.sh:
//   x: key_frame SUBJECT keys N median_ms M p90_ms P max_ms X lost L restless R asked A
// (N keys sent of the A meant for it: sending stops after LOST_IN_A_ROW lost
// keys in a row and at the run's deadline; the figures are over the keys that
// were not lost)
//   x: key_frame_samples SUBJECT MS MS ...
//   x: key_frame_load before L1 L5 L15 after L1 L5 L15
// and "x: key_frame error WHY" (exit status 1) when it cannot measure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t MS = 1000000;
constexpr int64_t KEY_DEADLINE_MS = 1000;  // no change by then: the key is lost
constexpr int64_t HOLD_MS = 150;           // released by then, well before the server's auto-repeat
constexpr int64_t QUIET_MS = 30;           // no change for this long: the picture has settled
constexpr int64_t SETTLE_DEADLINE_MS = 3000;
constexpr int64_t SHOW_DEADLINE_MS = 3000; // a window mapped and given the focus
constexpr int LOST_IN_A_ROW = 5;           // the window no longer answers: stop sending to it
constexpr int64_t RUN_DEADLINE_MS = 300000; // no key sent after this (a quiet run takes seconds)
constexpr int BAND_ROWS = 20;

int64_t now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 * MS + t.tv_nsec;
}

// Errors of our requests (the game's window gone) end the run with a
// message instead of Xlib's exit.
std::atomic<int> xErrors{0};
int noteError(Display*, XErrorEvent*) {
    xErrors.fetch_add(1);
    return 0;
}

[[noreturn]] void fail(const char* why) {
    std::printf("x: key_frame error %s\n", why);
    std::fflush(stdout);
    std::exit(1);
}

// ---------------------------------------------------------------- the floor's window
// A client of its own on its own connection and thread, as another program
// would be: it waits in poll() on its socket and answers each key press with
// one band of new pixels put through shared memory and synced.
struct Floor {
    Display* display = nullptr;
    Window window = 0;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    GC gc = nullptr;
    int stopSignal = -1;
    std::thread thread;
};

bool floorCreate(Floor& floor, int x, int y, unsigned width, unsigned height) {
    floor.display = XOpenDisplay(nullptr);
    if (floor.display == nullptr || !XShmQueryExtension(floor.display)) {
        return false;
    }
    Display* d = floor.display;
    int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(d, screen);
    attributes.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask;
    floor.window = XCreateWindow(d, RootWindow(d, screen), x, y, width, height, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(d, floor.window, "key_to_frame floor");
    // Where the game's window is, also under a window manager.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize;
    hints.x = x;
    hints.y = y;
    hints.width = static_cast<int>(width);
    hints.height = static_cast<int>(height);
    XSetWMNormalHints(d, floor.window, &hints);
    floor.image = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, nullptr,
                                  &floor.segment, width, height);
    if (floor.image == nullptr) {
        return false;
    }
    floor.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(floor.image->bytes_per_line) * height,
                                 IPC_CREAT | 0600);
    if (floor.segment.shmid < 0) {
        return false;
    }
    floor.segment.shmaddr = floor.image->data = static_cast<char*>(shmat(floor.segment.shmid, nullptr, 0));
    shmctl(floor.segment.shmid, IPC_RMID, nullptr); // gone once both sides detach
    if (floor.segment.shmaddr == reinterpret_cast<char*>(-1)) {
        floor.image->data = nullptr;
        return false;
    }
    floor.segment.readOnly = False;
    XShmAttach(d, &floor.segment);
    floor.gc = XCreateGC(d, floor.window, 0, nullptr);
    XSync(d, False);
    floor.stopSignal = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return floor.stopSignal >= 0;
}

void floorRun(Floor* floor) {
    Display* d = floor->display;
    const int width = floor->image->width;
    const int height = floor->image->height;
    const int first = std::max(0, height / 2 - BAND_ROWS / 2);
    const int rows = std::min(BAND_ROWS, height - first);
    const size_t stride = static_cast<size_t>(floor->image->bytes_per_line);
    uint32_t seed = 1;
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != KeyPress) {
                continue;
            }
            // New pixels every time: the band is never the same twice in a row.
            ++seed;
            for (int y = first; y < first + rows; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(floor->image->data + stride * static_cast<size_t>(y));
                for (int x = 0; x < width; ++x) {
                    row[x] = (static_cast<uint32_t>(x * 2654435761u) ^ (seed * 40503u)) & 0xffffffu;
                }
            }
            XShmPutImage(d, floor->window, floor->gc, floor->image, 0, first, 0, first,
                         static_cast<unsigned>(width), static_cast<unsigned>(rows), False);
            XSync(d, False);
        }
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {floor->stopSignal, POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return;
        }
    }
}

void floorDestroy(Floor& floor) {
    if (floor.thread.joinable()) {
        uint64_t one = 1;
        ssize_t written = write(floor.stopSignal, &one, sizeof one);
        (void)written;
        floor.thread.join();
    }
    if (floor.stopSignal >= 0) {
        close(floor.stopSignal);
    }
    if (floor.display == nullptr) {
        return;
    }
    if (floor.image != nullptr) {
        if (floor.image->data != nullptr) {
            XShmDetach(floor.display, &floor.segment);
            XSync(floor.display, False);
            shmdt(floor.segment.shmaddr);
            floor.image->data = nullptr;
        }
        XDestroyImage(floor.image);
    }
    if (floor.gc != nullptr) {
        XFreeGC(floor.display, floor.gc);
    }
    if (floor.window != 0) {
        XDestroyWindow(floor.display, floor.window);
    }
    XCloseDisplay(floor.display);
}

// ---------------------------------------------------------------- the measuring client
struct Subject {
    const char* name;
    Window window;
    std::vector<double> samples; // ms, keys that changed the picture
    int asked = 0;
    int sent = 0;
    int lost = 0;
    int lostInARow = 0;
    int restless = 0;
};

struct Watch {
    Display* display;
    int damageEvent; // the DAMAGE extension's first event code
    int64_t runDeadline;
    int64_t lastChange = 0;
};

// Reads every event already here or arriving before `until`; returns the
// time of the first change of `window` (0: none by then). Every change of
// any window counts for the quiet between keys.
int64_t waitChange(Watch& w, Window window, int64_t until) {
    for (;;) {
        while (XPending(w.display) > 0) {
            XEvent e;
            XNextEvent(w.display, &e);
            if (e.type != w.damageEvent + XDamageNotify) {
                continue;
            }
            const int64_t t = now();
            w.lastChange = t;
            if (window != 0 && reinterpret_cast<XDamageNotifyEvent*>(&e)->drawable == window) {
                return t;
            }
        }
        const int64_t left = until - now();
        if (left <= 0) {
            return 0;
        }
        pollfd fd = {ConnectionNumber(w.display), POLLIN, 0};
        // To the nanosecond: the pause before a key must not round to whole
        // milliseconds (see waitQuiet).
        timespec timeout{static_cast<time_t>(left / (1000 * MS)), static_cast<long>(left % (1000 * MS))};
        ppoll(&fd, 1, &timeout, nullptr);
    }
}

// True once no window has changed for QUIET_MS and a further pause of 0 to
// 2 ms has passed; false when SETTLE_DEADLINE_MS passed first. The pause is
// drawn afresh for every key: the game ticks on a steady 1 ms rhythm and its
// last change came at one point of it, so keys sent a fixed time after that
// would all meet the rhythm at the same point and measure one phase of the
// tick's wait instead of all of them.
bool waitQuiet(Watch& w) {
    static uint64_t lcg = 0x9e3779b97f4a7c15u; // the same pauses in every run
    lcg = lcg * 6364136223846793005u + 1442695040888963407u;
    const int64_t pause = static_cast<int64_t>((lcg >> 33) % uint64_t(2 * MS));
    const int64_t until = now() + SETTLE_DEADLINE_MS * MS;
    w.lastChange = std::max(w.lastChange, now() - QUIET_MS * MS);
    for (;;) {
        const int64_t quietAt = w.lastChange + QUIET_MS * MS + pause;
        if (now() >= quietAt) {
            return true;
        }
        if (now() >= until) {
            return false;
        }
        waitChange(w, 0, std::min(quietAt, until));
    }
}

int mapState(Display* d, Window window) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, window, &a) == 0) {
        return -1;
    }
    return a.map_state;
}

// The window viewable and holding the keyboard's focus.
bool show(Watch& w, Window window) {
    Display* d = w.display;
    const int64_t until = now() + SHOW_DEADLINE_MS * MS;
    while (mapState(d, window) != IsViewable) {
        if (now() >= until || xErrors.load() != 0) {
            return false;
        }
        waitChange(w, 0, std::min(until, now() + 5 * MS));
    }
    for (;;) {
        XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
        XSync(d, False);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (focus == window) {
            return true;
        }
        if (now() >= until || xErrors.load() != 0) {
            return false;
        }
        waitChange(w, 0, std::min(until, now() + 5 * MS));
    }
}

void sendKeys(Watch& w, Subject& s, int count, const KeyCode keys[2]) {
    Display* d = w.display;
    s.asked += count;
    for (int i = 0; i < count; ++i) {
        if (s.lostInARow >= LOST_IN_A_ROW || now() >= w.runDeadline) {
            return;
        }
        if (!waitQuiet(w)) {
            ++s.restless;
        }
        const KeyCode key = keys[i & 1];
        XTestFakeKeyEvent(d, key, True, 0);
        XFlush(d);
        const int64_t sent = now();
        ++s.sent;
        int64_t changed = waitChange(w, s.window, sent + HOLD_MS * MS);
        XTestFakeKeyEvent(d, key, False, 0);
        XFlush(d);
        if (changed == 0) {
            changed = waitChange(w, s.window, sent + KEY_DEADLINE_MS * MS);
        }
        if (changed == 0) {
            ++s.lost;
            ++s.lostInARow;
            continue;
        }
        s.lostInARow = 0;
        s.samples.push_back(double(changed - sent) / double(MS));
    }
}

void report(const Subject& s) {
    std::vector<double> v = s.samples;
    std::sort(v.begin(), v.end());
    auto at = [&v](double q) {
        if (v.empty()) {
            return 0.0;
        }
        size_t i = static_cast<size_t>(std::ceil(q * double(v.size())));
        return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
    };
    double median = v.empty() ? 0.0 : (v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
    std::printf("x: key_frame %s keys %d median_ms %.3f p90_ms %.3f max_ms %.3f lost %d restless %d asked %d\n", s.name,
                s.sent, median, at(0.9), v.empty() ? 0.0 : v.back(), s.lost, s.restless, s.asked);
    std::string line = std::string("x: key_frame_samples ") + s.name;
    char number[32];
    for (double ms : s.samples) {
        std::snprintf(number, sizeof number, " %.3f", ms);
        line += number;
    }
    std::printf("%s\n", line.c_str());
}

// The load average now, for the figures' line (the machine is shared).
std::string loadAverage() {
    char text[128] = "?";
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char a[32], b[32], c[32];
        if (std::fscanf(f, "%31s %31s %31s", a, b, c) == 3) {
            std::snprintf(text, sizeof text, "%s %s %s", a, b, c);
        }
        std::fclose(f);
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_to_frame WINDOW [KEYS] [ROUNDS]\n");
        return 2;
    }
    char* end = nullptr;
    const Window game = static_cast<Window>(std::strtoul(argv[1], &end, 0));
    if (end == argv[1] || *end != '\0' || game == 0) {
        fail("the window id is not a number");
    }
    const int keys = argc > 2 ? std::max(2, std::atoi(argv[2])) : 200;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 4;
    // Even blocks: the title's cursor comes back where it was after each.
    int block = (keys + rounds - 1) / rounds;
    block += block & 1;

    XInitThreads();
    XSetErrorHandler(noteError);
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        fail("no display");
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        fail("the server has no XTEST");
    }
    int damageEvent = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &error)) {
        fail("the server has no DAMAGE");
    }
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, game, &a) == 0 || xErrors.load() != 0) {
        fail("no such window");
    }
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, game, DefaultRootWindow(d), 0, 0, &x, &y, &child);

    Floor floor;
    if (!floorCreate(floor, x, y, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height))) {
        floorDestroy(floor);
        fail("the floor's window could not be made (no MIT-SHM?)");
    }
    floor.thread = std::thread(floorRun, &floor);

    Window focusBefore = 0;
    int revertBefore = 0;
    XGetInputFocus(d, &focusBefore, &revertBefore);
    XDamageCreate(d, game, XDamageReportRawRectangles);
    XDamageCreate(d, floor.window, XDamageReportRawRectangles);
    XSync(d, False);
    const KeyCode arrows[2] = {XKeysymToKeycode(d, XK_Down), XKeysymToKeycode(d, XK_Up)};
    if (arrows[0] == 0 || arrows[1] == 0) {
        floorDestroy(floor);
        fail("the keyboard map has no arrow keys");
    }

    const std::string loadBefore = loadAverage();
    Watch w{d, damageEvent, now() + RUN_DEADLINE_MS * MS, 0};
    Subject subjects[2] = {{"game", game, {}}, {"floor", floor.window, {}}};
    const char* why = nullptr;
    for (int round = 0; round < rounds && why == nullptr; ++round) {
        const int count = std::min(block, keys - round * block);
        if (count <= 0) {
            break;
        }
        for (Subject& s : subjects) {
            if (&s == &subjects[0]) {
                XUnmapWindow(d, floor.window);
            } else {
                XMapRaised(d, floor.window);
            }
            XSync(d, False);
            if (!show(w, s.window)) {
                why = &s == &subjects[0] ? "the game's window could not be shown and given the keys"
                                         : "the floor's window could not be shown and given the keys";
                break;
            }
            sendKeys(w, s, count, arrows);
            if (xErrors.load() != 0) {
                why = "the X server refused a request (the game's window gone?)";
                break;
            }
        }
    }
    XUnmapWindow(d, floor.window);
    XSetInputFocus(d, focusBefore, revertBefore, CurrentTime);
    XSync(d, False);
    for (const Subject& s : subjects) {
        report(s);
    }
    std::printf("x: key_frame_load before %s after %s\n", loadBefore.c_str(), loadAverage().c_str());
    floorDestroy(floor);
    XCloseDisplay(d);
    if (why != nullptr) {
        fail(why);
    }
    return 0;
}
