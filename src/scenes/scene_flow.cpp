// The scene flow: the state machine that strings the logo, the title, the
// character lists, event scenes and battles together for the story,
// training, extras and staff mode; it owns the base screen (the logo, the
// black backdrop and the wipe target that outlives released scenes) and the
// one battle scene, and decides which surface is on screen.

#include "scenes/scene_flow.h"

#include "archive/member_stream.h"
#include "battle/battle_scene.h"
#include "graphics/bitmap.h"
#include "graphics/screen.h"
#include "platform/platform.h"
#include "scenes/drill.h"
#include "scenes/event.h"
#include "scenes/my_words.h"
#include "scenes/progress.h"
#include "scenes/records.h"
#include "scenes/save_notice.h"
#include "scenes/select.h"
#include "scenes/title.h"
#include "shell/input.h"
#include "sound/music.h"
#include "typing/kana_table.h"

#include <cstdio>
#include <cstring>

namespace {

// Runs the game as one state per tick: sceneTick applies a request, takes the input code, lets a
// pending drill start, and otherwise passes the code to step. Each case of step ticks the open
// scene, and when that scene ends it opens the next one and sets the new state. Many changes pass
// through a wipe state, in which the old and new scenes are both open until the wipe has ended.
// The functions share `state`, `screen` and `battle`. `screen` borrows a surface from a scene or
// from the base, so it has to move before its owner is closed.
constexpr int32_t SCREEN_WIDTH = 640;
constexpr int32_t SCREEN_HEIGHT = 480;
constexpr int32_t LOGO_LEFT = 222;
constexpr int32_t LOGO_TOP = 192;
constexpr uint32_t LOGO_MILLISECONDS = 2500;

constexpr const char* STORY_PLAYER = "s0a";
constexpr const char* STAFF_PLAYER = "s0a2";
constexpr const char* STAFF_OPPONENT = "ks03";
constexpr const char* END_NAME = "end";
constexpr const char* STAFF_BATTLE_NAME = "ika";

// One title entry's list member, its select mode, its music and the state that follows once the
// list has wiped in. openList uses the title entry as the index without a range check.
struct ListChoice {
    const char* list;
    int32_t mode;
    const char* music;
    int32_t state;
};

// By title entry: story, training, extras, staff mode.
constexpr ListChoice LISTS[4] = {
    {"char", SELECT_MODE_STORY, "s00.mgz", SCENE_STORY_LIST},
    {"trchar", SELECT_MODE_STORY, "s00.mgz", SCENE_TRAINING_LIST},
    {"kuso", SELECT_MODE_EXTRAS, "kuso.mgz", SCENE_EXTRAS_LIST},
    {"staff", SELECT_MODE_ALL, "s00.mgz", SCENE_STAFF_LIST},
};

int32_t state = 0;
Surface* screen = nullptr; // on screen; never owned here
// Owned here: created by start, destroyed by quit or sceneReset.
Surface* baseScreen = nullptr;
uint32_t logoStart = 0;
bool musicStarted = false;
// Null when no fight is held. The event endings also read null as "no fight could be set up", so
// it must be null when they begin.
BattleScene* battle = nullptr;
int32_t chosenEntry = 0;
// The staff list's battle entry opened a scene with no script: whatever
// names earlier scripts left, it leads back to the list.
bool staffEmptyScene = false;
// Who the running battle is against and in which mode, for the records, and
// whether its fight has been recorded yet.
char battleOpponent[RECORD_NAME_SIZE] = "";
int32_t battleMode = RECORD_MODE_STORY;
bool battleRecorded = false;

bool named(const char* name, const char* word) {
    return name != nullptr && std::strcmp(name, word) == 0;
}

// The target is whatever `screen` is at this moment. Its owner must stay open until the wipe ends,
// so callers about to release that owner first point `screen` at the base.
void wipeIn(Surface* picture) {
    wipeStart(picture, screen);
}

void openList(int32_t entry) {
    openSelect(LISTS[entry].list, LISTS[entry].mode, LISTS[entry].music);
}

void backToTitleOverBase() {
    openTitle();
    screen = baseScreen;
    wipeIn(titleScreen());
    state = SCENE_TO_TITLE;
}

// The list's picture is copied to the base before the list closes. The wipe then starts from what
// the player was seeing, and the list need not stay open under it.
void escapeFromList() {
    openTitle();
    surfaceCopy(baseScreen, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    screen = baseScreen;
    wipeIn(titleScreen());
    closeSelect();
    state = SCENE_TO_TITLE;
}

void destroyBattle() {
    battleSceneDestroy(battle);
    battle = nullptr;
}

// Overwrites `battle`, so an earlier fight must have been destroyed. The opponent's name is
// copied, cut to the buffer, because the list or event it came from is closed long before the
// fight is recorded. A null result is left for the caller to handle.
void createBattle(const char* player, const char* opponent, int32_t mode, const BattleWords* words = nullptr) {
    battle = battleSceneCreateWithWords(player, opponent, words);
    std::snprintf(battleOpponent, sizeof battleOpponent, "%s", opponent != nullptr ? opponent : "");
    battleMode = mode;
    battleRecorded = false;
}

// Ticks the battle; once its fight is decided, the fight goes into the records
// (during the closing pose, which goes on for its usual time), and the bests
// it set are marked beside its figures.
int tickBattle(int32_t code) {
    const int running = battleSceneTick(battle, code);
    if (!battleRecorded && battleSceneDecided(battle) != 0) {
        // The battle goes on ticking through its closing pose, and this flag keeps those ticks
        // from recording the same fight again.
        battleRecorded = true;
        const int won = battleScenePhase(battle) == BATTLE_SCENE_WON || battleSceneWon(battle) != 0;
        const int32_t bests =
            recordFight(battleOpponent, battleMode, battleFigures(battleSceneBattle(battle)), won);
        // A fight that could not be written, or records found damaged, are told now.
        saveNoticeRecords(recordsLastWrite());
        // The records and the battle scene have their own flag constants, so each best is
        // translated by name instead of passing the bits through.
        int32_t marks = 0;
        marks |= (bests & RECORD_BEST_SPEED) != 0 ? BATTLE_SCENE_BEST_SPEED : 0;
        marks |= (bests & RECORD_BEST_ACCURACY) != 0 ? BATTLE_SCENE_BEST_ACCURACY : 0;
        battleSceneMarkBests(battle, marks);
    }
    return running;
}

// The drill asked for from the menu starts from the title or a list as a
// training fight (and goes back to the training list like one).
bool startDrill() {
    // In any other state the request is left pending, and a later tick in the title or a list
    // picks it up.
    if (drillPending() == 0 ||
        (state != SCENE_TITLE && state != SCENE_STORY_LIST && state != SCENE_TRAINING_LIST &&
         state != SCENE_EXTRAS_LIST && state != SCENE_STAFF_LIST)) {
        return false;
    }
    drillTaken();
    const BattleWords words = drillWords();
    createBattle(STORY_PLAYER, drillOpponent(), RECORD_MODE_TRAINING, &words);
    if (battle == nullptr) {
        // The title or list is still open and unchanged here, and returning false lets step handle
        // this tick's key as usual.
        return false;
    }
    if (state == SCENE_TITLE) {
        closeTitle();
    } else {
        closeSelect();
    }
    // The scene just closed owned the surface that was on screen, so `screen` has to move before
    // anything is presented.
    screen = battleSceneScreen(battle);
    screenPresent();
    state = SCENE_TRAINING_BATTLE;
    return true;
}

void start() {
    if (baseScreen == nullptr) {
        baseScreen = surfaceCreate(SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    surfaceClear(baseScreen);
    kanaTableLoad();
    myWordsLoad();
    MemberStream* pictures = streamCreate("ga");
    // Without a readable logo the base stays black and the logo state still runs its full time.
    if (streamOpenMember(pictures, "logo.bgz") == 1) {
        bitmapLoad(baseScreen, LOGO_LEFT, LOGO_TOP, pictures);
        streamCloseMember(pictures);
    }
    streamDestroy(pictures);
    screen = baseScreen;
    logoStart = platformMilliseconds();
    state = SCENE_LOGO;
}

// Closes what the current state holds, so it must run before `state` is overwritten. The base
// screen is left for quit.
void releaseHeld() {
    // A wipe still running would step onto surfaces released below.
    if (wipeActive() != 0) {
        platformKillTimer(WIPE_TIMER_ID);
        wipeReset();
    }
    const int32_t holds = sceneStateHolds(state);
    if ((holds & SCENE_HOLDS_TITLE) != 0) {
        closeTitle();
    }
    if ((holds & SCENE_HOLDS_LIST) != 0) {
        closeSelect();
    }
    // sceneStateHolds gives only the title for SCENE_TO_TITLE, but a finished story leaves its
    // event open under that wipe, so the event is closed here as well.
    if ((holds & SCENE_HOLDS_EVENT) != 0 || state == SCENE_TO_TITLE) {
        closeEvent();
    }
    if ((holds & SCENE_HOLDS_BATTLE) != 0) {
        destroyBattle();
    }
}

void quit() {
    shutdownMusic();
    // Cleared first, so that currentScreen does not hand out the base after it is destroyed.
    screen = nullptr;
    surfaceDestroy(baseScreen);
    baseScreen = nullptr;
    state = SCENE_FINISHED;
}

// ---------------------------------------------------------------- story

void storyEventEnded() {
    const char* enemy = eventEnemyName();
    // The name "end" means no further fight: createBattle is skipped, `battle` stays null and the
    // branch below leads to the title.
    if (!named(enemy, END_NAME)) {
        createBattle(STORY_PLAYER, enemy, RECORD_MODE_STORY);
    }
    if (battle == nullptr) {
        // The story is over (or its next fight cannot be set up): the title
        // comes in over the event, which stays open until the wipe ends.
        openTitle();
        wipeIn(titleScreen());
        state = SCENE_TO_TITLE;
        return;
    }
    // The wipe draws onto the event's surface, so the event stays open until SCENE_STORY_TO_BATTLE
    // sees the wipe end.
    wipeIn(battleSceneScreen(battle));
    screenPresent();
    state = SCENE_STORY_TO_BATTLE;
}

// Runs once the battle has wiped to black. The result, the opponent's number and the next script
// are all read from the battle, so it is destroyed last, after `screen` has moved to the base.
void storyBattleOut() {
    if (battleSceneWon(battle) != 0) {
        raiseProgress(battleSceneOpponentNumber(battle));
        openEvent(battleSceneNextScript(battle));
        screen = baseScreen;
        wipeIn(eventScreen());
        state = SCENE_STORY_TO_EVENT;
    } else {
        backToTitleOverBase();
    }
    destroyBattle();
    screenPresent();
}

// ---------------------------------------------------------------- staff mode

void openStaffEvent(const char* name) {
    staffEmptyScene = false;
    if (!named(name, STAFF_BATTLE_NAME)) {
        openEvent(name);
        return;
    }
    switch (readProgress()) {
    case 6:
        openEvent("ikacommnt");
        break;
    case 7:
        openEvent("ikabattle");
        break;
    case 8:
        openEvent("ikalose");
        break;
    default:
        // Nothing to say yet: a black scene that Enter ends.
        openEvent(nullptr);
        staffEmptyScene = true;
        break;
    }
}

void staffEventEnded() {
    // The empty scene runs no script, so the enemy name may be left from an earlier one. Without
    // the flag, that name could start a fight.
    if (!staffEmptyScene && named(eventEnemyName(), STAFF_BATTLE_NAME)) {
        createBattle(STAFF_PLAYER, STAFF_OPPONENT, RECORD_MODE_STAFF);
        if (battle != nullptr) {
            screen = battleSceneScreen(battle);
            closeEvent();
            screenPresent();
            state = SCENE_STAFF_BATTLE;
            return;
        }
    }
    // Reached when the script names no fight or the fight cannot be set up. The event stays open
    // under the wipe and SCENE_STAFF_TO_LIST closes it.
    staffEmptyScene = false;
    openList(TITLE_STAFF);
    wipeIn(selectScreen());
    state = SCENE_STAFF_TO_LIST;
}

void step(int32_t code) {
    switch (state) {
    case SCENE_START:
        start();
        break;
    case SCENE_LOGO:
        // The synthesizer reads its SoundFont while the logo stands, after
        // the window has shown it: the logo has no music.
        if (!musicStarted) {
            initMusic();
            musicStarted = true;
        }
        // logoStart was taken in start, so the time initMusic needs counts towards the 2500 ms.
        if (platformMilliseconds() - logoStart > LOGO_MILLISECONDS) {
            backToTitleOverBase();
        }
        break;
    case SCENE_TO_TITLE:
        if (wipeActive() != 0) {
            break;
        }
        // Only the way from a finished story still has an event open here; the logo, a lost battle
        // and a list arrive without one.
        closeEvent();
        screen = titleScreen();
        // The wipe, and perhaps a list's picture, was drawn on the base. It is cleared because
        // later wipes use it as their black picture.
        surfaceClear(baseScreen);
        state = SCENE_TITLE;
        myWordsTellOnce();
        break;
    case SCENE_TITLE: {
        // The scenes' ticks return 1 while they go on and 0 when they are done.
        if (titleTick(code) == 1) {
            break;
        }
        const int32_t choice = titleChoice();
        // A choice outside 0 to 3, such as -1, becomes the story, which keeps the index into LISTS
        // in range.
        chosenEntry = choice >= 0 && choice < 4 ? choice : TITLE_STORY;
        openList(chosenEntry);
        wipeIn(selectScreen());
        state = SCENE_TITLE_TO_LIST;
        break;
    }
    case SCENE_TITLE_TO_LIST:
        if (wipeActive() != 0) {
            break;
        }
        // The wipe was drawn on the title's surface, so the title may close only after `screen`
        // has moved to the list.
        screen = selectScreen();
        state = LISTS[chosenEntry].state;
        closeTitle();
        break;

    case SCENE_STORY_LIST:
    case SCENE_EXTRAS_LIST:
        if (code == INPUT_ESCAPE) {
            escapeFromList();
            break;
        }
        if (selectTick(code) == 1) {
            break;
        }
        // The event's name points into the list's entries, so the event is opened before the list
        // closes.
        openEvent(selectedEventName());
        screen = eventScreen();
        closeSelect();
        screenPresent();
        restartEventClock();
        // Two states share this case, and `state` still tells which one it was.
        state = state == SCENE_STORY_LIST ? SCENE_STORY_EVENT : SCENE_EXTRAS_EVENT;
        break;
    case SCENE_STORY_EVENT:
        if (eventTick(code) == 0) {
            storyEventEnded();
        }
        break;
    case SCENE_STORY_TO_BATTLE:
    case SCENE_EXTRAS_TO_BATTLE:
        if (wipeActive() != 0) {
            break;
        }
        screen = battleSceneScreen(battle);
        closeEvent();
        screenPresent();
        state = state == SCENE_STORY_TO_BATTLE ? SCENE_STORY_BATTLE : SCENE_EXTRAS_BATTLE;
        break;
    case SCENE_STORY_BATTLE:
        if (tickBattle(code) == 1) {
            break;
        }
        // The base is black at this point, so wiping it in fades the battle out.
        wipeIn(baseScreen);
        state = SCENE_STORY_BATTLE_OUT;
        break;
    case SCENE_STORY_BATTLE_OUT:
        if (wipeActive() == 0) {
            storyBattleOut();
        }
        break;
    case SCENE_STORY_TO_EVENT:
        if (wipeActive() != 0) {
            break;
        }
        screen = eventScreen();
        // The event was wiped in over the base, which must be black again for the end of the next
        // battle.
        surfaceClear(baseScreen);
        restartEventClock();
        state = SCENE_STORY_EVENT;
        break;

    case SCENE_TRAINING_LIST:
        if (code == INPUT_ESCAPE) {
            escapeFromList();
            break;
        }
        if (selectTick(code) == 1) {
            break;
        }
        createBattle(STORY_PLAYER, selectedCharacterFile(), RECORD_MODE_TRAINING, myWordsFor(selectedCharacterFile()));
        if (battle == nullptr) {
            break; // no fight to be had: the list stays
        }
        // The character file's name also belongs to the list, so the list closes only once the
        // battle has been created.
        closeSelect();
        screen = battleSceneScreen(battle);
        screenPresent();
        state = SCENE_TRAINING_BATTLE;
        break;
    case SCENE_TRAINING_BATTLE:
        if (tickBattle(code) == 1) {
            break;
        }
        // A win here does not raise the progress, nor does one in the extras. The battle stays
        // open because the wipe draws on its surface; SCENE_TRAINING_TO_LIST destroys it.
        openList(TITLE_TRAINING);
        wipeIn(selectScreen());
        screenPresent();
        state = SCENE_TRAINING_TO_LIST;
        break;
    case SCENE_TRAINING_TO_LIST:
        if (wipeActive() != 0) {
            break;
        }
        destroyBattle();
        screen = selectScreen();
        state = SCENE_TRAINING_LIST;
        break;

    case SCENE_EXTRAS_EVENT: {
        if (eventTick(code) == 1) {
            break;
        }
        const char* enemy = eventEnemyName();
        if (!named(enemy, END_NAME)) {
            // Here the script names the player's fighter as well, where the story has a fixed one.
            createBattle(eventPlayerName(), enemy, RECORD_MODE_EXTRAS);
        }
        if (battle == nullptr) {
            // The episode is over (or its fight cannot be set up): straight
            // back to the list, whose music starts again.
            openList(TITLE_EXTRAS);
            screen = selectScreen();
            closeEvent();
            screenPresent();
            state = SCENE_EXTRAS_LIST;
            break;
        }
        wipeIn(battleSceneScreen(battle));
        screenPresent();
        state = SCENE_EXTRAS_TO_BATTLE;
        break;
    }
    case SCENE_EXTRAS_BATTLE:
        if (tickBattle(code) == 1) {
            break;
        }
        openList(TITLE_EXTRAS);
        // There is no wipe on this way back, so the battle can go in the same tick, provided
        // `screen` moves before the present.
        destroyBattle();
        screen = selectScreen();
        screenPresent();
        state = SCENE_EXTRAS_LIST;
        break;

    case SCENE_STAFF_LIST:
        if (code == INPUT_ESCAPE) {
            escapeFromList();
            break;
        }
        if (selectTick(code) == 1) {
            break;
        }
        openStaffEvent(selectedEventName());
        screen = eventScreen();
        screenPresent();
        restartEventClock();
        state = SCENE_STAFF_EVENT;
        closeSelect();
        break;
    case SCENE_STAFF_EVENT:
        if (eventTick(code) == 0) {
            staffEventEnded();
        }
        break;
    case SCENE_STAFF_TO_LIST:
        if (wipeActive() != 0) {
            break;
        }
        closeEvent();
        screen = selectScreen();
        state = SCENE_STAFF_LIST;
        break;
    case SCENE_STAFF_BATTLE:
        if (tickBattle(code) == 1) {
            break;
        }
        // The result and number are read before the battle is destroyed. The raised progress is
        // what openStaffEvent reads the next time "ika" is chosen.
        if (battleSceneWon(battle) != 0) {
            raiseProgress(battleSceneOpponentNumber(battle));
            openEvent("ikagood");
        } else {
            openEvent("ikabad");
        }
        screen = eventScreen();
        screenPresent();
        destroyBattle();
        restartEventClock();
        state = SCENE_STAFF_EVENT;
        break;

    case SCENE_QUIT:
        quit();
        break;
    default:
        // 0 before the start, SCENE_FINISHED after the quit: nothing.
        break;
    }
}

} // namespace

void sceneTick(int32_t request) {
    if (request == SCENE_QUIT) {
        // After the quit nothing is left to release. The input code is still taken, and dropped.
        if (state == SCENE_FINISHED) {
            takeInputCode();
            return;
        }
        releaseHeld();
    }
    if (request != SCENE_KEEP) {
        state = request;
    }
    // Taken on each tick, even in states that ignore keys, so a key pressed during a wipe does not
    // reach the scene after it.
    const int32_t code = takeInputCode();
    if (startDrill()) {
        return;
    }
    step(code);
}

void sceneRestartLogoWait() {
    if (state == SCENE_LOGO) {
        logoStart = platformMilliseconds();
    }
}

int32_t sceneState() {
    return state;
}

Surface* currentScreen() {
    return screen;
}

// releaseHeld frees by this table, so it must match what step leaves open in each state. A new
// state that holds a scene needs a case here; the default of 0 would leave that scene open at the
// quit.
int32_t sceneStateHolds(int32_t s) {
    switch (s) {
    case SCENE_TO_TITLE:
    case SCENE_TITLE:
        return SCENE_HOLDS_TITLE;
    case SCENE_TITLE_TO_LIST:
        return SCENE_HOLDS_TITLE | SCENE_HOLDS_LIST;
    case SCENE_STORY_LIST:
    case SCENE_TRAINING_LIST:
    case SCENE_EXTRAS_LIST:
    case SCENE_STAFF_LIST:
        return SCENE_HOLDS_LIST;
    case SCENE_STORY_EVENT:
    case SCENE_STORY_TO_EVENT:
    case SCENE_EXTRAS_EVENT:
    case SCENE_STAFF_EVENT:
        return SCENE_HOLDS_EVENT;
    case SCENE_STORY_TO_BATTLE:
    case SCENE_EXTRAS_TO_BATTLE:
        return SCENE_HOLDS_EVENT | SCENE_HOLDS_BATTLE;
    case SCENE_STORY_BATTLE:
    case SCENE_STORY_BATTLE_OUT:
    case SCENE_TRAINING_BATTLE:
    case SCENE_EXTRAS_BATTLE:
    case SCENE_STAFF_BATTLE:
        return SCENE_HOLDS_BATTLE;
    case SCENE_TRAINING_TO_LIST:
        return SCENE_HOLDS_LIST | SCENE_HOLDS_BATTLE;
    case SCENE_STAFF_TO_LIST:
        return SCENE_HOLDS_EVENT | SCENE_HOLDS_LIST;
    default:
        return 0;
    }
}

// Asks the scenes themselves instead of `state`, so the result can be checked against
// sceneStateHolds.
int32_t sceneHeld() {
    int32_t held = 0;
    held |= titleIsOpen() != 0 ? SCENE_HOLDS_TITLE : 0;
    held |= selectIsOpen() != 0 ? SCENE_HOLDS_LIST : 0;
    held |= eventIsOpen() != 0 ? SCENE_HOLDS_EVENT : 0;
    held |= battle != nullptr ? SCENE_HOLDS_BATTLE : 0;
    held |= baseScreen != nullptr ? SCENE_HOLDS_BASE : 0;
    return held;
}

BattleScene* sceneBattle() {
    return battle;
}

// Closes every scene whatever the state says, unlike releaseHeld. Clearing musicStarted makes the
// next logo call initMusic again.
void sceneReset() {
    if (wipeActive() != 0) {
        platformKillTimer(WIPE_TIMER_ID);
    }
    wipeReset();
    closeTitle();
    closeSelect();
    closeEvent();
    destroyBattle();
    surfaceDestroy(baseScreen);
    baseScreen = nullptr;
    screen = nullptr;
    state = 0;
    logoStart = 0;
    musicStarted = false;
    chosenEntry = 0;
    staffEmptyScene = false;
    drillReset();
    myWordsClear();
}
