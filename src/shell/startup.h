#pragma once
// Before the game starts: the command line (--help, --version), and what the
// desktop and the working folder must offer. A problem is told to the player
// once, in a message box and on standard error: which file or folder, what is
// wrong, what the player can do.

// -1 to go on and start the game; otherwise the process's exit code, after
// the answer has been printed.
int startupCommandLine(int argc, char** argv);
// First of all, before the platform starts: the check of every archive
// member begins, as work beside the game (it only reads); startupAfterWindow
// waits for its end.
void startupBeginDataCheck();
// Ends that check when the start goes no further than the platform's start.
void startupEndDataCheck();
// After the platform has started, before the window: a Japanese font, the
// game's data in the working folder, and no other game running there. 1 to
// go on, with the check of every archive member under way (begun here when
// startupBeginDataCheck did not begin it); 0 when the game cannot run (the
// player has been told, nothing has been written, the check has ended).
int startupBeforeWindow();
// Once the window shows, before the first write: the end of the data check
// (every member of the archives read through), then what the game can go on
// after (a folder where the progress cannot be saved). 1 to go on; 0 when the
// data is damaged (the player has been told, nothing has been written).
int startupAfterWindow();
