// The program entry: the command line (--help, --version) is answered first;
// otherwise the whole game runs in shellStart, from the platform's start to
// its shutdown.

#include "shell/startup.h"
#include "shell/window.h"

int main(int argc, char** argv) {
    const int answered = startupCommandLine(argc, argv);
    if (answered >= 0) {
        return answered;
    }
    return shellStart();
}
