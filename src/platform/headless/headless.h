#pragma once
// Test and tool side of the headless backend: drive its virtual clock, script
// its events, and look at what the game did (the last presented frame, sounds,
// music calls, message boxes, menus, timers, full-screen requests).
// No display and no audio device are used.

#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

// Back to the state of a fresh process: clock 0, no window, empty queues and records.
void headlessReset();

// Virtual clock.
void headlessSetClock(uint32_t milliseconds);
void headlessAdvanceClock(uint32_t milliseconds);
// platformSleep advances the virtual clock by its argument unless this is off.
void headlessSleepAdvancesClock(bool on);
void headlessSetCalendarSeconds(int64_t seconds);

// Scripted events, fetched in order by platformDispatchEvent.
void headlessPushEvent(const PlatformEvent& event);
void headlessPushKey(int32_t platformKey);      // a KEY_DOWN
void headlessPushCharacter(int32_t codePoint);  // a CHARACTER
void headlessPushCommand(int32_t command);      // a COMMAND
size_t headlessPendingEvents();

// What the window shows: the picture of the last platformPresent, converted to
// top-down RGB (3 bytes a pixel), and how many presents there have been.
struct HeadlessFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
    uint8_t red(int32_t x, int32_t y) const { return rgb[(size_t(y) * width + x) * 3 + 0]; }
    uint8_t green(int32_t x, int32_t y) const { return rgb[(size_t(y) * width + x) * 3 + 1]; }
    uint8_t blue(int32_t x, int32_t y) const { return rgb[(size_t(y) * width + x) * 3 + 2]; }
};
const HeadlessFrame& headlessLastFrame();
int64_t headlessPresentCount();
int64_t headlessPaintRequests(); // platformInvalidate and platformRepaintNow calls

// Timers.
bool headlessTimerRunning(int32_t id);
uint32_t headlessTimerPeriod(int32_t id);

// Message boxes shown so far, in order (text and caption as the game passed them, Shift-JIS).
struct HeadlessMessageBox {
    std::string text;
    std::string caption;
    int32_t flags = 0;
};
const std::vector<HeadlessMessageBox>& headlessMessageBoxes();
// Events delivered to the window procedure while the next message box is open
// (for example timer events), before it closes by itself.
void headlessDuringNextMessageBox(const std::vector<PlatformEvent>& events);

// Pop-up menus tracked so far, with the check marks they showed.
struct HeadlessPopup {
    const PlatformMenuItem* menu = nullptr;
    std::vector<int32_t> checked;
    int32_t x = 0;
    int32_t y = 0;
};
const std::vector<HeadlessPopup>& headlessPopups();
// The command the next tracked pop-up chooses (0: closes with no choice).
void headlessPopupChooses(int32_t command);

// Full screen.
void headlessRefuseFullScreen(bool refuse);
bool headlessFullScreen();
int32_t headlessFullScreenRequests();

// Window.
bool headlessWindowExists();
std::string headlessWindowTitle(); // Shift-JIS as given

// Sound effects: a copy of every WAV image played, and stops.
const std::vector<std::vector<uint8_t>>& headlessSoundsPlayed();
int32_t headlessSoundStops();

// Music: every call in order, as text ("init", "open temp.mid -> 1", "prepare 1",
// "play 1", "close 1", "shutdown"), and the bytes of each file opened as a song,
// read at open.
const std::vector<std::string>& headlessMusicCalls();
const std::vector<std::vector<uint8_t>>& headlessMusicFilesOpened();
// Makes the next opens fail (no song), or the shutdown ask to be called again n times.
void headlessMusicRefuseOpen(bool refuse);
void headlessMusicShutdownRetries(int32_t count);
