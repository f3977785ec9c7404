// The shared event order of the backends (see event_queue.h).
#include "platform/common/event_queue.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

namespace {

struct Timer {
    uint32_t period = 0; // as given
    // Clock value at which it comes due, compared by signed difference so that it may wrap; stays
    // 0 and unread for a system timer.
    uint32_t due = 0;
    bool bySystem = false; // the system says when it is due, not the clock
};

// A zero period would come due on every look.
uint32_t interval(const Timer& timer) { return timer.period == 0 ? 1 : timer.period; }

std::deque<EventQueueEntry> entries;
std::map<int32_t, Timer> timers;
std::vector<int32_t> dueTimers; // ids in the order they came due
PlatformWindowProc procedure = nullptr;
bool paintPending = false;
bool quitPosted = false;
int32_t quitCode = 0;

// Moves each clock timer that has come due into dueTimers and rearms it at once, delivered or not.
// With due at 0xFFFFFFF0 and now at 5 the difference is 21, so the timer is due although the clock
// wrapped.
void collectDue(uint32_t now) {
    for (auto& [id, timer] : timers) {
        if (timer.bySystem) {
            continue;
        }
        // Unsigned clock: due when now is at or past the due time.
        if (static_cast<int32_t>(now - timer.due) < 0) {
            continue;
        }
        // An id still waiting for delivery is not added again, so a slow loop gets one event
        // instead of a backlog.
        if (std::find(dueTimers.begin(), dueTimers.end(), id) == dueTimers.end()) {
            dueTimers.push_back(id);
        }
        // Counted from now, not from the old due time, so missed periods are dropped: period 100,
        // due at 100 and first seen at 350 gives 450, not 200.
        timer.due = now + interval(timer);
    }
}

// Drops a due event noted but not yet handed out, so that a killed or restarted timer cannot fire
// from its earlier run.
void forget(int32_t id) { dueTimers.erase(std::remove(dueTimers.begin(), dueTimers.end(), id), dueTimers.end()); }

EventQueueNext takeTimer(int32_t* timerId) {
    if (dueTimers.empty()) {
        return EVENT_QUEUE_NONE;
    }
    if (timerId != nullptr) {
        *timerId = dueTimers.front();
    }
    dueTimers.erase(dueTimers.begin());
    return EVENT_QUEUE_TIMER;
}

} // namespace

void eventQueueReset() {
    procedure = nullptr;
    entries.clear();
    timers.clear();
    dueTimers.clear();
    paintPending = false;
    quitPosted = false;
    quitCode = 0;
}

void eventQueuePush(const EventQueueEntry& entry) { entries.push_back(entry); }

void eventQueuePushEvent(const PlatformEvent& event) {
    EventQueueEntry entry;
    entry.event = event;
    entries.push_back(entry);
}

bool eventQueueHasEntries() { return !entries.empty(); }

size_t eventQueueSize() { return entries.size(); }

void eventQueueRequestPaint() { paintPending = true; }

bool eventQueuePaintPending() { return paintPending; }

void eventQueuePaintDelivered() { paintPending = false; }

void eventQueuePostQuit(int32_t exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

bool eventQueueQuitPosted() { return quitPosted; }

// Replaces any timer of the same id whole, even a system one. A period of 0 set at 1000 is due at
// 1001, while eventQueueTimerPeriod still answers 0.
void eventQueueSetTimer(int32_t id, uint32_t period, uint32_t now) {
    Timer timer;
    timer.period = period;
    timer.due = now + interval(timer);
    timers[id] = timer;
    forget(id);
}

void eventQueueSetSystemTimer(int32_t id, uint32_t period) {
    Timer timer;
    timer.period = period;
    timer.bySystem = true;
    timers[id] = timer;
    forget(id);
}

// A report for a timer already killed is refused here, so it leaves no id in dueTimers.
bool eventQueueTimerCame(int32_t id) {
    if (timers.count(id) == 0) {
        return false;
    }
    if (std::find(dueTimers.begin(), dueTimers.end(), id) == dueTimers.end()) {
        dueTimers.push_back(id);
    }
    return true;
}

void eventQueueKillTimer(int32_t id) {
    timers.erase(id);
    forget(id);
}

bool eventQueueTimerRunning(int32_t id) { return timers.count(id) != 0; }

uint32_t eventQueueTimerPeriod(int32_t id) {
    auto found = timers.find(id);
    return found == timers.end() ? 0 : found->second.period;
}

std::vector<int32_t> eventQueueTimerIds() {
    std::vector<int32_t> ids;
    for (const auto& [id, timer] : timers) {
        ids.push_back(id);
    }
    return ids;
}

void eventQueueDropEntries() { entries.clear(); }

void eventQueueWindowGone() {
    timers.clear();
    dueTimers.clear();
    paintPending = false;
}

// Only looks: it neither notes nor rearms a timer. System timers do not shorten the wait, since
// their due time is unknown here. With due at 1050 and now at 1000, a limit of 100 gives 50 and a
// limit of 20 gives 20.
uint32_t eventQueueUntilNextTimer(uint32_t now, uint32_t limit) {
    if (!dueTimers.empty()) {
        return 0;
    }
    uint32_t best = limit;
    for (const auto& [id, timer] : timers) {
        if (timer.bySystem) {
            continue;
        }
        const int32_t left = static_cast<int32_t>(timer.due - now);
        best = std::min<uint32_t>(best, left <= 0 ? 0 : static_cast<uint32_t>(left));
    }
    return best;
}

// Both look at the timers first, so that a timer's next due time counts
// from the first look that found it due.
bool eventQueueWaiting(uint32_t now) {
    collectDue(now);
    return quitPosted || !entries.empty() || paintPending || !dueTimers.empty();
}

EventQueueNext eventQueueTake(uint32_t now, EventQueueEntry* entry, int32_t* timerId, int32_t* exitCode) {
    collectDue(now);
    if (quitPosted) {
        // Cleared as it is handed out, so one request is told once; entries, paint and due timers
        // keep waiting behind it.
        quitPosted = false;
        if (exitCode != nullptr) {
            *exitCode = quitCode;
        }
        return EVENT_QUEUE_QUIT;
    }
    if (!entries.empty()) {
        if (entry != nullptr) {
            *entry = entries.front();
        }
        entries.pop_front();
        return EVENT_QUEUE_ENTRY;
    }
    if (paintPending) {
        paintPending = false;
        return EVENT_QUEUE_PAINT;
    }
    return takeTimer(timerId);
}

// Entries and a quit request are left in place for the next eventQueueTake. Paint goes first, so a
// due timer waits while paints keep being requested.
EventQueueNext eventQueueTakeModal(uint32_t now, int32_t* timerId) {
    if (paintPending) {
        paintPending = false;
        return EVENT_QUEUE_PAINT;
    }
    collectDue(now);
    return takeTimer(timerId);
}

EventQueueNext eventQueueTakeTimer(uint32_t now, int32_t* timerId) {
    collectDue(now);
    return takeTimer(timerId);
}

void eventQueueSetProcedure(PlatformWindowProc proc) { procedure = proc; }

// Answering 1 without a procedure keeps eventQueueDispatch from passing the event on to the
// desktop.
int eventQueueDeliver(const PlatformEvent& event) { return procedure == nullptr ? 1 : procedure(event); }

void eventQueueDeliverPaint() {
    // Cleared before the call, so a paint requested by the procedure while it paints stays pending
    // for another round.
    paintPending = false;
    PlatformEvent paint;
    paint.type = PLATFORM_EVENT_PAINT;
    eventQueueDeliver(paint);
}

int eventQueueDispatch(uint32_t now, EventQueueDesktop desktop, int32_t* exitCode) {
    EventQueueEntry entry;
    int32_t timerId = 0;
    switch (eventQueueTake(now, &entry, &timerId, exitCode)) {
    case EVENT_QUEUE_QUIT:
        return -1;
    case EVENT_QUEUE_ENTRY:
        // An entry with an action goes straight to the desktop; the procedure never sees its
        // event.
        if (entry.action != 0 || eventQueueDeliver(entry.event) == 0) {
            desktop(entry);
        }
        return 1;
    case EVENT_QUEUE_PAINT:
        eventQueueDeliverPaint();
        return 1;
    case EVENT_QUEUE_TIMER:
        entry = EventQueueEntry{};
        entry.event.type = PLATFORM_EVENT_TIMER;
        entry.event.timerId = timerId;
        if (eventQueueDeliver(entry.event) == 0) {
            desktop(entry);
        }
        return 1;
    default:
        return 0;
    }
}

void eventQueueInvalidate() {
    if (procedure != nullptr) {
        paintPending = true;
    }
}

void eventQueueRepaintNow() {
    if (procedure != nullptr) {
        eventQueueDeliverPaint();
    }
}

// The clock is read after the fetch, so the time spent fetching already counts towards the timers.
int eventQueueFetchedWaiting(EventQueueFetch fetch, EventQueueClock clock) {
    if (!quitPosted) {
        fetch();
    }
    return eventQueueWaiting(clock()) ? 1 : 0;
}

int eventQueueFetchedDispatch(EventQueueFetch fetch, EventQueueClock clock, EventQueueDesktop desktop,
                              int32_t* exitCode) {
    if (!quitPosted) {
        fetch();
    }
    return eventQueueDispatch(clock(), desktop, exitCode);
}

PlatformEventType eventQueueAltKeyDown(EventQueueAlt* alt, bool altKey, bool repeat, bool systemKey) {
    if (altKey) {
        if (!repeat) {
            // The first press gives true; a second non-repeat press while Alt is still held gives
            // false. Auto-repeat leaves the value as it is, so holding Alt for long still counts
            // as alone.
            alt->alone = !alt->down;
        }
        alt->down = true;
        return PLATFORM_EVENT_SYSTEM_KEY_DOWN;
    }
    if (alt->down || systemKey) {
        alt->alone = false;
        return PLATFORM_EVENT_SYSTEM_KEY_DOWN;
    }
    return PLATFORM_EVENT_KEY_DOWN;
}

void eventQueueAltReleased(EventQueueAlt* alt, bool lost) {
    if (!alt->down) {
        return;
    }
    alt->down = false;
    if (lost) {
        // Settled before the key-up is queued, because it is read only later, when that event
        // reaches eventQueueDesktopOpensMenu.
        alt->alone = false;
    }
    PlatformEvent up;
    up.type = PLATFORM_EVENT_SYSTEM_KEY_UP;
    up.key = PLATFORM_KEY_ALT;
    eventQueuePushEvent(up);
}

bool eventQueueDesktopOpensMenu(EventQueueAlt* alt, const PlatformEvent& event, char* letter) {
    *letter = 0;
    switch (event.type) {
    case PLATFORM_EVENT_CLOSE:
        platformDestroyWindow();
        return false;
    case PLATFORM_EVENT_SYSTEM_KEY_DOWN:
        // The letter is counted from PLATFORM_KEY_LETTER_A: an offset of 5 gives 'f'.
        if (event.key >= PLATFORM_KEY_LETTER_A && event.key < PLATFORM_KEY_LETTER_A + 26) {
            *letter = static_cast<char>('a' + (event.key - PLATFORM_KEY_LETTER_A));
            return true;
        }
        return event.key == PLATFORM_KEY_F10;
    case PLATFORM_EVENT_SYSTEM_KEY_UP: {
        const bool alone = event.key == PLATFORM_KEY_ALT && alt->alone;
        // Used up by any system key-up, so one Alt press opens the bar at most once.
        alt->alone = false;
        return alone;
    }
    case PLATFORM_EVENT_KEY_DOWN:
        return event.key == PLATFORM_KEY_F10;
    default:
        return false;
    }
}
