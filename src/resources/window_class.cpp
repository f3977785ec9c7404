// The window class name and the window title.

#include "shell/resources.h"

const char* resourceWindowClass() {
    return "Tavine Window";
}

const char* resourceWindowTitle() {
    return "Tavine\x81`"; // Tavine～
}
