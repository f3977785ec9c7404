// A window that takes text the way most programs do (SDL's text input) and
// prints what reaches it: "editing TEXT" while an input method composes,
// "text TEXT" for text handed over. The input-method test types into it
// first, to show that the input method really is switched on and composing
// kana on this display before it types into the game.
#include <SDL2/SDL.h>

#include <cstdio>

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "text_input_witness: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("text input witness", 0, 0, 320, 120, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "text_input_witness: %s\n", SDL_GetError());
        return 1;
    }
    SDL_StartTextInput();
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 100) == 0) {
            continue;
        }
        if (e.type == SDL_QUIT) {
            break;
        }
        if (e.type == SDL_TEXTEDITING && e.edit.text[0] != '\0') {
            std::printf("editing %s\n", e.edit.text);
        } else if (e.type == SDL_TEXTINPUT) {
            std::printf("text %s\n", e.text.text);
        }
        std::fflush(stdout);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
