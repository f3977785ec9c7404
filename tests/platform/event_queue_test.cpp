// The event order every backend shares (platform/common/event_queue): queued
// entries first, then one paint, then the due timers one per id; the quit
// request before all; the wrapping clock.
#include "platform/common/event_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Taken {
    EventQueueNext next;
    int32_t detail; // the key of an entry, the id of a timer, the quit code
};

std::vector<Taken> drain(uint32_t now) {
    std::vector<Taken> out;
    for (;;) {
        EventQueueEntry entry;
        int32_t id = 0;
        int32_t code = 0;
        const EventQueueNext next = eventQueueTake(now, &entry, &id, &code);
        if (next == EVENT_QUEUE_NONE) {
            return out;
        }
        const int32_t detail = next == EVENT_QUEUE_ENTRY ? entry.event.key : next == EVENT_QUEUE_TIMER ? id : code;
        out.push_back({next, detail});
    }
}

PlatformEvent keyEvent(int32_t key) {
    PlatformEvent event;
    event.type = PLATFORM_EVENT_KEY_DOWN;
    event.key = key;
    return event;
}

class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override { eventQueueReset(); }
    void TearDown() override { eventQueueReset(); }
};

} // namespace

TEST_F(EventQueueTest, EntriesThenOnePaintThenDueTimers) {
    eventQueueSetTimer(7, 50, 1000);
    eventQueueSetTimer(3, 20, 1000);
    eventQueueRequestPaint();
    eventQueuePushEvent(keyEvent(PLATFORM_KEY_UP));
    eventQueueRequestPaint();
    eventQueuePushEvent(keyEvent(PLATFORM_KEY_DOWN));
    const std::vector<Taken> taken = drain(1100);
    ASSERT_EQ(taken.size(), 5u);
    EXPECT_EQ(taken[0].next, EVENT_QUEUE_ENTRY);
    EXPECT_EQ(taken[0].detail, PLATFORM_KEY_UP);
    EXPECT_EQ(taken[1].detail, PLATFORM_KEY_DOWN);
    EXPECT_EQ(taken[2].next, EVENT_QUEUE_PAINT);
    EXPECT_EQ(taken[3].next, EVENT_QUEUE_TIMER);
    EXPECT_EQ(taken[4].next, EVENT_QUEUE_TIMER);
    // Both came due; ids in the table's order, each once however late.
    EXPECT_EQ(taken[3].detail + taken[4].detail, 10);
    EXPECT_FALSE(eventQueueWaiting(1100));
}

TEST_F(EventQueueTest, TimersComeDueByTheWrappingClock) {
    const uint32_t start = 0xFFFFFFF0u;
    eventQueueSetTimer(1, 50, start);
    EXPECT_FALSE(eventQueueWaiting(start + 49));
    EXPECT_EQ(eventQueueUntilNextTimer(start + 10, 1000), 40u);
    EXPECT_TRUE(eventQueueWaiting(start + 50)); // past the wrap
    EXPECT_EQ(drain(start + 50).size(), 1u);
    // The next one is a period later.
    EXPECT_FALSE(eventQueueWaiting(start + 99));
    EXPECT_TRUE(eventQueueWaiting(start + 100));
}

TEST_F(EventQueueTest, RestartingOrKillingATimerDropsItsDueEntry) {
    eventQueueSetTimer(1, 10, 0);
    EXPECT_TRUE(eventQueueWaiting(20));
    eventQueueSetTimer(1, 30, 20); // restarted: due at 50
    EXPECT_TRUE(drain(25).empty());
    EXPECT_EQ(drain(50).size(), 1u);
    EXPECT_TRUE(eventQueueWaiting(80));
    eventQueueKillTimer(1);
    EXPECT_FALSE(eventQueueTimerRunning(1));
    EXPECT_TRUE(drain(200).empty());
    // A period of 0 counts as 1 ms.
    eventQueueSetTimer(2, 0, 0);
    EXPECT_FALSE(eventQueueWaiting(0));
    EXPECT_TRUE(eventQueueWaiting(1));
}

TEST_F(EventQueueTest, QuitComesFirstAndModalLoopsTakeOnlyPaintAndTimers) {
    eventQueuePushEvent(keyEvent(PLATFORM_KEY_RETURN));
    eventQueueRequestPaint();
    eventQueueSetTimer(4, 10, 0);
    int32_t id = 0;
    EXPECT_EQ(eventQueueTakeModal(10, &id), EVENT_QUEUE_PAINT);
    EXPECT_EQ(eventQueueTakeModal(10, &id), EVENT_QUEUE_TIMER);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(eventQueueTakeModal(10, &id), EVENT_QUEUE_NONE);
    EXPECT_TRUE(eventQueueHasEntries()); // the key waits for the frame loop
    eventQueuePostQuit(3);
    const std::vector<Taken> taken = drain(10);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].next, EVENT_QUEUE_QUIT);
    EXPECT_EQ(taken[0].detail, 3);
    EXPECT_EQ(taken[1].next, EVENT_QUEUE_ENTRY);
}

// Timers the system runs (the Windows backend's): the clock never makes them
// due, the system's word does, once per id until taken; a timer killed or
// restarted meanwhile is not delivered.
TEST_F(EventQueueTest, SystemTimersComeDueOnlyWhenTheSystemSays) {
    eventQueueSetSystemTimer(5, 16);
    eventQueueSetTimer(6, 10, 0);
    EXPECT_EQ(eventQueueTimerPeriod(5), 16u);
    EXPECT_EQ(eventQueueUntilNextTimer(0, 100), 10u); // the clock's timer only
    EXPECT_TRUE(drain(1).empty());
    EXPECT_FALSE(eventQueueTimerCame(9)); // no such timer
    EXPECT_TRUE(eventQueueTimerCame(5));
    EXPECT_TRUE(eventQueueTimerCame(5));
    EXPECT_EQ(eventQueueUntilNextTimer(1, 100), 0u);
    std::vector<Taken> taken = drain(2);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].next, EVENT_QUEUE_TIMER);
    EXPECT_EQ(taken[0].detail, 5);
    EXPECT_TRUE(eventQueueTimerCame(5));
    eventQueueSetSystemTimer(5, 20); // restarted: the due entry goes
    EXPECT_TRUE(drain(3).empty());
    EXPECT_TRUE(eventQueueTimerCame(5));
    eventQueueKillTimer(5);
    EXPECT_TRUE(drain(4).empty());
    EXPECT_FALSE(eventQueueTimerCame(5));
    EXPECT_EQ(eventQueueTimerIds(), std::vector<int32_t>{6});
}

// A desktop's modal loop gives the game its due timers before its paint;
// the window's end takes the timers, the paint and (when the backend drops
// them) the queued entries, never the quit request.
TEST_F(EventQueueTest, TimersAloneForModalLoopsAndTheWindowsEnd) {
    eventQueuePushEvent(keyEvent(PLATFORM_KEY_SPACE));
    eventQueueRequestPaint();
    eventQueueSetTimer(2, 10, 0);
    eventQueueSetTimer(1, 10, 0);
    int32_t id = 0;
    EXPECT_EQ(eventQueueTakeTimer(10, &id), EVENT_QUEUE_TIMER);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(eventQueueTakeTimer(10, &id), EVENT_QUEUE_TIMER);
    EXPECT_EQ(id, 2);
    // Taken at the same time, a timer does not come due again.
    EXPECT_EQ(eventQueueTakeTimer(10, &id), EVENT_QUEUE_NONE);
    EXPECT_TRUE(eventQueuePaintPending());
    EXPECT_TRUE(eventQueueHasEntries());

    eventQueuePostQuit(7);
    EXPECT_TRUE(eventQueueQuitPosted());
    eventQueueWindowGone();
    eventQueueDropEntries();
    EXPECT_FALSE(eventQueuePaintPending());
    EXPECT_TRUE(eventQueueTimerIds().empty());
    const std::vector<Taken> taken = drain(100);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].next, EVENT_QUEUE_QUIT);
    EXPECT_EQ(taken[0].detail, 7);
    EXPECT_FALSE(eventQueueQuitPosted());
}

// The Alt key as the desktops' menu bars read it: Alt pressed and let go
// alone opens the bar, Alt with a letter opens that letter's menu, F10 the
// bar; a key between, a repeat, or the keyboard going elsewhere spoil "alone".
TEST_F(EventQueueTest, AltAloneOpensTheBarAndAltWithALetterItsMenu) {
    EventQueueAlt alt;
    char letter = 'x';
    PlatformEvent up;
    up.type = PLATFORM_EVENT_SYSTEM_KEY_UP;
    up.key = PLATFORM_KEY_ALT;

    EXPECT_EQ(eventQueueAltKeyDown(&alt, true, false, false), PLATFORM_EVENT_SYSTEM_KEY_DOWN);
    EXPECT_EQ(eventQueueAltKeyDown(&alt, true, true, false), PLATFORM_EVENT_SYSTEM_KEY_DOWN); // held
    eventQueueAltReleased(&alt, false);
    ASSERT_EQ(eventQueueSize(), 1u); // the game hears Alt let go
    EXPECT_TRUE(eventQueueDesktopOpensMenu(&alt, up, &letter));
    EXPECT_EQ(letter, 0);
    eventQueueAltReleased(&alt, false); // no longer held: nothing more
    EXPECT_EQ(eventQueueSize(), 1u);

    // Alt with a letter: that letter's menu, and the release opens nothing.
    eventQueueAltKeyDown(&alt, true, false, false);
    PlatformEvent m;
    m.key = PLATFORM_KEY_LETTER_A + ('m' - 'a');
    m.type = eventQueueAltKeyDown(&alt, false, false, false);
    EXPECT_EQ(m.type, PLATFORM_EVENT_SYSTEM_KEY_DOWN);
    EXPECT_TRUE(eventQueueDesktopOpensMenu(&alt, m, &letter));
    EXPECT_EQ(letter, 'm');
    eventQueueAltReleased(&alt, false);
    EXPECT_FALSE(eventQueueDesktopOpensMenu(&alt, up, &letter));

    // The keyboard went elsewhere while Alt was held.
    eventQueueAltKeyDown(&alt, true, false, false);
    eventQueueAltReleased(&alt, true);
    EXPECT_FALSE(eventQueueDesktopOpensMenu(&alt, up, &letter));

    // Without Alt a key is the game's, unless the system calls it a system key.
    EXPECT_EQ(eventQueueAltKeyDown(&alt, false, false, false), PLATFORM_EVENT_KEY_DOWN);
    EXPECT_EQ(eventQueueAltKeyDown(&alt, false, false, true), PLATFORM_EVENT_SYSTEM_KEY_DOWN);
    PlatformEvent f10;
    f10.type = PLATFORM_EVENT_KEY_DOWN;
    f10.key = PLATFORM_KEY_F10;
    EXPECT_TRUE(eventQueueDesktopOpensMenu(&alt, f10, &letter));
    EXPECT_EQ(letter, 0);
    f10.key = PLATFORM_KEY_SPACE;
    EXPECT_FALSE(eventQueueDesktopOpensMenu(&alt, f10, &letter));
}
