#pragma once
// Plays the whole game on the headless backend through the shell's own
// window procedure and frame loop: the virtual clock runs 10 ms a frame,
// timers fire as they come due, and the driver answers each screen as a
// player would: it chooses title entries and list entries, presses Enter in
// event scenes, and in a battle types the first letter of the guide.
//
//   TempDir dir; (data files in it)
//   PlayReport report = playGame({{TITLE_STORY, 0}, {TITLE_STORY, 1}});
//   EXPECT_TRUE(report.completed) << report.failure;
//
// With quitInState the driver closes the window as soon as the flow enters
// that state; the game then counts as completed when it quit cleanly there.
//
// A goal is done when the flow comes back to where a new choice is made:
// the title (story) or the mode's list (training, extras, staff). Between
// goals the driver leaves a list with Escape when the next goal is in
// another mode. After the last goal it returns to the title and closes the
// window, which runs the flow's quit path.

#include <cstdint>
#include <string>
#include <vector>

struct PlayGoal {
    int32_t titleEntry = 0; // TITLE_STORY .. TITLE_STAFF
    int32_t listEntry = 0;
};

struct PlayBattleRecord {
    int32_t modeState = 0;      // the flow's state when the battle began
    int32_t opponentNumber = 0;
    bool won = false;
};

struct PlayOptions {
    bool typeGuide = true;                 // false: never type, lose every battle
    uint32_t millisecondsPerFrame = 10;
    uint32_t virtualLimit = 4u * 3600u * 1000u; // give up after this much game time
    int32_t quitInState = -1; // close the window the first time this state is entered
};

struct PlayReport {
    bool completed = false;  // every goal reached, the window closed, the flow finished
    std::string failure;     // why not
    std::vector<int32_t> states;  // each state entered, in order
    std::vector<PlayBattleRecord> battles;
    int32_t heldMismatches = 0;   // frames where the open scenes differed from the state's
    int64_t frames = 0;
    uint32_t virtualMilliseconds = 0;
    size_t messageBoxes = 0;
    int32_t heldAtQuit = -1;   // sceneHeld() just before the window was closed
    size_t musicCallsAtQuit = 0;
};

// Resets the headless backend, the shell, the settings and the scenes first.
PlayReport playGame(const std::vector<PlayGoal>& plan, const PlayOptions& options = {});

// Whether `states` holds `state`.
bool playVisited(const PlayReport& report, int32_t state);
