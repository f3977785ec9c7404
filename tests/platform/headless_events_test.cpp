// The headless window: event order, timers against the virtual clock, paint
// coalescing, window lifetime, quit, modal boxes, pop-ups and full screen.
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives an in-memory window backend by script and checks what reaches its window procedure, in
// which order and with which data. A test creates a window, queues events or moves the virtual
// clock, then dispatches until nothing waits. The procedure copies what it gets into a shared
// list, which the test compares with the expected sequence. Creating a window already delivers an
// event, so tests interested in later ones clear the list first. The backend's state is global, so
// the fixture resets it around every test.
std::vector<PlatformEvent> received;
// The procedure's answer: 1 means the event was handled, 0 leaves it to the backend's default,
// which for a close request destroys the window. SetUp restores 1, so a test may change it freely.
int procAnswer = 1;

int recordingProc(const PlatformEvent& event) {
    received.push_back(event);
    return procAnswer;
}

// Reduces the list to its types, so that one comparison checks order and count together; fields
// such as key or timerId need their own checks.
std::vector<PlatformEventType> receivedTypes() {
    std::vector<PlatformEventType> types;
    for (const PlatformEvent& event : received) {
        types.push_back(event.type);
    }
    return types;
}

class HeadlessEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // A window left over from an earlier test would make the next platformCreateWindow return
        // 0, because a second window is refused.
        headlessReset();
        received.clear();
        procAnswer = 1;
    }
    void TearDown() override { headlessReset(); }

    // A failed ASSERT leaves this helper only, not the test that called it. On success the list
    // already holds the create event.
    void createWindow(const PlatformMenu* menu = nullptr) {
        PlatformWindowDesc desc{"Tavine\x81\x60", nullptr, menu, recordingProc};
        ASSERT_EQ(platformCreateWindow(desc), 1);
    }

    // Dispatches until nothing waits; returns how many were delivered.
    int drain() {
        // Dispatch answers 1 for an event taken, 0 for none and -1 for quit. A quit therefore ends
        // the loop without being counted, and its code is dropped.
        int count = 0;
        int32_t code = 0;
        while (platformEventWaiting() == 1 && platformDispatchEvent(&code) == 1) {
            ++count;
        }
        return count;
    }
};

TEST_F(HeadlessEvents, CreateIsDeliveredInsideCreateAndPaintInsideShow) {
    createWindow();
    ASSERT_EQ(receivedTypes(), std::vector<PlatformEventType>{PLATFORM_EVENT_CREATE});
    EXPECT_TRUE(headlessWindowExists());
    EXPECT_EQ(headlessWindowTitle(), "Tavine\x81\x60");
    platformShowWindow();
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces; the one-element list above has no comma and needs none.
    EXPECT_EQ(receivedTypes(), (std::vector<PlatformEventType>{PLATFORM_EVENT_CREATE, PLATFORM_EVENT_PAINT}));
    EXPECT_EQ(platformEventWaiting(), 0);
}

TEST_F(HeadlessEvents, OnlyOneWindowAndAProcedureIsNeeded) {
    PlatformWindowDesc noProc{"t", nullptr, nullptr, nullptr};
    // The refusal must leave nothing behind, since the creation right after it has to succeed.
    EXPECT_EQ(platformCreateWindow(noProc), 0);
    createWindow();
    PlatformWindowDesc second{"t", nullptr, nullptr, recordingProc};
    EXPECT_EQ(platformCreateWindow(second), 0);
}

TEST_F(HeadlessEvents, ScriptedEventsComeInOrderBeforePaintAndTimers) {
    createWindow();
    received.clear();
    platformSetTimer(1, 50);
    // The timer is due and the paint requested before anything is scripted, so the order checked
    // below comes from priority and not from age.
    headlessAdvanceClock(50);
    platformInvalidate();
    headlessPushKey(PLATFORM_KEY_RETURN);
    headlessPushCharacter('a');
    headlessPushCommand(105);
    // Counts scripted events only: the paint and the due timer are waiting too, which is why five
    // are delivered below.
    EXPECT_EQ(headlessPendingEvents(), 3u);
    EXPECT_EQ(drain(), 5);
    ASSERT_EQ(receivedTypes(), (std::vector<PlatformEventType>{PLATFORM_EVENT_KEY_DOWN, PLATFORM_EVENT_CHARACTER,
                                                               PLATFORM_EVENT_COMMAND, PLATFORM_EVENT_PAINT,
                                                               PLATFORM_EVENT_TIMER}));
    EXPECT_EQ(received[0].key, PLATFORM_KEY_RETURN);
    EXPECT_EQ(received[1].character, 'a');
    EXPECT_EQ(received[2].command, 105);
    EXPECT_EQ(received[4].timerId, 1);
}

TEST_F(HeadlessEvents, DispatchWithNothingWaitingReturnsZero) {
    createWindow();
    // A value the backend would not leave by chance: it shows that an empty dispatch does not
    // touch the code.
    int32_t code = 7;
    EXPECT_EQ(platformEventWaiting(), 0);
    EXPECT_EQ(platformDispatchEvent(&code), 0);
    EXPECT_EQ(code, 7);
}

TEST_F(HeadlessEvents, InvalidateRequestsCoalesceIntoOnePaint) {
    createWindow();
    received.clear();
    platformInvalidate();
    platformInvalidate();
    platformInvalidate();
    EXPECT_EQ(drain(), 1);
    EXPECT_EQ(receivedTypes(), std::vector<PlatformEventType>{PLATFORM_EVENT_PAINT});
    // This counts requests, not paints: three calls, one paint.
    EXPECT_EQ(headlessPaintRequests(), 3);
}

TEST_F(HeadlessEvents, RepaintNowPaintsBeforeReturningAndSatisfiesAPendingRequest) {
    createWindow();
    received.clear();
    platformInvalidate();
    platformRepaintNow();
    EXPECT_EQ(receivedTypes(), std::vector<PlatformEventType>{PLATFORM_EVENT_PAINT});
    EXPECT_EQ(platformEventWaiting(), 0);
    // The invalidate and the immediate repaint both count as requests, though a single paint
    // served them.
    EXPECT_EQ(headlessPaintRequests(), 2);
}

TEST_F(HeadlessEvents, TimerFiresByTheVirtualClock) {
    createWindow();
    received.clear();
    platformSetTimer(1, 50);
    EXPECT_TRUE(headlessTimerRunning(1));
    EXPECT_EQ(headlessTimerPeriod(1), 50u);
    headlessAdvanceClock(49);
    EXPECT_EQ(platformEventWaiting(), 0);
    // The clock reaches exactly 50 here; a timer is due at its period, not one millisecond later.
    headlessAdvanceClock(1);
    EXPECT_EQ(platformEventWaiting(), 1);
    EXPECT_EQ(drain(), 1);
    // The second period runs from 50: nothing at 99, the next event at 100.
    headlessAdvanceClock(49);
    EXPECT_EQ(drain(), 0);
    headlessAdvanceClock(1);
    EXPECT_EQ(drain(), 1);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(HeadlessEvents, OverdueTimerGivesOnePendingEventPerId) {
    createWindow();
    received.clear();
    platformSetTimer(1, 50);
    platformSetTimer(2, 10);
    // This spans 20 periods of timer 1 and 100 of timer 2, yet missed periods do not pile up.
    // Which of the two comes first is left open.
    headlessAdvanceClock(1000);
    EXPECT_EQ(drain(), 2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_NE(received[0].timerId, received[1].timerId);
    // The next one comes a whole period after the look that found it due.
    headlessAdvanceClock(9);
    EXPECT_EQ(drain(), 0);
    // Timer 2 was found due at 1000, so it is due again at 1010. Timer 1 has to wait until 1050,
    // so the one event must be timer 2's.
    headlessAdvanceClock(1);
    EXPECT_EQ(drain(), 1);
    EXPECT_EQ(received.back().timerId, 2);
}

TEST_F(HeadlessEvents, SleepDrivesTimersUnlessSwitchedOff) {
    createWindow();
    received.clear();
    platformSetTimer(1, 50);
    for (int i = 0; i < 50; ++i) {
        platformSleep(1);
    }
    EXPECT_EQ(platformMilliseconds(), 50u);
    EXPECT_EQ(drain(), 1);
    // With the switch off the clock stays at 50. Had the sleep counted, it would stand at 150,
    // past the timer's next due time of 100.
    headlessSleepAdvancesClock(false);
    platformSleep(100);
    EXPECT_EQ(platformMilliseconds(), 50u);
    EXPECT_EQ(drain(), 0);
}

TEST_F(HeadlessEvents, TimerComesDueAcrossTheClockWrap) {
    createWindow();
    received.clear();
    // Sixteen milliseconds before the 32-bit clock wraps, so the due time is 0xFFFFFFF0 + 50 =
    // 0x22. A plain "now >= due" would fire at once, since the starting value is the larger
    // number.
    headlessSetClock(0xFFFFFFF0u);
    platformSetTimer(1, 50);
    headlessAdvanceClock(40);
    EXPECT_EQ(platformMilliseconds(), 0x18u);
    EXPECT_EQ(drain(), 0);
    // From 0x18 (24) to 0x22 (34), the full 50 milliseconds after the start.
    headlessAdvanceClock(10);
    EXPECT_EQ(drain(), 1);
}

TEST_F(HeadlessEvents, KillAndRestartDropThePendingTimer) {
    createWindow();
    received.clear();
    platformSetTimer(1, 50);
    headlessAdvanceClock(60);
    EXPECT_EQ(platformEventWaiting(), 1);
    // The timer has already been seen as due, so killing it must also withdraw the waiting event.
    platformKillTimer(1);
    EXPECT_FALSE(headlessTimerRunning(1));
    EXPECT_EQ(drain(), 0);
    platformSetTimer(1, 50);
    headlessAdvanceClock(60);
    EXPECT_EQ(platformEventWaiting(), 1);
    // Restarted at 120 with a new period: the waiting event is dropped and the next is due at 220,
    // counted from the restart.
    platformSetTimer(1, 100);
    EXPECT_EQ(headlessTimerPeriod(1), 100u);
    EXPECT_EQ(drain(), 0);
    headlessAdvanceClock(100);
    EXPECT_EQ(drain(), 1);
}

TEST_F(HeadlessEvents, CloseLeftToDefaultDestroysTheWindow) {
    createWindow();
    platformSetTimer(1, 50);
    received.clear();
    procAnswer = 0;
    PlatformEvent close;
    close.type = PLATFORM_EVENT_CLOSE;
    headlessPushEvent(close);
    int32_t code = 0;
    EXPECT_EQ(platformDispatchEvent(&code), 1);
    // One dispatch delivers both: the unhandled close destroys the window before the call returns.
    EXPECT_EQ(receivedTypes(), (std::vector<PlatformEventType>{PLATFORM_EVENT_CLOSE, PLATFORM_EVENT_DESTROY}));
    EXPECT_FALSE(headlessWindowExists());
    EXPECT_FALSE(headlessTimerRunning(1));
}

TEST_F(HeadlessEvents, CloseHandledByTheGameKeepsTheWindow) {
    createWindow();
    PlatformEvent close;
    close.type = PLATFORM_EVENT_CLOSE;
    headlessPushEvent(close);
    drain();
    EXPECT_TRUE(headlessWindowExists());
}

// Posts the quit from inside the destroy event, while platformDestroyWindow is still running.
int quittingProc(const PlatformEvent& event) {
    received.push_back(event);
    if (event.type == PLATFORM_EVENT_DESTROY) {
        platformPostQuit(3);
    }
    return 0;
}

TEST_F(HeadlessEvents, QuitPostedWhileDestroyingEndsTheLoopWithItsCode) {
    PlatformWindowDesc desc{"t", nullptr, nullptr, quittingProc};
    ASSERT_EQ(platformCreateWindow(desc), 1);
    headlessPushKey(PLATFORM_KEY_ESCAPE);
    platformDestroyWindow();
    EXPECT_FALSE(headlessWindowExists());
    EXPECT_EQ(platformEventWaiting(), 1);
    int32_t code = 0;
    // The quit overtakes the key queued before it, and only now is the exit code written.
    EXPECT_EQ(platformDispatchEvent(&code), -1);
    EXPECT_EQ(code, 3);
    // The remaining event goes nowhere: the window is gone.
    received.clear();
    EXPECT_EQ(platformDispatchEvent(&code), 1);
    EXPECT_TRUE(received.empty());
    // The quit was reported once and does not come back.
    EXPECT_EQ(platformDispatchEvent(&code), 0);
}

TEST_F(HeadlessEvents, PresentKeepsTheFrameTopDownAsRgb) {
    createWindow();
    // A 3 x 2 picture, stride 12 (padded), rows bottom-up, bytes blue green red.
    std::vector<uint8_t> pixels(24, 0);
    // Bottom row (stored first): pixel x=0 is blue 10, green 20, red 30.
    pixels[0] = 10;
    pixels[1] = 20;
    pixels[2] = 30;
    // Top row (stored second): pixel x=2 is red 200.
    pixels[12 + 6 + 2] = 200;
    platformPresent(pixels.data(), 3, 2, 12);
    const HeadlessFrame& frame = headlessLastFrame();
    ASSERT_EQ(frame.width, 3);
    ASSERT_EQ(frame.height, 2);
    // The frame counts rows from the top, so the row stored first is read back at y = 1.
    EXPECT_EQ(frame.red(0, 1), 30);
    EXPECT_EQ(frame.green(0, 1), 20);
    EXPECT_EQ(frame.blue(0, 1), 10);
    EXPECT_EQ(frame.red(2, 0), 200);
    EXPECT_EQ(frame.red(0, 0), 0);
    EXPECT_EQ(headlessPresentCount(), 1);
    platformPresent(nullptr, 3, 2, 12);
    platformPresent(pixels.data(), 3, 2, 8); // stride shorter than a row: refused
    EXPECT_EQ(headlessPresentCount(), 1);
}

TEST_F(HeadlessEvents, MessageBoxDeliversOnlyPaintAndTimerWhileOpen) {
    createWindow();
    received.clear();
    PlatformEvent timer;
    timer.type = PLATFORM_EVENT_TIMER;
    timer.timerId = 1;
    PlatformEvent key;
    key.type = PLATFORM_EVENT_KEY_DOWN;
    key.key = PLATFORM_KEY_RETURN;
    PlatformEvent character;
    character.type = PLATFORM_EVENT_CHARACTER;
    character.character = 'x';
    PlatformEvent paint;
    paint.type = PLATFORM_EVENT_PAINT;
    headlessDuringNextMessageBox({timer, key, character, paint, timer});
    platformMessageBox("line one\nline two", "credit", PLATFORM_MESSAGE_OWNED);
    // The key and the character are held back from the procedure; the rest keep their scripted
    // order.
    EXPECT_EQ(receivedTypes(), (std::vector<PlatformEventType>{PLATFORM_EVENT_TIMER, PLATFORM_EVENT_PAINT,
                                                               PLATFORM_EVENT_TIMER}));
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    EXPECT_EQ(headlessMessageBoxes()[0].text, "line one\nline two");
    EXPECT_EQ(headlessMessageBoxes()[0].caption, "credit");
    EXPECT_EQ(headlessMessageBoxes()[0].flags, PLATFORM_MESSAGE_OWNED);
    // The scripted events were for that box only.
    received.clear();
    platformMessageBox("again", "Error", PLATFORM_MESSAGE_WARNING);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(headlessMessageBoxes().size(), 2u);
}

int invalidatingProc(const PlatformEvent& event) {
    received.push_back(event);
    if (event.type == PLATFORM_EVENT_TIMER) {
        platformInvalidate();
    }
    return 1;
}

TEST_F(HeadlessEvents, TimerInsideMessageBoxKeepsThePictureUpdating) {
    PlatformWindowDesc desc{"t", nullptr, nullptr, invalidatingProc};
    ASSERT_EQ(platformCreateWindow(desc), 1);
    received.clear();
    PlatformEvent timer;
    timer.type = PLATFORM_EVENT_TIMER;
    timer.timerId = 1;
    headlessDuringNextMessageBox({timer, timer});
    platformMessageBox("t", "c", 0);
    // Each paint requested by a timer event is delivered before the next scripted event; otherwise
    // both timers would come first.
    EXPECT_EQ(receivedTypes(), (std::vector<PlatformEventType>{PLATFORM_EVENT_TIMER, PLATFORM_EVENT_PAINT,
                                                               PLATFORM_EVENT_TIMER, PLATFORM_EVENT_PAINT}));
}

TEST_F(HeadlessEvents, PopupIsRecordedAndItsChoiceArrivesAsCommand) {
    static const PlatformMenuItem items[] = {{"a", 101, nullptr, 0}, {"b", 102, nullptr, 0}};
    // Static because the pop-up record keeps the menu's address, which is compared below.
    static const PlatformMenuItem popupMenu = {"dummy", 0, items, 2};
    createWindow();
    received.clear();
    const int32_t checked[] = {102, 105};
    // Neither this choice nor the mark 105 is an item of the menu: the backend passes on the ids
    // it is given without looking them up.
    headlessPopupChooses(104);
    platformTrackPopupMenu(&popupMenu, checked, 2, 30, 40);
    ASSERT_EQ(headlessPopups().size(), 1u);
    EXPECT_EQ(headlessPopups()[0].menu, &popupMenu);
    EXPECT_EQ(headlessPopups()[0].checked, (std::vector<int32_t>{102, 105}));
    EXPECT_EQ(headlessPopups()[0].x, 30);
    EXPECT_EQ(headlessPopups()[0].y, 40);
    EXPECT_TRUE(received.empty()); // the command comes after the pop-up closed
    EXPECT_EQ(drain(), 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].type, PLATFORM_EVENT_COMMAND);
    EXPECT_EQ(received[0].command, 104);
    // The choice was for that pop-up only.
    platformTrackPopupMenu(&popupMenu, nullptr, 0, 0, 0);
    EXPECT_EQ(headlessPopups().size(), 2u);
    EXPECT_TRUE(headlessPopups()[1].checked.empty());
    // With no choice scripted, the pop-up closes without queueing a command.
    EXPECT_EQ(headlessPendingEvents(), 0u);
}

TEST_F(HeadlessEvents, MenuBarMarksAndAttachment) {
    static const PlatformMenuItem items[] = {{"a", 102, nullptr, 0}, {"b", 103, nullptr, 0}};
    static const PlatformMenuItem bar[] = {{"&Menu", 0, items, 2}};
    static const PlatformMenu menu = {bar, 1};
    createWindow(&menu);
    EXPECT_EQ(platformMenuBarAttached(), 1);
    EXPECT_EQ(platformMenuItemChecked(102), 0);
    platformCheckMenuItem(102, 1);
    platformCheckMenuItem(103, 1);
    platformCheckMenuItem(103, 0);
    EXPECT_EQ(platformMenuItemChecked(102), 1);
    EXPECT_EQ(platformMenuItemChecked(103), 0);
    platformDetachMenuBar();
    EXPECT_EQ(platformMenuBarAttached(), 0);
    platformCheckMenuItem(103, 1); // marks change while the bar is away
    platformAttachMenuBar();
    EXPECT_EQ(platformMenuBarAttached(), 1);
    EXPECT_EQ(platformMenuItemChecked(103), 1);
}

TEST_F(HeadlessEvents, WindowWithoutBarHasNoneAttached) {
    createWindow();
    EXPECT_EQ(platformMenuBarAttached(), 0);
    // Attaching has no effect when the window was created without a menu.
    platformAttachMenuBar();
    EXPECT_EQ(platformMenuBarAttached(), 0);
}

TEST_F(HeadlessEvents, FullScreenEntersUnlessRefused) {
    createWindow();
    headlessRefuseFullScreen(true);
    EXPECT_EQ(platformEnterFullScreen(), 0);
    EXPECT_FALSE(headlessFullScreen());
    headlessRefuseFullScreen(false);
    EXPECT_EQ(platformEnterFullScreen(), 1);
    EXPECT_TRUE(headlessFullScreen());
    platformLeaveFullScreen();
    EXPECT_FALSE(headlessFullScreen());
    // The refused attempt counts as a request; leaving full screen does not.
    EXPECT_EQ(headlessFullScreenRequests(), 2);
}

TEST_F(HeadlessEvents, ResetForgetsEverything) {
    createWindow();
    platformSetTimer(1, 50);
    headlessPushKey(PLATFORM_KEY_UP);
    headlessSetClock(1234);
    headlessSetCalendarSeconds(99);
    platformMessageBox("t", "c", 0);
    headlessReset();
    EXPECT_FALSE(headlessWindowExists());
    EXPECT_FALSE(headlessTimerRunning(1));
    EXPECT_EQ(headlessPendingEvents(), 0u);
    EXPECT_EQ(platformMilliseconds(), 0u);
    EXPECT_EQ(platformCalendarSeconds(), 0);
    EXPECT_TRUE(headlessMessageBoxes().empty());
    EXPECT_EQ(headlessPresentCount(), 0);
}

} // namespace
