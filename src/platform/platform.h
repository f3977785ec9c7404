#pragma once
// Everything the game asks of the operating system, in the game's own terms.
// Two backends implement this header: platform/sdl/ (the real window, sound
// and music) and platform/headless/ (a virtual clock, scripted events and a
// record of every call, for tests and tools). An executable links exactly one.
//
// Conventions: text handed to the platform is Shift-JIS (CP932) and becomes
// UTF-8 only inside the backend; results follow the game's rule (1 success,
// 0 failure, -1 none). Everything runs on the one thread of the frame loop,
// but for work beside the game (below), which calls platformWorkPause alone.

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- time

// Wrapping unsigned 32-bit millisecond clock; compare with unsigned arithmetic.
uint32_t platformMilliseconds();
void platformSleep(uint32_t milliseconds);
// Calendar time in seconds, for seeding the game's random generator.
int64_t platformCalendarSeconds();

// ---------------------------------------------------------------- files

// Replaces a small file so that it is never lost: the new bytes go to a file
// beside it, are flushed to the disk, and only then take the old file's name,
// so that a crash at any moment leaves either the old file or the new. 1 when
// `name` now holds exactly the bytes, 0 when it could not be replaced (the old
// file, if any, is then unchanged; errno then says why where the system tells).
// No link is ever followed: a link at `name` or at the new file's name is
// replaced or removed, never written through; a folder at either makes it
// fail. A plain file keeps its mode (a read-only file stays read-only).
int platformReplaceFile(const char* name, const uint8_t* bytes, size_t size);
// Removes what a replacement of `name` cut short by a kill left beside it
// (its new file, or a link in that place, never what the link names), for
// the start of the game once it holds the working folder. 1 when nothing
// is left there, 0 when something stands there that is not a file.
int platformReplaceFileTidy(const char* name);

// The working folder, where the game's data is read and the player's files
// are written. Its absolute path ("" when it cannot be told).
const char* platformWorkingFolder();
// 1 when new files can be made in it, 0 when not (errno's text in `reason`,
// which may be null).
int platformWorkingFolderWritable(const char** reason);
// Takes the working folder for this process until it ends, so that a second
// game started there can tell: 1 taken, 0 another process holds it, -1 the
// system cannot tell (the game then goes on).
int platformLockWorkingFolder();
// Asks the desktop to bring the window of the game that holds the working
// folder to the front: 1 when it was found and asked, 0 when not (no such
// window, or a desktop that does not allow it).
int platformRaiseRunningGame();

// ---------------------------------------------------------------- start and end

// Prepares the backend (display, fonts, audio). 1 on success, 0 when it cannot
// run (for the SDL backend: no display); platformLastError then says why, in
// plain UTF-8 text for the terminal.
int platformInit();
const char* platformLastError();
void platformShutdown();

// ---------------------------------------------------------------- work beside the game

// Work done on a thread of its own while the game goes on (the check of its
// data at the start), which calls platformWorkPause between its pieces. A
// process forked while such work runs (a desktop's message box, a helper a
// system library starts) waits until every work is at a pause or done: a
// child forked while the work held a lock (the memory allocator's, where the
// allocator does not take its locks across a fork) could wait on it for
// ever. The work itself never starts a process. Where there are no threads
// (the browser), or none can be had, the work is done at once, inside
// platformWorkStart. Never null.
struct PlatformWork;
PlatformWork* platformWorkStart(void (*work)(void* context), void* context);
// Called by the work between two pieces, holding no lock: a fork that waits
// goes ahead now, and the work goes on after it. Does nothing elsewhere.
void platformWorkPause();
// Waits for the work to end and frees it; null does nothing.
void platformWorkFinish(PlatformWork* work);

// ---------------------------------------------------------------- events

enum PlatformEventType : int32_t {
    PLATFORM_EVENT_NONE = 0,
    PLATFORM_EVENT_CREATE,          // delivered once, inside platformCreateWindow
    PLATFORM_EVENT_PAINT,           // the window needs its picture: call platformPresent
    PLATFORM_EVENT_KEY_DOWN,        // key: a PlatformKey
    PLATFORM_EVENT_CHARACTER,       // character: the Unicode code point typed
    PLATFORM_EVENT_SYSTEM_KEY_DOWN, // key: Alt itself, or any key pressed while Alt is held
    PLATFORM_EVENT_SYSTEM_KEY_UP,   // key: Alt released
    PLATFORM_EVENT_COMMAND,         // command: a menu command chosen from the bar or the pop-up
    PLATFORM_EVENT_TIMER,           // timerId: a periodic timer came due
    PLATFORM_EVENT_RIGHT_BUTTON,    // x, y: right button pressed, game-area coordinates
    PLATFORM_EVENT_CLOSE,           // the player asked to close (close box, SIGTERM, SIGINT)
    PLATFORM_EVENT_DESTROY,         // the window is being destroyed (inside platformDestroyWindow)
};

// Platform-neutral key codes of key-down and system-key events.
enum PlatformKey : int32_t {
    PLATFORM_KEY_OTHER = 0,
    PLATFORM_KEY_RETURN,
    PLATFORM_KEY_ESCAPE,
    PLATFORM_KEY_SPACE,
    PLATFORM_KEY_UP,
    PLATFORM_KEY_DOWN,
    PLATFORM_KEY_LEFT,
    PLATFORM_KEY_RIGHT,
    PLATFORM_KEY_ALT,
    PLATFORM_KEY_F10,
    PLATFORM_KEY_LETTER_A = 0x100, // PLATFORM_KEY_LETTER_A + n: the letter key 'a' + n
};

struct PlatformEvent {
    PlatformEventType type = PLATFORM_EVENT_NONE;
    int32_t key = 0;
    int32_t character = 0;
    int32_t command = 0;
    int32_t timerId = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The window procedure receives every event, also from inside modal loops
// (menus, message boxes), where only paint and timer events arrive. It returns
// 1 when it handled the event and 0 to ask for the default processing:
//   CLOSE: destroy the window (platformDestroyWindow);
//   SYSTEM_KEY_DOWN / KEY_DOWN of F10, Alt with a menu letter: open the menu bar;
//   anything else: nothing.
using PlatformWindowProc = int (*)(const PlatformEvent& event);

// ---------------------------------------------------------------- menus

// A menu is plain data: the game's resources build it, the backend draws it.
// An item with children is a sub-menu; an item without is a command.
// Text is Shift-JIS with "&" before the accelerator letter.
struct PlatformMenuItem {
    const char* text;
    int32_t command;                   // 0 for a sub-menu
    const PlatformMenuItem* children;  // null for a command
    int32_t childCount;
};

struct PlatformMenu {
    const PlatformMenuItem* items;
    int32_t count;
};

// ---------------------------------------------------------------- window

struct PlatformWindowDesc {
    const char* title;                 // Shift-JIS
    const uint8_t* iconRgba;           // 32 x 32 pixels, RGBA, rows top-down; may be null
    const PlatformMenu* menuBar;       // may be null
    PlatformWindowProc proc;
};

// Creates the one window: a fixed 640 x 480 game area under a one-line menu
// bar, not yet shown. Delivers PLATFORM_EVENT_CREATE to the procedure before
// it returns. 1 on success, 0 on failure.
int platformCreateWindow(const PlatformWindowDesc& desc);
// Shows the window and paints it once (a PAINT delivered before returning).
void platformShowWindow();
// Delivers PLATFORM_EVENT_DESTROY to the procedure, then removes the window.
void platformDestroyWindow();
// Makes the frame loop's fetch return "quit" with this exit code.
void platformPostQuit(int32_t exitCode);

// A PAINT will be queued (several requests before it is fetched give one).
void platformInvalidate();
// Delivers a PAINT to the procedure now, before returning.
void platformRepaintNow();
// Called while handling PAINT: the game's 640 x 480 picture, 24-bit,
// rows bottom-up, bytes blue, green, red, strideBytes per stored row.
void platformPresent(const uint8_t* pixels, int32_t width, int32_t height, int32_t strideBytes);

// The frame loop's two calls. platformEventWaiting: 1 when an event (or a due
// timer) waits, else 0; it never blocks. platformDispatchEvent: fetches the next
// event and delivers it to the procedure; 1 when one was delivered, 0 when none
// was waiting, -1 when the quit request was fetched (its code in *exitCode).
int platformEventWaiting();
int platformDispatchEvent(int32_t* exitCode);

// ---------------------------------------------------------------- timers

// Starting a timer that already runs restarts it with the new period.
void platformSetTimer(int32_t id, uint32_t periodMilliseconds);
void platformKillTimer(int32_t id);

// ---------------------------------------------------------------- menus in the window

void platformSetMenuBar(const PlatformMenu* menu);
// Check mark of a command item on the menu bar.
void platformCheckMenuItem(int32_t command, int checked);
int platformMenuItemChecked(int32_t command);
// Full screen takes the bar away and gives it back.
void platformDetachMenuBar();
void platformAttachMenuBar();
int platformMenuBarAttached();
// Shows a pop-up of the items of `menu` (a sub-menu item) at (x, y) in game
// coordinates, with check marks on exactly the commands listed in `checked`.
// Modal: returns when it closes; a chosen item arrives as a COMMAND event.
void platformTrackPopupMenu(const PlatformMenuItem* menu, const int32_t* checked,
                            int32_t checkedCount, int32_t x, int32_t y);

// ---------------------------------------------------------------- message box

enum PlatformMessageFlags : int32_t {
    PLATFORM_MESSAGE_PLAIN = 0,
    PLATFORM_MESSAGE_WARNING = 1, // the warning icon
    PLATFORM_MESSAGE_OWNED = 2,   // owned by the game window (else free-standing)
};

// In a message box's text, this character stands for the working folder's
// path, which the backend puts in as the player sees it: every character of
// the folder's name, also those Shift-JIS does not have.
constexpr char PLATFORM_MESSAGE_FOLDER = '\x01';

// Modal box with an OK button. While it is open the window procedure still
// receives paint and timer events. Text and caption are Shift-JIS; "\n" breaks
// lines; a line too wide for the box is wrapped.
void platformMessageBox(const char* text, const char* caption, int32_t flags);

// ---------------------------------------------------------------- full screen

// 1 when the game now fills the display (picture scaled, aspect kept, no menu
// bar); 0 when the platform refused, and nothing changed.
int platformEnterFullScreen();
// Back to the windowed layout exactly as before.
void platformLeaveFullScreen();

// ---------------------------------------------------------------- text

struct PlatformFont;

// A Japanese fixed-pitch gothic face: the face name (Shift-JIS) is asked of
// the font configuration, with a fallback to an installed Japanese gothic.
// Height is the character cell height in pixels; weight as in 100..900, with a
// synthetic bold where the face has no heavy weight. Null on failure.
PlatformFont* platformFontCreate(const char* face, int32_t height, int32_t weight);
void platformFontDestroy(PlatformFont* font);

// An 8-bit coverage mask of rendered text: width x height bytes, `pitch` bytes a
// row, rows top-down, 0 transparent to 255 fully covered.
struct PlatformTextMask {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    uint8_t* coverage = nullptr;
};

// Advance width in pixels of `length` bytes of Shift-JIS text.
int32_t platformTextWidth(PlatformFont* font, const char* text, int32_t length);
// Renders `length` bytes of Shift-JIS text on one line; 1 on success.
// The mask's height is the font's cell height. Free it with platformTextMaskFree.
int platformTextRender(PlatformFont* font, const char* text, int32_t length, PlatformTextMask* mask);
void platformTextMaskFree(PlatformTextMask* mask);
// UTF-8 text (the player's own files) to the game's Shift-JIS (CP932): the
// number of bytes written to `out`, a NUL after them when there is room; -1
// when the text is not UTF-8, holds a character that CP932 has no code for
// (none is ever replaced by a look-alike), or does not fit in `capacity`.
int32_t platformUtf8ToCp932(const char* utf8, size_t length, char* out, size_t capacity);

// ---------------------------------------------------------------- sound effects

// Plays a whole WAV image (RIFF header included) from memory, asynchronously,
// cutting off the effect still playing. The bytes must stay valid and unchanged
// until platformSoundStop or the next platformSoundPlay returns.
void platformSoundPlay(const uint8_t* wav, size_t length);
void platformSoundStop();

// ---------------------------------------------------------------- music

// One song at a time, from a standard MIDI file on disk.
int platformMusicInit();
// A handle above 0 for the opened song, 0 when the file is no song.
uint32_t platformMusicOpen(const char* path);
void platformMusicPrepare(uint32_t song);
// Starts the prepared song; it repeats at its end.
void platformMusicPlay(uint32_t song);
// 1 while a song is open, 0 when none is.
int platformMusicSongOpen();
void platformMusicClose(uint32_t song);
// Ends the music player: 1 when it is done, 0 when it must be called again.
int platformMusicShutdown();
