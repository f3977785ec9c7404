#pragma once
// Between the units of the browser backend: the page's clock, the event
// hand-over and the modal loops (menus, message boxes, full screen), which
// wait for the page by giving the browser its turn (Asyncify's sleep) while
// paint and timer events go on reaching the window procedure.

#include "platform/platform.h"

#include <cstdint>
#include <string>

namespace web_backend {

// Backend actions queued among the events (EventQueueEntry::action).
enum WebAction : int32_t {
    WEB_ACTION_NONE = 0,
    WEB_ACTION_OPEN_MENU = 1,       // argument: bar index (-1: the first), flag: from the keyboard
    WEB_ACTION_FULL_SCREEN_LEFT = 2, // the browser left full screen by itself (Escape)
};

// Delivers an event to the window procedure (1 when there is none to take it).
int deliver(const PlatformEvent& event);
// Moves the page's waiting events into the queue.
void fetchFromPage();
// Waits while the page shows something modal, delivering paint and timer
// events; gives the browser its turn at least once.
void runModal();
// True while the window exists with its menu bar shown.
bool menuBarShown();
// Opens the menu bar on the page and waits until it closes; the chosen
// command is queued as a COMMAND event.
void openMenuBar(int32_t index, bool fromKeyboard);
bool fullScreenOn();

} // namespace web_backend

// Called by common/file_replace.cpp once a player's file has been replaced:
// the copy in the browser's storage follows.
void webStorageReplaced(const char* name);
