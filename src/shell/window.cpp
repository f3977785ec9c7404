// The game window and the frame loop. One thread runs everything: the loop
// fetches one event at a time and ticks the scene flow after each, and when
// nothing waits it ticks once and sleeps a millisecond. The window procedure
// latches keys, paints the current screen, steps the wipe on timer events and
// hands menu commands, the pop-up, Alt+Enter and (in full screen) Alt with
// the 記録 menu's letter to the menus.

#include "shell/window.h"

#include "graphics/screen.h"
#include "scenes/scene_flow.h"
#include "scenes/weak_keys_view.h"
#include "shell/input.h"
#include "shell/menus.h"
#include "shell/resources.h"
#include "shell/startup.h"

#include <cstdio>

namespace {

ShellHooks hooks = {sceneTick, currentScreen};
int32_t altHeld = 0;

// While the weak-keys view is open it takes the frame's code and the scenes
// wait, as they do under a message box.
void tick(int32_t request) {
    if (request == SCENE_KEEP && weakKeysOpen() == 1) {
        weakKeysTick(takeInputCode());
        return;
    }
    if (request == SCENE_QUIT) {
        closeWeakKeys();
    }
    hooks.tick(request);
}

} // namespace

void shellSetHooks(const ShellHooks* newHooks) {
    hooks = ShellHooks{sceneTick, currentScreen};
    if (newHooks != nullptr) {
        if (newHooks->tick != nullptr) {
            hooks.tick = newHooks->tick;
        }
        if (newHooks->screen != nullptr) {
            hooks.screen = newHooks->screen;
        }
    }
}

int shellWindowProc(const PlatformEvent& event) {
    switch (event.type) {
    case PLATFORM_EVENT_CREATE:
        menuInitialChecks();
        tick(SCENE_START);
        return 1;
    case PLATFORM_EVENT_DESTROY:
        tick(SCENE_QUIT);
        platformPostQuit(0);
        menuQuitFullScreen();
        return 1;
    case PLATFORM_EVENT_PAINT: {
        const Surface* screen = weakKeysOpen() == 1 ? weakKeysScreen() : hooks.screen();
        if (screen != nullptr) {
            surfaceBlitToDc(screen, 0, 0);
        }
        return 0;
    }
    case PLATFORM_EVENT_KEY_DOWN:
        latchKey(event.key);
        return 0;
    case PLATFORM_EVENT_CHARACTER:
        latchCharacter(event.character);
        return 0;
    case PLATFORM_EVENT_SYSTEM_KEY_DOWN:
        if (event.key == PLATFORM_KEY_ALT) {
            altHeld = 1;
        }
        if (altHeld == 1 && event.key == PLATFORM_KEY_RETURN) {
            toggleFullScreen();
            return 1;
        }
        if (altHeld == 1 && menuFullScreenKey(event.key) == 1) {
            return 1;
        }
        // Alt alone, Alt with a menu letter: the platform's menu handling.
        return 0;
    case PLATFORM_EVENT_SYSTEM_KEY_UP:
        if (event.key == PLATFORM_KEY_ALT) {
            altHeld = 0;
        }
        return 0;
    case PLATFORM_EVENT_COMMAND:
        return menuCommand(event.command);
    case PLATFORM_EVENT_TIMER:
        // Only the wipe runs a timer; whatever the id, it steps.
        wipeStep();
        platformInvalidate();
        return 1;
    case PLATFORM_EVENT_RIGHT_BUTTON:
        menuShowPopup(event.x, event.y);
        return 1;
    case PLATFORM_EVENT_CLOSE:
        // The default processing destroys the window.
        return 0;
    default:
        return 0;
    }
}

void shellClose() {
    PlatformEvent close;
    close.type = PLATFORM_EVENT_CLOSE;
    if (shellWindowProc(close) == 0) {
        platformDestroyWindow();
    }
}

int shellCreateWindow() {
    PlatformWindowDesc desc;
    desc.title = resourceWindowTitle();
    desc.iconRgba = resourceIcon(RESOURCE_ICON_ID);
    desc.menuBar = resourceMenu("MENU_NAME");
    desc.proc = shellWindowProc;
    return platformCreateWindow(desc);
}

int32_t shellRunFrameLoop() {
    for (;;) {
        if (platformEventWaiting() == 1) {
            int32_t exitCode = 0;
            const int fetched = platformDispatchEvent(&exitCode);
            if (fetched == -1) {
                return exitCode;
            }
            if (fetched == 1) {
                tick(SCENE_KEEP);
                continue;
            }
        }
        tick(SCENE_KEEP);
        platformSleep(1);
    }
}

int shellStart() {
    startupBeginDataCheck();
    if (platformInit() != 1) {
        startupEndDataCheck();
        const char* reason = platformLastError();
        std::fprintf(stderr, "tavine: %s\n", reason != nullptr && reason[0] != '\0' ? reason : "cannot start");
        return 1;
    }
    if (startupBeforeWindow() != 1) {
        platformShutdown();
        return 1;
    }
    if (shellCreateWindow() != 1) {
        const char* reason = platformLastError();
        std::fprintf(stderr, "tavine: cannot create the game window%s%s\n",
                     reason != nullptr && reason[0] != '\0' ? ": " : "", reason != nullptr ? reason : "");
        platformShutdown();
        return 1;
    }
    platformShowWindow();
    if (startupAfterWindow() != 1) {
        platformDestroyWindow();
        platformShutdown();
        return 1;
    }
    // A warning there was shown over the logo and closed by the player: the
    // logo stands its whole time after it.
    sceneRestartLogoWait();
    const int32_t exitCode = shellRunFrameLoop();
    platformShutdown();
    return exitCode;
}

int shellAltHeld() {
    return altHeld;
}

void shellReset() {
    altHeld = 0;
    closeWeakKeys();
    shellSetHooks(nullptr);
}
