// Presenting one 640 x 480 frame, and rendering a line of the battle's text.
// Built twice: on the headless backend (the frame conversion tests look at)
// and, as platform_sdl_bench, on the SDL backend in a real window, where the
// present benchmarks skip when no display is available. The reference beside
// each is a plain copy of the same bytes, and on SDL also a copy of the frame
// into a shared-memory image put into a window of the same X server.
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#if defined(TAVINE_BENCH_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace {

const char GOTHIC[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

std::vector<uint8_t> testPicture() {
    std::vector<uint8_t> picture(640 * 480 * 3);
    for (size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<uint8_t>(i * 7 + i / 1920);
    }
    return picture;
}

int paintProc(const PlatformEvent&) { return 1; }

bool windowReady = false;

bool openWindow() {
    if (windowReady) {
        return true;
    }
    if (platformInit() != 1) {
        return false;
    }
    PlatformWindowDesc desc{"bench", nullptr, nullptr, paintProc};
    if (platformCreateWindow(desc) != 1) {
        return false;
    }
    platformShowWindow();
    windowReady = true;
    return true;
}

void drainWindow() {
    // Keep the window's queue from filling up while the benchmark runs.
    int32_t code = 0;
    while (platformEventWaiting() == 1 && platformDispatchEvent(&code) == 1) {
    }
}

// Every present shows a picture that differs everywhere from the one before.
void presentWholeFrame(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no display available");
        return;
    }
    std::vector<uint8_t> pictures[2] = {testPicture(), testPicture()};
    for (uint8_t& byte : pictures[1]) {
        byte = static_cast<uint8_t>(~byte);
    }
    int64_t n = 0;
    for (auto _ : state) {
        platformPresent(pictures[n++ & 1].data(), 640, 480, 640 * 3);
        benchmark::ClobberMemory();
    }
    drainWindow();
}
BENCHMARK(presentWholeFrame)->Unit(benchmark::kMicrosecond);

// A key in battle: one 20-pixel line of text changes.
void presentChangedLine(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no display available");
        return;
    }
    std::vector<uint8_t> picture = testPicture();
    int64_t n = 0;
    for (auto _ : state) {
        uint8_t value = static_cast<uint8_t>(n++);
        for (int y = 400; y < 420; ++y) {
            std::memset(picture.data() + static_cast<size_t>(479 - y) * 1920 + 60, value, 600);
        }
        platformPresent(picture.data(), 640, 480, 640 * 3);
        benchmark::ClobberMemory();
    }
    drainWindow();
}
BENCHMARK(presentChangedLine)->Unit(benchmark::kMicrosecond);

#if defined(TAVINE_BENCH_X11)
// The floor under an SDL present in the same X server: the frame's 32-bit
// pixels copied into a shared-memory image and put into a mapped window of
// its own, with the wait for the server that SDL makes too. Rows
// state.range(0) to state.range(1) - 1: the whole frame, or the 20 rows of
// presentChangedLine.
void putImageReference(benchmark::State& state) {
    const int first = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1)) - first;
    // A busy Xvfb now and then refuses a connection made right after another
    // closed; a few tries get one.
    Display* display = XOpenDisplay(nullptr);
    for (int attempt = 0; display == nullptr && attempt < 50; ++attempt) {
        usleep(10000);
        display = XOpenDisplay(nullptr);
    }
    if (display == nullptr || !XShmQueryExtension(display)) {
        state.SkipWithError("no X server with shared memory");
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        return;
    }
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent e; XNextEvent(display, &e) == 0 && e.type != MapNotify;) {
    }
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    nullptr, &segment, 640, 480);
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * 480, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    GC gc = XCreateGC(display, window, 0, nullptr);
    std::vector<uint32_t> frames[2] = {std::vector<uint32_t>(640 * 480), std::vector<uint32_t>(640 * 480)};
    for (size_t i = 0; i < frames[0].size(); ++i) {
        frames[0][i] = static_cast<uint32_t>(i * 2654435761u);
        frames[1][i] = ~frames[0][i];
    }
    int64_t n = 0;
    for (auto _ : state) {
        std::memcpy(image->data + static_cast<size_t>(first) * image->bytes_per_line,
                    frames[n++ & 1].data() + static_cast<size_t>(first) * 640, static_cast<size_t>(rows) * 640 * 4);
        XShmPutImage(display, window, gc, image, 0, first, 0, first, 640, static_cast<unsigned>(rows), False);
        XSync(display, False);
    }
    XShmDetach(display, &segment);
    XSync(display, False);
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
BENCHMARK(putImageReference)->Args({0, 480})->Args({400, 420})->Unit(benchmark::kMicrosecond);
#endif

void copyFrameReference(benchmark::State& state) {
    std::vector<uint8_t> picture = testPicture();
    std::vector<uint8_t> target(picture.size());
    for (auto _ : state) {
        std::memcpy(target.data(), picture.data(), picture.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(copyFrameReference)->Unit(benchmark::kMicrosecond);

// A battle line changes on every key: each iteration renders a line not seen before.
void renderNewLine(benchmark::State& state) {
    PlatformFont* font = platformFontCreate(GOTHIC, 20, 900);
    if (font == nullptr) {
        state.SkipWithError("no Japanese font");
        return;
    }
    // "たいぴんぐ" and a counter, so that no line repeats.
    char line[64];
    int64_t n = 0;
    for (auto _ : state) {
        int length = std::snprintf(line, sizeof line, "\x82\xBD\x82\xA2\x82\xD2\x82\xF1\x82\xAE tai%08lld",
                                   static_cast<long long>(n++));
        PlatformTextMask mask;
        platformTextRender(font, line, length, &mask);
        benchmark::DoNotOptimize(mask.coverage);
        platformTextMaskFree(&mask);
    }
    platformFontDestroy(font);
}
BENCHMARK(renderNewLine)->Unit(benchmark::kMicrosecond);

void renderRepeatedLine(benchmark::State& state) {
    PlatformFont* font = platformFontCreate(GOTHIC, 20, 900);
    if (font == nullptr) {
        state.SkipWithError("no Japanese font");
        return;
    }
    const char line[] = "\x82\xBD\x82\xA2\x82\xD2\x82\xF1\x82\xAE taipingu";
    for (auto _ : state) {
        PlatformTextMask mask;
        platformTextRender(font, line, static_cast<int32_t>(std::strlen(line)), &mask);
        benchmark::DoNotOptimize(mask.coverage);
        platformTextMaskFree(&mask);
    }
    platformFontDestroy(font);
}
BENCHMARK(renderRepeatedLine)->Unit(benchmark::kMicrosecond);

void measureLine(benchmark::State& state) {
    PlatformFont* font = platformFontCreate(GOTHIC, 20, 900);
    if (font == nullptr) {
        state.SkipWithError("no Japanese font");
        return;
    }
    char line[64];
    int64_t n = 0;
    for (auto _ : state) {
        int length = std::snprintf(line, sizeof line, "\x82\xBD\x82\xA2 %08lld", static_cast<long long>(n++));
        benchmark::DoNotOptimize(platformTextWidth(font, line, length));
    }
    platformFontDestroy(font);
}
BENCHMARK(measureLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
