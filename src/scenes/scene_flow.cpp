// A stand-in for the scene flow, until the real one takes its place: at the
// start it makes the 640 x 480 base screen with a test picture (a gradient,
// some Japanese text) and shows the last input code that reached a tick, as a
// number and as eight bit boxes a screenshot can read. It counts its ticks and
// reports the count on stderr once a second and at the quit, so the idle frame
// rate can be measured from outside.

#include "scenes/scene_flow.h"

#include "graphics/screen.h"
#include "platform/platform.h"
#include "shell/input.h"

#include <cstdio>

namespace {

constexpr int32_t SCREEN_WIDTH = 640;
constexpr int32_t SCREEN_HEIGHT = 480;
// The code display: eight boxes, highest bit first.
constexpr int32_t CODE_BOX_LEFT = 160;
constexpr int32_t CODE_BOX_TOP = 400;
constexpr int32_t CODE_BOX_SIZE = 30;
constexpr int32_t CODE_BOX_SPACING = 40;

int32_t state = 0;
Surface* baseScreen = nullptr;
int32_t lastCode = 0;
int64_t ticks = 0;
uint32_t startMilliseconds = 0;
uint32_t lastReport = 0;

void report() {
    std::fprintf(stderr, "stand-in scene: %lld ticks in %u ms\n", static_cast<long long>(ticks),
                 static_cast<unsigned>(platformMilliseconds() - startMilliseconds));
}

void drawCode() {
    surfaceFillRect(baseScreen, 0, 360, SCREEN_WIDTH, 100, 24, 20, 32);
    for (int32_t bit = 0; bit < 8; ++bit) {
        const bool on = ((lastCode >> (7 - bit)) & 1) != 0;
        const int32_t v = on ? 255 : 64;
        surfaceFillRect(baseScreen, CODE_BOX_LEFT + bit * CODE_BOX_SPACING, CODE_BOX_TOP, CODE_BOX_SIZE,
                        CODE_BOX_SIZE, v, v, v);
    }
    char text[64];
    // 入力コード: (the input code)
    std::snprintf(text, sizeof text, "\x93\xFC\x97\xCD\x83R\x81[\x83h: %d", static_cast<int>(lastCode));
    surfaceSetTextColor(baseScreen, 255, 243, 200);
    surfaceDrawText(baseScreen, text, 160, 370, -1);
}

void drawPicture() {
    for (int32_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int32_t x = 0; x < SCREEN_WIDTH; ++x) {
            surfacePutPixel(baseScreen, x, y, x * 255 / (SCREEN_WIDTH - 1), y * 255 / (SCREEN_HEIGHT - 1), 128);
        }
    }
    surfaceSetFont(baseScreen, 20);
    surfaceSetTextColor(baseScreen, 255, 255, 255);
    // Tavine～ 日本語タイピング対戦ゲーム
    surfaceDrawText(baseScreen,
                    "Tavine\x81` \x93\xFA\x96{\x8C\xEA\x83^\x83" "C\x83s\x83\x93\x83O\x91\xCE\x90\xED\x83Q\x81[\x83\x80",
                    40, 40, -1);
    surfaceSetTextColor(baseScreen, 43, 34, 51);
    // 試験画面です。キーを押してください。 (a test screen; press a key)
    surfaceDrawText(baseScreen,
                    "\x8E\x8E\x8C\xB1\x89\xE6\x96\xCA\x82\xC5\x82\xB7\x81" "B\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82"
                    "\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
                    40, 80, -1);
    drawCode();
}

void start() {
    baseScreen = surfaceCreate(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (baseScreen != nullptr) {
        drawPicture();
    }
    startMilliseconds = platformMilliseconds();
    lastReport = startMilliseconds;
    ticks = 0;
    lastCode = 0;
    state = SCENE_LOGO;
}

void quit() {
    if (state != 0 && state != SCENE_FINISHED) {
        report();
    }
    surfaceReleaseFont(baseScreen);
    surfaceDestroy(baseScreen);
    baseScreen = nullptr;
    state = SCENE_FINISHED;
}

} // namespace

void sceneTick(int32_t request) {
    const int32_t code = takeInputCode();
    if (request == SCENE_QUIT) {
        quit();
        return;
    }
    if (request == SCENE_START) {
        start();
        return;
    }
    if (state != SCENE_LOGO) {
        return;
    }
    ++ticks;
    if (platformMilliseconds() - lastReport >= 1000) {
        lastReport += 1000;
        report();
    }
    if (code != INPUT_NONE && baseScreen != nullptr) {
        lastCode = code;
        drawCode();
        screenPresent();
    }
}

int32_t sceneState() {
    return state;
}

Surface* currentScreen() {
    return baseScreen;
}
