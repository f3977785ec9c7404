#pragma once
// The event order every backend keeps, written once: queued events first (in
// the order they came), then one pending paint (several requests give one),
// then the timers that have come due (one entry per id however late it is),
// and the quit request before everything once it is posted. A backend feeds
// it from its system and delivers what it hands out; the clock is the
// backend's own, passed in.

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One queued entry: an event for the window procedure, or (when `action` is
// not 0) something the backend itself does at that place in the order, such
// as opening a menu the player clicked.
struct EventQueueEntry {
    PlatformEvent event;
    int32_t action = 0;
    int32_t argument = 0;
    bool flag = false;
};

enum EventQueueNext : int32_t {
    EVENT_QUEUE_NONE = 0,
    EVENT_QUEUE_ENTRY, // *entry holds the next queued entry
    EVENT_QUEUE_PAINT, // deliver one paint
    EVENT_QUEUE_TIMER, // deliver a timer event for *timerId
    EVENT_QUEUE_QUIT,  // the quit request: *exitCode
};

void eventQueueReset();
void eventQueuePush(const EventQueueEntry& entry);
void eventQueuePushEvent(const PlatformEvent& event);
bool eventQueueHasEntries();
size_t eventQueueSize();
void eventQueueRequestPaint();
bool eventQueuePaintPending();
// A paint was delivered outside the order (a repaint now, a modal loop): it
// answers the pending request too.
void eventQueuePaintDelivered();
void eventQueuePostQuit(int32_t exitCode);
bool eventQueueQuitPosted();

// Starting a timer that runs restarts it; a period of 0 counts as 1 ms.
void eventQueueSetTimer(int32_t id, uint32_t period, uint32_t now);
void eventQueueKillTimer(int32_t id);
bool eventQueueTimerRunning(int32_t id);
// A timer whose coming due the system tells (eventQueueTimerCame) instead
// of the clock: the desktop's own timers. Starting it again restarts it.
void eventQueueSetSystemTimer(int32_t id, uint32_t period);
// The system says timer `id` came due: false when no such timer runs.
bool eventQueueTimerCame(int32_t id);
// The period a running timer was given (0 when none runs).
uint32_t eventQueueTimerPeriod(int32_t id);
// The ids of the running timers, in increasing order.
std::vector<int32_t> eventQueueTimerIds();
// The window is gone: its timers and its paint request go with it (queued
// entries and the quit request stay).
void eventQueueWindowGone();
// The queued entries are dropped (a desktop's window takes them with it).
void eventQueueDropEntries();
// Milliseconds until the next timer is due (0 when one is), at most `limit`.
uint32_t eventQueueUntilNextTimer(uint32_t now, uint32_t limit);

// True when something waits (an entry, a paint, a due timer, the quit request).
bool eventQueueWaiting(uint32_t now);
// The window procedure events go to (null: none, no window).
void eventQueueSetProcedure(PlatformWindowProc proc);
// Delivers one event to the procedure: its answer, or 1 (handled) when there
// is none.
int eventQueueDeliver(const PlatformEvent& event);
// Delivers one paint now; it answers a pending request too.
void eventQueueDeliverPaint();
// What the desktop does with an entry: one with an `action`, or one whose
// event the procedure left to the desktop (answered 0), a timer's among them.
using EventQueueDesktop = void (*)(const EventQueueEntry& entry);
// Takes the next thing in the order below and delivers it: -1 for the quit
// request (its code in *exitCode), 1 when something was dispatched, 0 when
// nothing waits.
int eventQueueDispatch(uint32_t now, EventQueueDesktop desktop, int32_t* exitCode);

// A desktop's window: a paint is requested, or delivered now, only while
// there is a window procedure.
void eventQueueInvalidate();
void eventQueueRepaintNow();
// The frame loop's look and take on a desktop, whose system's events are
// moved into the queue by `fetch` first (not while a quit request waits: it
// is told before the system is asked again); `clock` is the backend's.
using EventQueueFetch = void (*)();
using EventQueueClock = uint32_t (*)();
int eventQueueFetchedWaiting(EventQueueFetch fetch, EventQueueClock clock);
int eventQueueFetchedDispatch(EventQueueFetch fetch, EventQueueClock clock, EventQueueDesktop desktop,
                              int32_t* exitCode);

// Takes the next thing to deliver, in the order above.
EventQueueNext eventQueueTake(uint32_t now, EventQueueEntry* entry, int32_t* timerId, int32_t* exitCode);
// What is left once the paint and the entries are taken: the due timers only
// (the modal loops of menus and message boxes, where only paint and timer
// events reach the window procedure).
EventQueueNext eventQueueTakeModal(uint32_t now, int32_t* timerId);
// The next due timer alone, whatever else waits (a modal loop that gives the
// game its timers before its paint).
EventQueueNext eventQueueTakeTimer(uint32_t now, int32_t* timerId);

// The Alt key as a desktop's menu bar reads it: held, and pressed with
// nothing else happening since (its release then opens the bar).
struct EventQueueAlt {
    bool down = false;
    bool alone = false;
};
// A key went down: the type of the game's event for it. Alt itself, any key
// while Alt is held, and a key the system calls a system key are system keys.
PlatformEventType eventQueueAltKeyDown(EventQueueAlt* alt, bool altKey, bool repeat, bool systemKey);
// Alt was let go while held: the game hears it. When the keyboard went
// elsewhere (`lost`), the press no longer counts as alone either.
void eventQueueAltReleased(EventQueueAlt* alt, bool lost);

// What a desktop does with an event the game left to it (answered 0): a
// close closes the window (platformDestroyWindow); true when the menu bar
// opens, at *letter's menu (Alt with 'a'..'z') or the bar itself (*letter 0:
// F10, or Alt pressed and let go alone).
bool eventQueueDesktopOpensMenu(EventQueueAlt* alt, const PlatformEvent& event, char* letter);
