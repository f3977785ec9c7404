// The window procedure and the frame loop: the start and quit ticks, one tick
// after every event and on every idle pass, painting, the wipe's timer, and
// Alt+Enter.

#include "shell_fixture.h"

#include "support/temp_dir.h"

#include <cstring>

namespace {

using WindowTest = ShellFixture;

TEST_F(WindowTest, CreationSetsTheMarksThenRunsTheStartTick) {
    bool markedAtStart = false;
    duringTick = [&] { markedAtStart = platformMenuItemChecked(IDM_SOUND) == 1; };
    ASSERT_EQ(shellCreateWindow(), 1);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].request, SCENE_START);
    EXPECT_TRUE(markedAtStart);
    EXPECT_EQ(barMarks(), (std::vector<int>{1, 1, 0, 1, 0, 0}));
    EXPECT_TRUE(headlessWindowExists());
    EXPECT_EQ(headlessWindowTitle(), "Tavine\x81`");
    EXPECT_EQ(platformMenuBarAttached(), 1);
}

TEST_F(WindowTest, OneTickAfterEveryEventAndOneOnEveryIdlePass) {
    ASSERT_EQ(shellCreateWindow(), 1);
    headlessPushKey(PLATFORM_KEY_RETURN);
    headlessPushCharacter('\r');
    headlessPushCharacter('A');
    headlessPushKey(PLATFORM_KEY_SPACE);
    headlessPushCharacter(' ');
    headlessPushKey(PLATFORM_KEY_LETTER_A + 1);
    headlessPushCharacter('b');
    // Seven event ticks, then ten idle ones before the close.
    int keepTicks = 0;
    duringTick = [&] {
        if (ticks.back().request == SCENE_KEEP && ++keepTicks == 17) {
            push(PLATFORM_EVENT_CLOSE);
        }
    };
    EXPECT_EQ(shellRunFrameLoop(), 0);
    std::vector<TickRecord> want = {
        {SCENE_START, 0, 0, false},
        {0, INPUT_ENTER, 0, false}, // Enter's key-down
        {0, 0, 0, false},           // its carriage return gives nothing
        {0, 'a', 0, false},         // a capital folds to lower case
        {0, INPUT_SPACE, 0, false}, // Space's key-down
        {0, 0, 0, false},           // the space character gives nothing
        {0, 0, 0, false},           // a letter's key-down gives nothing
        {0, 'b', 0, false},         // its character does
    };
    // The queue is empty now: ticks about once a millisecond, sleeping between.
    for (uint32_t t = 0; t < 10; ++t) {
        want.push_back({0, 0, t, false});
    }
    want.push_back({SCENE_QUIT, 0, 10, false}); // the close destroys the window
    want.push_back({0, 0, 10, false});          // and its event gets its tick too
    EXPECT_EQ(ticks, want);
    EXPECT_FALSE(headlessWindowExists());
}

TEST_F(WindowTest, PaintCopiesTheCurrentScreenWhole) {
    ASSERT_EQ(shellCreateWindow(), 1);
    platformShowWindow(); // nothing on screen yet: nothing presented
    EXPECT_EQ(headlessPresentCount(), 0);
    screen = surfaceCreate(640, 480);
    for (int32_t y = 0; y < 480; y += 3) {
        for (int32_t x = 0; x < 640; x += 5) {
            surfacePutPixel(screen, x, y, x, y, 77);
        }
    }
    platformRepaintNow();
    ASSERT_EQ(headlessPresentCount(), 1);
    const HeadlessFrame& frame = headlessLastFrame();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            ASSERT_EQ(frame.red(x, y), surfaceGetChannel(screen, x, y, 'r'));
            ASSERT_EQ(frame.green(x, y), surfaceGetChannel(screen, x, y, 'g'));
            ASSERT_EQ(frame.blue(x, y), surfaceGetChannel(screen, x, y, 'b'));
        }
    }
}

TEST_F(WindowTest, TimerEventsOfAnyIdStepTheWipeAndAskForAPaint) {
    ASSERT_EQ(shellCreateWindow(), 1);
    Surface* source = surfaceCreate(640, 480);
    surfaceFillRect(source, 0, 0, 640, 480, 200, 0, 0);
    screen = surfaceCreate(640, 480);
    wipeStart(source, screen);
    PlatformEvent timer = event(PLATFORM_EVENT_TIMER);
    timer.timerId = 7;
    const int64_t requests = headlessPaintRequests();
    EXPECT_EQ(shellWindowProc(timer), 1);
    EXPECT_EQ(surfaceGetChannel(screen, 0, 11, 'r'), 200);
    EXPECT_EQ(surfaceGetChannel(screen, 0, 12, 'r'), 0);
    EXPECT_EQ(headlessPaintRequests(), requests + 1);
    EXPECT_EQ(platformEventWaiting(), 1); // the paint it asked for
    wipeReset();
    surfaceDestroy(source);
}

TEST_F(WindowTest, AWipeRunsToItsEndThroughTheLoop) {
    ASSERT_EQ(shellCreateWindow(), 1);
    Surface* source = surfaceCreate(640, 480);
    for (int32_t y = 0; y < 480; ++y) {
        surfaceFillRect(source, 0, y, 640, 1, y, 255 - y % 256, 9);
    }
    screen = surfaceCreate(640, 480);
    wipeStart(source, screen);
    duringTick = [&] {
        if (wipeActive() == 0 && headlessPendingEvents() == 0 && headlessWindowExists()) {
            push(PLATFORM_EVENT_CLOSE);
        }
    };
    EXPECT_EQ(shellRunFrameLoop(), 0);
    EXPECT_EQ(std::memcmp(source->pixels, screen->pixels, 640 * 480 * 3), 0);
    EXPECT_FALSE(headlessTimerRunning(WIPE_TIMER_ID));
    // 22 ticks of 50 ms, measured by the idle passes' sleeps.
    EXPECT_GE(platformMilliseconds(), 22u * 50u);
    EXPECT_LT(platformMilliseconds(), 23u * 50u);
    surfaceDestroy(source);
}

TEST_F(WindowTest, AltEnterTogglesFullScreenAndLatchesNothing) {
    ASSERT_EQ(shellCreateWindow(), 1);
    EXPECT_EQ(shellWindowProc(event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_ALT)), 0);
    EXPECT_EQ(shellAltHeld(), 1);
    EXPECT_EQ(shellWindowProc(event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_RETURN)), 1);
    EXPECT_EQ(fullScreenOn(), 1);
    EXPECT_TRUE(headlessFullScreen());
    EXPECT_EQ(platformMenuBarAttached(), 0);
    EXPECT_EQ(takeInputCode(), INPUT_NONE);
    // Other keys with Alt go to the platform's menu handling.
    EXPECT_EQ(shellWindowProc(event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_LETTER_A + 12)), 0);
    EXPECT_EQ(shellWindowProc(event(PLATFORM_EVENT_SYSTEM_KEY_UP, PLATFORM_KEY_ALT)), 0);
    EXPECT_EQ(shellAltHeld(), 0);
    // Enter after Alt was released is an ordinary Enter.
    shellWindowProc(event(PLATFORM_EVENT_KEY_DOWN, PLATFORM_KEY_RETURN));
    EXPECT_EQ(takeInputCode(), INPUT_ENTER);
    EXPECT_EQ(fullScreenOn(), 1);
    // A second Alt+Enter is back to the window with its bar.
    shellWindowProc(event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_ALT));
    shellWindowProc(event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_RETURN));
    EXPECT_EQ(fullScreenOn(), 0);
    EXPECT_FALSE(headlessFullScreen());
    EXPECT_EQ(platformMenuBarAttached(), 1);
    EXPECT_EQ(barMarks(), (std::vector<int>{1, 1, 0, 1, 0, 0}));
    EXPECT_EQ(takeInputCode(), INPUT_NONE);
    EXPECT_EQ(headlessFullScreenRequests(), 1);
}

TEST_F(WindowTest, QuittingFromFullScreenRestoresTheDisplayAfterTheQuitTick) {
    ASSERT_EQ(shellCreateWindow(), 1);
    ASSERT_EQ(menuCommand(IDM_FULLSCREEN), 1);
    ASSERT_TRUE(headlessFullScreen());
    push(PLATFORM_EVENT_CLOSE);
    EXPECT_EQ(shellRunFrameLoop(), 0);
    ASSERT_GE(ticks.size(), 2u);
    const TickRecord& quit = ticks[ticks.size() - 2];
    EXPECT_EQ(quit.request, SCENE_QUIT);
    EXPECT_TRUE(quit.fullScreen);
    EXPECT_FALSE(headlessFullScreen());
    EXPECT_EQ(fullScreenOn(), 0);
    EXPECT_FALSE(headlessWindowExists());
}

TEST_F(WindowTest, TheExitCommandTakesTheQuitPath) {
    ASSERT_EQ(shellCreateWindow(), 1);
    headlessPushCommand(IDM_EXIT);
    headlessPushKey(PLATFORM_KEY_RETURN); // never reaches a tick: the window is gone
    EXPECT_EQ(shellRunFrameLoop(), 0);
    int quits = 0;
    for (const TickRecord& t : ticks) {
        quits += t.request == SCENE_QUIT;
    }
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(headlessWindowExists());
}

TEST_F(WindowTest, RightButtonOpensThePopupWhereClicked) {
    ASSERT_EQ(shellCreateWindow(), 1);
    PlatformEvent click = event(PLATFORM_EVENT_RIGHT_BUTTON);
    click.x = 123;
    click.y = 456;
    EXPECT_EQ(shellWindowProc(click), 1);
    ASSERT_EQ(headlessPopups().size(), 1u);
    EXPECT_EQ(headlessPopups()[0].x, 123);
    EXPECT_EQ(headlessPopups()[0].y, 456);
}

TEST_F(WindowTest, OtherEventsGoToTheDefaultProcessing) {
    PlatformEvent command = event(PLATFORM_EVENT_COMMAND);
    for (int32_t value : {0, 100, 110, 200, -1}) {
        command.command = value;
        EXPECT_EQ(shellWindowProc(command), 0) << value;
    }
    EXPECT_EQ(shellWindowProc(event(PLATFORM_EVENT_CLOSE)), 0);
    EXPECT_EQ(shellWindowProc(event(PLATFORM_EVENT_NONE)), 0);
    EXPECT_EQ(shellWindowProc(event(PLATFORM_EVENT_KEY_DOWN, PLATFORM_KEY_F10)), 0);
}

} // namespace

namespace {

// The whole program's path with the game's own scene flow, in a folder
// without data files: the start tick makes the base screen, painting shows
// it, and the close runs the quit tick, after which the flow has finished.
TEST_F(WindowTest, TheGameStartsPaintsAndQuitsWithItsOwnSceneFlow) {
    shellSetHooks(nullptr);
    TempDir dir;
    ASSERT_EQ(shellCreateWindow(), 1);
    EXPECT_NE(currentScreen(), nullptr);
    platformShowWindow();
    EXPECT_GE(headlessPresentCount(), 1);
    EXPECT_EQ(headlessLastFrame().width, 640);
    EXPECT_EQ(headlessLastFrame().height, 480);
    headlessPushKey(PLATFORM_KEY_RETURN);
    push(PLATFORM_EVENT_CLOSE);
    EXPECT_EQ(shellRunFrameLoop(), 0);
    EXPECT_EQ(sceneState(), SCENE_FINISHED);
    EXPECT_FALSE(headlessWindowExists());
}

} // namespace
