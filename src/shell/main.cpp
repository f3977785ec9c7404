// The program entry: the whole game runs in shellStart, from the platform's
// start to its shutdown. The game reads no argument and no environment.

#include "shell/window.h"

int main() {
    return shellStart();
}
