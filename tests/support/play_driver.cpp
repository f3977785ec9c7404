// The headless player (see play_driver.h).

#include "support/play_driver.h"

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "graphics/screen.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "scenes/event.h"
#include "scenes/scene_flow.h"
#include "scenes/select.h"
#include "scenes/title.h"
#include "shell/settings.h"
#include "shell/window.h"
#include "typing/kana_table.h"

#include <algorithm>

namespace {

// Plays a list of goals by pushing keys into the headless platform from inside the shell's frame
// loop. playGame resets the game's modules, points the shared driver state at its plan and report,
// and installs driverTick as the shell's hook. Each tick first runs the scene, then records what
// it sees, and calls act to choose the next key once the earlier ones are taken. The report fills
// up during the loop, and playGame judges it after the window has closed.
struct Driver {
    const std::vector<PlayGoal>* plan = nullptr;
    PlayOptions options;
    PlayReport* report = nullptr;
    // Index into the plan; equal to its size once all goals are done.
    size_t goal = 0;
    // True from the Return that picks a list entry until the flow is back at a place of choice.
    bool goalStarted = false;
    // Starts at -1 so that the first state seen counts as entered.
    int32_t lastState = -1;
    int32_t moves = 0; // arrow presses on the current title or list
    BattleScene* battle = nullptr;
    bool closing = false;
    bool quitAsked = false;
};

Driver driver;

int32_t listStateOf(int32_t entry) {
    switch (entry) {
    case TITLE_STORY:
        return SCENE_STORY_LIST;
    case TITLE_TRAINING:
        return SCENE_TRAINING_LIST;
    case TITLE_EXTRAS:
        return SCENE_EXTRAS_LIST;
    case TITLE_STAFF:
        return SCENE_STAFF_LIST;
    default:
        return -1;
    }
}

bool isList(int32_t state) {
    return state == SCENE_STORY_LIST || state == SCENE_TRAINING_LIST || state == SCENE_EXTRAS_LIST ||
           state == SCENE_STAFF_LIST;
}

// The report takes its figures before shellClose starts the quit path. Setting closing first keeps
// later ticks from pushing keys or counting frames.
void closeWindow() {
    driver.report->heldAtQuit = sceneHeld();
    driver.report->musicCallsAtQuit = headlessMusicCalls().size();
    driver.closing = true;
    shellClose();
}

// Keeps the first reason only and closes the window at most once, so a later failure cannot hide
// the cause.
void fail(const std::string& why) {
    if (driver.report->failure.empty()) {
        driver.report->failure = why;
    }
    if (!driver.closing) {
        closeWindow();
    }
}

// A battle pointer that differs from the last frame's opens a new record. The result is rewritten
// on each frame the battle is open, so the last value seen stands. The pointer is stored even when
// null, so a later battle at the same address still counts as new.
void watchBattle(int32_t state) {
    BattleScene* battle = sceneBattle();
    if (battle != nullptr && battle != driver.battle) {
        PlayBattleRecord record;
        record.modeState = state;
        record.opponentNumber = battleOpponentNumber(battleSceneBattle(battle));
        driver.report->battles.push_back(record);
    }
    if (battle != nullptr && !driver.report->battles.empty()) {
        driver.report->battles.back().won = battleSceneWon(battle) != 0;
    }
    driver.battle = battle;
}

void act(int32_t state) {
    const std::vector<PlayGoal>& plan = *driver.plan;
    const bool entered = state != driver.lastState;
    if (entered) {
        driver.moves = 0;
        // Back where a choice is made: the goal under way is done.
        if (driver.goalStarted && driver.goal < plan.size() &&
            (state == SCENE_TITLE || (isList(state) && state == listStateOf(plan[driver.goal].titleEntry)))) {
            // Needs a goal begun on a list, so passing the title on the way to the first goal does
            // not skip it.
            driver.goalStarted = false;
            ++driver.goal;
        }
    }
    if (state == SCENE_TITLE) {
        if (driver.goal >= plan.size()) {
            closeWindow();
            return;
        }
        const int32_t entry = plan[driver.goal].titleEntry;
        if (entry < 0 || entry >= titleEntryCount()) {
            fail("title entry " + std::to_string(entry) + " is not offered (" + std::to_string(titleEntryCount()) +
                 " entries)");
            return;
        }
        // Presses are counted from the moment the title is entered, which takes the cursor to
        // start at the first entry. Entry 2 takes Down, Down, Return, each on a call of its own.
        if (driver.moves < entry) {
            ++driver.moves;
            headlessPushKey(PLATFORM_KEY_DOWN);
        } else {
            headlessPushKey(PLATFORM_KEY_RETURN);
        }
        return;
    }
    if (isList(state)) {
        // A list of another mode, or any list after the last goal, is left with Escape; the title
        // then chooses afresh.
        if (driver.goal >= plan.size() || listStateOf(plan[driver.goal].titleEntry) != state) {
            headlessPushKey(PLATFORM_KEY_ESCAPE);
            return;
        }
        const int32_t entry = plan[driver.goal].listEntry;
        if (entry < 0 || entry >= selectEntryCount()) {
            fail("list entry " + std::to_string(entry) + " is not offered (" + std::to_string(selectEntryCount()) +
                 " entries)");
            return;
        }
        if (driver.moves < entry) {
            ++driver.moves;
            headlessPushKey(PLATFORM_KEY_DOWN);
        } else {
            driver.goalStarted = true;
            headlessPushKey(PLATFORM_KEY_RETURN);
        }
        return;
    }
    if (state == SCENE_STORY_EVENT || state == SCENE_EXTRAS_EVENT || state == SCENE_STAFF_EVENT) {
        // No key is pushed until the event reports that it has started.
        if (eventStarted() != 0) {
            headlessPushKey(PLATFORM_KEY_RETURN);
        }
        return;
    }
    BattleScene* battle = sceneBattle();
    if (battle != nullptr && driver.options.typeGuide && battleScenePhase(battle) == BATTLE_SCENE_TYPING) {
        // Read anew for each key, because only the first letter is typed and the guide may change
        // with it.
        const char* guide = battleGuideText(battleSceneBattle(battle));
        if (guide != nullptr && guide[0] != '\0') {
            headlessPushCharacter(static_cast<unsigned char>(guide[0]));
        }
    }
}

// The scene runs first, so everything below sees the state after this frame. Ticks that carry a
// request other than SCENE_KEEP are passed on but not counted or answered.
void driverTick(int32_t request) {
    sceneTick(request);
    if (request != SCENE_KEEP || driver.closing) {
        return;
    }
    PlayReport& report = *driver.report;
    ++report.frames;
    const int32_t state = sceneState();
    if (state != driver.lastState) {
        report.states.push_back(state);
    }
    // The base scenes are expected to be open in every state, on top of what the state itself
    // holds.
    int32_t expected = sceneStateHolds(state) | SCENE_HOLDS_BASE;
    int32_t held = sceneHeld();
    if (state == SCENE_TO_TITLE) {
        held &= ~SCENE_HOLDS_EVENT; // the event a story ended with may stay under the wipe
    }
    if (held != expected) {
        ++report.heldMismatches;
    }
    watchBattle(state);
    if (state == driver.options.quitInState) {
        // Tells playGame that goals left undone are no failure in this run.
        driver.quitAsked = true;
        closeWindow();
        return;
    }
    if (platformMilliseconds() > driver.options.virtualLimit) {
        fail("out of time in state " + std::to_string(state));
        return;
    }
    // One key at a time, taken by the very next frame.
    if (headlessPendingEvents() == 0) {
        act(state);
    }
    // Set after act, which compares it with the current state to notice an entry.
    driver.lastState = state;
    // The frame loop's sleep gives 1 ms; the rest of the frame passes here.
    if (driver.options.millisecondsPerFrame > 1) {
        // With 10 ms a frame, 9 pass here.
        headlessAdvanceClock(driver.options.millisecondsPerFrame - 1);
    }
}

} // namespace

PlayReport playGame(const std::vector<PlayGoal>& plan, const PlayOptions& options) {
    PlayReport report;
    headlessReset();
    shellReset();
    settingsReset();
    sceneReset();
    kanaTableReset();
    selectResetBlink();
    eventResetNames();
    driver = Driver{};
    driver.plan = &plan;
    driver.options = options;
    driver.report = &report;
    // A local of this function, so both ways out after it is installed clear the hooks before
    // returning.
    const ShellHooks hooks{driverTick, nullptr};
    shellSetHooks(&hooks);
    if (shellCreateWindow() != 1) {
        report.failure = "no window";
        shellSetHooks(nullptr);
        return report;
    }
    platformShowWindow();
    shellRunFrameLoop();
    shellSetHooks(nullptr);
    report.virtualMilliseconds = platformMilliseconds();
    report.messageBoxes = headlessMessageBoxes().size();
    // Each check runs only while no failure is noted, so the earliest reason is the one reported.
    if (report.failure.empty() && driver.goal < plan.size() && !driver.quitAsked) {
        report.failure = "stopped at goal " + std::to_string(driver.goal);
    }
    if (report.failure.empty() && options.quitInState >= 0 && !driver.quitAsked) {
        report.failure = "never reached state " + std::to_string(options.quitInState);
    }
    if (report.failure.empty() && sceneState() != SCENE_FINISHED) {
        report.failure = "the flow did not finish (state " + std::to_string(sceneState()) + ")";
    }
    if (report.failure.empty() && sceneHeld() != 0) {
        report.failure = "something is still open after the quit";
    }
    report.completed = report.failure.empty();
    // Drops the pointers to the caller's plan and to the local report before they go out of use.
    driver = Driver{};
    return report;
}

bool playVisited(const PlayReport& report, int32_t state) {
    return std::find(report.states.begin(), report.states.end(), state) != report.states.end();
}
