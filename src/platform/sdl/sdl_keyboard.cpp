// Typed characters of the SDL backend: key presses read through the keyboard
// layout on X11, SDL's text input on other video drivers (see sdl_keyboard.h).
#include "platform/sdl/sdl_keyboard.h"

#include "platform/common/text_codec.h"

#include <SDL2/SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(TAVINE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define TAVINE_KEYS_FROM_X11 1
#endif

namespace {

bool fromKeyEvents = false;

} // namespace

void sdlKeyboardPrepare() {
#ifdef TAVINE_KEYS_FROM_X11
    // The X input method named here would filter every key before SDL sees
    // it; "none" leaves Xlib's own compose table and nothing else. Only this
    // process is affected.
    setenv("XMODIFIERS", "@im=none", 1);
#endif
}

void sdlKeyboardStart() {
    fromKeyEvents = false;
#ifdef TAVINE_KEYS_FROM_X11
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
        // With text input stopped SDL hands no key to the input method's
        // D-Bus service; the raw key presses come as window-system events.
        SDL_StopTextInput();
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        fromKeyEvents = true;
        return;
    }
#endif
    SDL_StartTextInput();
}

bool sdlKeyboardTakeTyped(SDL_Event* event) {
    return SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1 ||
           (fromKeyEvents && SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT) == 1);
}

void sdlKeyboardCharacters(const SDL_Event& event, std::vector<int32_t>* points) {
    // Text input events still count when they come (another driver, or
    // text handed in by the system), though key presses type on X11.
    if (event.type == SDL_TEXTINPUT) {
        std::string text = event.text.text;
        size_t position = 0;
        int32_t point = 0;
        while ((point = textNextCodePoint(text, &position)) >= 0) {
            points->push_back(point);
        }
        return;
    }
#ifdef TAVINE_KEYS_FROM_X11
    if (event.type == SDL_SYSWMEVENT && fromKeyEvents && event.syswm.msg != nullptr &&
        event.syswm.msg->subsystem == SDL_SYSWM_X11 && event.syswm.msg->msg.x11.event.type == KeyPress) {
        XKeyEvent key = event.syswm.msg->msg.x11.event.xkey;
        char buffer[16];
        KeySym symbol = NoSymbol;
        int length = XLookupString(&key, buffer, sizeof buffer, &symbol, nullptr);
        // XLookupString gives Latin-1; control characters (Ctrl+letter,
        // Backspace, Enter) are keys, not text, as with SDL's text input.
        for (int i = 0; i < length; ++i) {
            int32_t point = static_cast<uint8_t>(buffer[i]);
            if (point >= 32 && point != 127) {
                points->push_back(point);
            }
        }
    }
#endif
}

void sdlKeyboardFlush() {
    SDL_FlushEvent(SDL_TEXTINPUT);
    if (fromKeyEvents) {
        SDL_FlushEvent(SDL_SYSWMEVENT);
    }
}
