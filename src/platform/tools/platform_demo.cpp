// A manual check of the SDL backend: the game's window layout with its menus,
// a test picture with Japanese text, every event printed on stdout, and an
// idle-loop measurement. Keys: t runs a 50 ms timer for two seconds (like a
// wipe), m shows a message box, w a warning box; commands of the menus work
// as in the game (107 full screen, 101 credit box, 108 quit, 102..106 marks).
//   tavine_platform_demo [--idle SECONDS] [--quit-after MILLISECONDS]
#include "platform/platform.h"

#include <iconv.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs a small stand-alone program around one window procedure. main builds the menus and font,
// creates and shows the window, then loops: it dispatches a waiting event or sleeps for a
// millisecond. Events reach proc, which prints them, repaints the test picture and carries out
// menu commands, sometimes by calling itself with a new event. Timer ticks advance `frame` and ask
// for a repaint, which moves a white band. Closing leads through DESTROY to a posted quit, which
// ends the loop with its exit code; the idle and quit-after limits end it directly.
std::string toCp932(const char* utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(std::strlen(utf8) * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8);
    size_t inLeft = std::strlen(utf8);
    char* o = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Menu texts live for the whole run.
std::vector<std::string> texts;
// The pointer returned is into the stored string, and a short string keeps its characters inside
// the object itself. Room is reserved ahead so that, within those 64 entries, adding a text does
// not move the earlier ones.
const char* text(const char* utf8) {
    texts.reserve(64);
    texts.push_back(toCp932(utf8));
    return texts.back().c_str();
}

// At namespace scope because the items point at one another and the backend keeps the pointer to
// `bar` that it is given.
PlatformMenuItem mainItems[3];
PlatformMenuItem actionItems[2];
PlatformMenuItem difficultyItems[3];
PlatformMenuItem barItems[3];
PlatformMenuItem popupItem;
PlatformMenu bar;

// Must run before the window is created with `bar`. Entries that open a submenu carry command 0
// and a child array with its length; the others carry a command and no children.
void buildMenus() {
    mainItems[0] = {text("フルスクリーン(&F)"), 107, nullptr, 0};
    mainItems[1] = {text("クレジット(&C)"), 101, nullptr, 0};
    mainItems[2] = {text("ゲームの終了"), 108, nullptr, 0};
    actionItems[0] = {text("まばたきON/OFF(&W)"), 102, nullptr, 0};
    actionItems[1] = {text("効果音ON/OFF(&S)"), 103, nullptr, 0};
    difficultyItems[0] = {text("難しい(&H)"), 104, nullptr, 0};
    difficultyItems[1] = {text("普通(&N)"), 105, nullptr, 0};
    difficultyItems[2] = {text("簡単(&E)"), 106, nullptr, 0};
    barItems[0] = {text("メインメニュー(&M)"), 0, mainItems, 3};
    barItems[1] = {text("アクション(&A)"), 0, actionItems, 2};
    barItems[2] = {text("難易度(&D)"), 0, difficultyItems, 3};
    // The right-click menu shares the bar's items, so both offer the same three submenus.
    popupItem = {text("ダミー"), 0, barItems, 3};
    bar = {barItems, 3};
}

// Bottom-up rows of blue, green, red bytes: screen row y lies at row 479 - y, so the top line of
// the screen is last in memory.
std::vector<uint8_t> picture(640 * 480 * 3);
PlatformFont* font = nullptr;
int frame = 0;
bool fullScreen = false;
uint32_t timerStarted = 0;
bool quiet = false;

// Pixels with coverage of 128 or more are set outright, without blending, and those outside the
// picture are skipped. The mask is freed only after a successful render.
void putText(const char* utf8, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    std::string s = toCp932(utf8);
    PlatformTextMask mask;
    if (platformTextRender(font, s.data(), static_cast<int32_t>(s.size()), &mask) != 1) {
        return;
    }
    for (int my = 0; my < mask.height; ++my) {
        for (int mx = 0; mx < mask.width; ++mx) {
            int px = x + mx;
            int py = y + my;
            int c = mask.coverage[my * mask.pitch + mx];
            if (px < 0 || py < 0 || px >= 640 || py >= 480 || c < 128) {
                continue;
            }
            // For example, (20, 20) is pixel 20 of row 459, byte (459 * 640 + 20) * 3 = 881340.
            uint8_t* p = &picture[((479 - py) * 640 + px) * 3];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    platformTextMaskFree(&mask);
}

// Fills every pixel first, which wipes out the previous band and text.
void drawPicture() {
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = &picture[((479 - y) * 640 + x) * 3];
            p[0] = static_cast<uint8_t>(255 * y / 479);          // blue grows downwards
            // Squares of 40 pixels with green at 40 or 80: (50, 10) gives 1 + 0, odd, so 80.
            p[1] = static_cast<uint8_t>(((x / 40 + y / 40) % 2) * 40 + 40);
            p[2] = static_cast<uint8_t>(255 * x / 639);          // red grows rightwards
        }
    }
    // Moves 12 rows a frame and starts over after 40 frames: frame 41 gives 492 % 480 = 12.
    int band = (frame * 12) % 480;
    for (int y = band; y < band + 12 && y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = &picture[((479 - y) * 640 + x) * 3];
            p[0] = p[1] = p[2] = 255;
        }
    }
    putText("タイピングバトル Tavine 123", 20, 20, 255, 255, 255);
    putText("ぶんしょうをにゅうりょくしてください", 20, 50, 255, 255, 0);
}

// Outlives the right-button handler that fills it; at most six commands, 102 to 107, are ever
// entered.
int checkedList[8];

int proc(const PlatformEvent& e) {
    switch (e.type) {
    case PLATFORM_EVENT_CREATE:
        // The starting marks: both switches on, and 105 as the one chosen out of 104 to 106.
        platformCheckMenuItem(102, 1);
        platformCheckMenuItem(103, 1);
        platformCheckMenuItem(105, 1);
        if (!quiet) std::printf("CREATE\n");
        return 1;
    case PLATFORM_EVENT_PAINT:
        drawPicture();
        platformPresent(picture.data(), 640, 480, 640 * 3);
        if (!quiet) std::printf("PAINT\n");
        return 0;
    case PLATFORM_EVENT_KEY_DOWN:
        std::printf("KEY_DOWN %d\n", e.key);
        // Letter keys are numbered on from A, so T is 19 places after it.
        if (e.key == PLATFORM_KEY_LETTER_A + ('t' - 'a')) {
            platformSetTimer(1, 50);
            timerStarted = platformMilliseconds();
        } else if (e.key == PLATFORM_KEY_LETTER_A + ('m' - 'a')) {
            platformMessageBox(text("Tavine\n\nタイピングバトルゲーム\nThanks for playing"), "credit", PLATFORM_MESSAGE_OWNED);
        } else if (e.key == PLATFORM_KEY_LETTER_A + ('w' - 'a')) {
            platformMessageBox(text("この機種では640 x 480 ハイカラー以上の解像度に変更できません。"), "Error",
                               PLATFORM_MESSAGE_WARNING);
        }
        return 0;
    case PLATFORM_EVENT_CHARACTER:
        std::printf("CHARACTER %d\n", e.character);
        return 0;
    case PLATFORM_EVENT_SYSTEM_KEY_DOWN:
        std::printf("SYSTEM_KEY_DOWN %d\n", e.key);
        if (e.key == PLATFORM_KEY_RETURN) {
            PlatformEvent c;
            c.type = PLATFORM_EVENT_COMMAND;
            c.command = 107;
            // Called directly, so the switch to full screen happens within this key event and is
            // printed as a COMMAND too.
            proc(c);
        }
        return 0;
    case PLATFORM_EVENT_SYSTEM_KEY_UP:
        std::printf("SYSTEM_KEY_UP %d\n", e.key);
        return 0;
    case PLATFORM_EVENT_COMMAND:
        std::printf("COMMAND %d\n", e.command);
        if (e.command == 107) {
            if (fullScreen) {
                // The bar comes off before full screen is tried and goes back if that fails; on
                // the way out it returns only after full screen has been left. `fullScreen`
                // changes only with the real state.
                platformLeaveFullScreen();
                platformAttachMenuBar();
                fullScreen = false;
            } else {
                platformDetachMenuBar();
                if (platformEnterFullScreen() == 1) {
                    fullScreen = true;
                } else {
                    platformAttachMenuBar();
                }
            }
            platformInvalidate();
        } else if (e.command == 101) {
            platformMessageBox(text("Tavine\n\nタイピングバトルゲーム"), "credit", PLATFORM_MESSAGE_OWNED);
        } else if (e.command == 108) {
            PlatformEvent close;
            close.type = PLATFORM_EVENT_CLOSE;
            // The 0 that CLOSE returns is taken here as consent; the window is then destroyed, and
            // DESTROY posts the quit.
            if (proc(close) == 0) {
                platformDestroyWindow();
            }
        } else if (e.command == 102 || e.command == 103) {
            platformCheckMenuItem(e.command, !platformMenuItemChecked(e.command));
        } else if (e.command >= 104 && e.command <= 106) {
            // Exactly one of the three stays marked: choosing 104 sets it and clears 105 and 106.
            for (int c = 104; c <= 106; ++c) {
                platformCheckMenuItem(c, c == e.command);
            }
        }
        return 1;
    case PLATFORM_EVENT_TIMER:
        ++frame;
        if (!quiet) std::printf("TIMER %d\n", e.timerId);
        // Checked only on a tick, so the timer stops at the first one later than 2000 ms, after
        // roughly one sweep of the band.
        if (platformMilliseconds() - timerStarted > 2000) {
            platformKillTimer(1);
        }
        platformInvalidate();
        return 1;
    case PLATFORM_EVENT_RIGHT_BUTTON: {
        std::printf("RIGHT_BUTTON %d %d\n", e.x, e.y);
        int n = 0;
        for (int c = 102; c <= 107; ++c) {
            // Full screen has no stored mark; its entry comes from `fullScreen`, the others from
            // the menu's checks.
            if ((c == 107 && fullScreen) || (c != 107 && platformMenuItemChecked(c))) {
                checkedList[n++] = c;
            }
        }
        platformTrackPopupMenu(&popupItem, checkedList, n, e.x, e.y);
        return 1;
    }
    case PLATFORM_EVENT_CLOSE:
        std::printf("CLOSE\n");
        return 0;
    case PLATFORM_EVENT_DESTROY:
        std::printf("DESTROY\n");
        // A posted quit outlasts the clearing of the queue in platformDestroyWindow, so the main
        // loop still receives it.
        platformPostQuit(0);
        return 1;
    default:
        return 0;
    }
}

// User and system time of the whole process since it started; only the difference between two
// calls is of use.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // Line buffering lets events show up as they happen even when the output goes to a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    double idleSeconds = 0;
    long quitAfter = -1;
    // An option needs a value after it: as the last argument it is ignored. The inner ++i steps
    // over the value.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--idle") == 0) {
            idleSeconds = std::atof(argv[++i]);
            // Drops the CREATE, PAINT and TIMER lines, whose printing would add to the processor
            // time being measured.
            quiet = true;
        } else if (std::strcmp(argv[i], "--quit-after") == 0) {
            quitAfter = std::atol(argv[++i]);
        }
    }
    if (platformInit() != 1) {
        std::fprintf(stderr, "tavine_platform_demo: %s\n", platformLastError());
        return 1;
    }
    buildMenus();
    // Needed before the window is shown, as showing it delivers a paint that draws text.
    font = platformFontCreate(text("ＭＳ ゴシック"), 20, 900);
    std::vector<uint8_t> icon(32 * 32 * 4);
    for (int i = 0; i < 32 * 32; ++i) {
        icon[i * 4 + 0] = 200;
        // Green rises by 8 a column, from 0 to 248.
        icon[i * 4 + 1] = static_cast<uint8_t>(i % 32 * 8);
        icon[i * 4 + 2] = 40;
        icon[i * 4 + 3] = 255;
    }
    PlatformWindowDesc desc{text("Tavine～"), icon.data(), &bar, proc};
    if (platformCreateWindow(desc) != 1) {
        std::fprintf(stderr, "tavine_platform_demo: %s\n", platformLastError());
        return 1;
    }
    platformShowWindow();
    uint32_t start = platformMilliseconds();
    double cpuStart = cpuSeconds();
    long passes = 0;
    int32_t code = 0;
    for (;;) {
        ++passes;
        if (idleSeconds > 0 && platformMilliseconds() - start >= idleSeconds * 1000) {
            double cpu = cpuSeconds() - cpuStart;
            double wall = (platformMilliseconds() - start) / 1000.0;
            // Processor time is set against elapsed time: 0.05 s over 5 s prints as 1.00 %. Passes
            // that dispatched an event count as well.
            std::printf("idle: %.1f s, %ld passes (%.0f a second), cpu %.3f s (%.2f %% of one core)\n", wall, passes,
                        passes / wall, cpu, 100.0 * cpu / wall);
            break;
        }
        if (quitAfter >= 0 && platformMilliseconds() - start >= static_cast<uint32_t>(quitAfter)) {
            break;
        }
        if (platformEventWaiting()) {
            // A result of -1 ends the loop, and `code` then becomes the program's exit status;
            // when a time limit ends it, `code` is whatever it last held, 0 at the start.
            int result = platformDispatchEvent(&code);
            if (result == -1) {
                break;
            }
        } else {
            // Gives the processor back between looks at the queue; without it an idle loop would
            // spin.
            platformSleep(1);
        }
    }
    // Released while the backend is still running.
    platformFontDestroy(font);
    platformShutdown();
    std::printf("exit %d\n", code);
    return code;
}
