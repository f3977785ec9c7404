// The battle scene: owns a Battle, its surfaces, its "ga" and "wa" streams and
// its sound bank; ticks the battle while the player types, draws the parts of
// the screen the battle marks as changed, runs the timed hit, special, win and
// loss animations, and lets both portraits blink.
//
// Screen layout (640 x 480): portraits 315 x 260 at (0, 83) and (326, 83),
// name plates at (75, 50) and (390, 50), hit-point icons along y 15, the time
// bar at (16, 443), the word at (19, 362) and its guide at (19, 396).

#include "battle/battle_scene.h"

#include "battle/battle.h"
#include "graphics/bitmap.h"
#include "graphics/screen.h"
#include "platform/platform.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t SCREEN_WIDTH = 640;
constexpr int32_t SCREEN_HEIGHT = 480;
constexpr int32_t PORTRAIT_WIDTH = 315;
constexpr int32_t PORTRAIT_HEIGHT = 260;
constexpr int32_t PORTRAIT_Y = 83;
constexpr int32_t PLAYER_X = 0;
constexpr int32_t OPPONENT_X = 326;
constexpr int32_t ICON_WIDTH = 21;
constexpr int32_t ICON_HEIGHT = 25;
constexpr int32_t ICON_Y = 15;
constexpr int32_t PLAYER_ICON_X = 290;   // icons go leftwards from here
constexpr int32_t OPPONENT_ICON_X = 330; // and rightwards from here
constexpr int32_t BAR_X = 16;
constexpr int32_t BAR_Y = 443;
// One unit of battleTimeLeft is a block 4 pixels wide, so 50 units paint x 16 to 215.
constexpr int32_t BAR_UNIT = 4;
constexpr int32_t BAR_HEIGHT = 21;
// Wider than the screen: 16 + 648 = 664, which restoreRect cuts to a width of 624.
constexpr int32_t BAR_RESTORE_WIDTH = 648;
constexpr int32_t TEXT_X = 19;
constexpr int32_t WORD_Y = 362;
constexpr int32_t GUIDE_Y = 396;
constexpr int32_t TEXT_WIDTH = 608;
constexpr int32_t FONT_HEIGHT = 20;
// The box starts 3 pixels left of and above the word, and its height of 69 takes it down to y 427,
// past the guide line that starts at 396.
constexpr int32_t TEXT_BOX_X = 16;
constexpr int32_t TEXT_BOX_Y = 359;
constexpr int32_t TEXT_BOX_HEIGHT = 69;

// The figures of the fight, shown in the word box while the closing pose stands.
constexpr char FIGURES_LINE_1[] = // 打鍵/分 %d%s　正確率 %d.%d％%s　ミス %d
    "\x91\xC5\x8C\xAE/\x95\xAA %d%s\x81@\x90\xB3\x8Am\x97\xA6 %d.%d\x81\x93%s\x81@\x83~\x83X %d";
// The literal is split before the A because a hex escape takes in every hex digit that follows;
// written together, \x98A would be one value too large for a char.
constexpr char FIGURES_LINE_2[] = // 完了した言葉 %d　最長連続 %d
    "\x8A\xAE\x97\xB9\x82\xB5\x82\xBD\x8C\xBE\x97t %d\x81@\x8D\xC5\x92\xB7\x98" "A\x91\xB1 %d";
constexpr char NEW_BEST_MARK[] = " \x81\x9A\x90V\x8BL\x98^"; // " ★新記録"

// Both delays count from the start of the phase, not from each other: the damage pose appears
// after 500 ms and stands for about 1500 ms until the phase ends at 2000.
constexpr uint32_t STEP_DELAY = 500;
constexpr uint32_t PHASE_DELAY = 2000;
constexpr uint32_t WINK_LENGTH = 100;

constexpr int32_t SOUND_TYPE = 0;
constexpr int32_t SOUND_MISS = 1;
constexpr int32_t SOUND_WIN = 2;
constexpr int32_t SOUND_LOSE = 3;
constexpr int32_t SOUND_SPECIAL = 4;
constexpr int32_t SOUND_ATTACK = 5;
constexpr int32_t SOUND_DAMAGE = 6;
// Indexed by the SOUND_ values above, so the order of the names must follow those numbers.
constexpr const char* SOUND_MEMBERS[SOUND_SLOT_COUNT] = {
    "type.wgz", "miss.wgz", "win.wgz", "lose.wgz", "special.wgz", "attack.wgz", "damage.wgz",
};

// Blink states of a portrait.
constexpr int32_t BLINK_UNDRAWN = 0;
constexpr int32_t BLINK_OPEN = 1;
constexpr int32_t BLINK_WINK = 2;

// A delay has passed once the clock is more than its length past the start;
// the difference is taken first so that the wrap of the clock does no harm.
bool delayPassed(uint32_t start, uint32_t length) { return platformMilliseconds() - start > length; }

// Milliseconds until a wink falls due. Each side draws its own value, and a new one after every
// wink, so the two portraits keep no common rhythm.
int32_t blinkInterval() { return 1000 + randomScale(randomNext(), 2000); }

} // namespace

// Allocated with calloc and released with free: no constructor or destructor runs, so the members
// must stay plain data for which all zero bytes are a valid empty state. The scene owns the
// battle, both streams and all the surfaces; releaseScene gives them back.
struct BattleScene {
    // Becomes 1 when the closing of a won fight has run its time, about two seconds after decided
    // does.
    int32_t won;
    int32_t phase;
    // The two uses share the value 0: it means BLINK_UNDRAWN while typing and "first picture not
    // drawn" in an animation. Changing phase therefore has to reset it.
    int32_t step;          // animation step; while typing, the player's blink state
    int32_t opponentBlink;
    SoundBank sounds;
    uint32_t phaseTimer;   // phase start; while typing, the player's blink timer
    uint32_t opponentBlinkTimer;
    int32_t playerBlinkInterval;
    int32_t opponentBlinkInterval;
    Battle* battle;
    MemberStream* graphics;
    MemberStream* soundStream;
    // The composed picture. Portraits, icons, bar and texts are painted straight into it, and it
    // also carries the font for the texts.
    Surface* screen;
    Surface* playerWink;
    Surface* opponentWink;
    Surface* playerStand;
    Surface* opponentStand;
    // The background without anything drawn on it; restoreRect copies from here to erase parts of
    // the screen.
    Surface* frame;
    Surface* noteTip;
    int32_t bestMarks;     // BATTLE_SCENE_BEST_ flags of the fight's figures
    int32_t decided;       // the closing of a win or a loss has begun
};

namespace {

// Does nothing when the target or name is null or the member does not open: the target keeps its
// old content and the caller is not told. Closing after each picture leaves the shared stream
// ready for the next name.
void drawMember(Surface* target, int32_t x, int32_t y, MemberStream* stream, const char* name, bool keyed) {
    if (target == nullptr || name == nullptr || streamOpenMember(stream, name) != 1) {
        return;
    }
    if (keyed) {
        bitmapLoadKeyed(target, x, y, stream);
    } else {
        bitmapLoad(target, x, y, stream);
    }
    streamCloseMember(stream);
}

void restoreRect(BattleScene* scene, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The frame and the screen are the same size: a rectangle reaching past the
    // right edge is cut there.
    if (x + w > SCREEN_WIDTH) {
        // For the time bar, x 16 and w 648 give 640 - 16 = 624.
        w = SCREEN_WIDTH - x;
    }
    surfaceCopy(scene->screen, scene->frame, x, y, x, y, w, h);
}

// Rounds up: 1 and 10 points give one icon, 11 give two. The sum is taken in 64 bits so that
// adding 9 to the largest hit points cannot overflow.
int32_t iconCount(int32_t hitPoints) {
    // One icon per started ten hit points; none at 0 or below.
    const int64_t count = (int64_t{hitPoints} + 9) / 10;
    // Far below zero the quotient itself is negative, -30 giving -21 / 10 = -2, so it is raised to
    // 0 here.
    return count > 0 ? static_cast<int32_t>(count > INT32_MAX ? INT32_MAX : count) : 0;
}

// Erases what the battle has marked as changed. The hit-point icons are also redrawn and their
// mark cleared here, while the time bar and texts are only wiped and keep their marks, which tell
// battleSceneDrawHud to paint them. The two therefore run in this order, restore first.
void battleSceneRestoreHud(BattleScene* scene) {
    Battle* battle = scene->battle;
    if (battleNeedsRedraw(battle, BATTLE_REDRAW_HIT_POINTS)) {
        restoreRect(scene, 15, ICON_Y, 296, ICON_HEIGHT);
        restoreRect(scene, 330, ICON_Y, 296, ICON_HEIGHT);
        if (scene->noteTip != nullptr) {
            // Icons past the screen's edge are never drawn, so the rows stop there.
            int32_t player = iconCount(battleHitPoints(battle, BATTLE_PLAYER));
            // 290 / 21 + 1 = 14 icons, the leftmost at x 17. The row is full from 131 hit points
            // up and looks the same above that.
            if (player > PLAYER_ICON_X / ICON_WIDTH + 1) {
                player = PLAYER_ICON_X / ICON_WIDTH + 1;
            }
            for (int32_t i = 0; i < player; ++i) {
                surfaceCopyKeyed(scene->screen, scene->noteTip, PLAYER_ICON_X - ICON_WIDTH * i, ICON_Y, 0, 0,
                                 ICON_WIDTH, ICON_HEIGHT);
            }
            int32_t opponent = iconCount(battleHitPoints(battle, BATTLE_OPPONENT));
            // Rounded up so that an icon cut by the right edge still counts: (640 - 330 + 20) / 21
            // = 15, the last one starting at x 624.
            const int32_t opponentFit = (SCREEN_WIDTH - OPPONENT_ICON_X + ICON_WIDTH - 1) / ICON_WIDTH;
            if (opponent > opponentFit) {
                opponent = opponentFit;
            }
            for (int32_t i = 0; i < opponent; ++i) {
                surfaceCopyKeyed(scene->screen, scene->noteTip, OPPONENT_ICON_X + ICON_WIDTH * i, ICON_Y, 0, 0,
                                 ICON_WIDTH, ICON_HEIGHT);
            }
        }
        battleClearRedraw(battle, BATTLE_REDRAW_HIT_POINTS);
    }
    if (battleNeedsRedraw(battle, BATTLE_REDRAW_TIME_BAR)) {
        // The whole bar is wiped, not just its end, because the painting starts again from the
        // left with however many units remain.
        restoreRect(scene, BAR_X, BAR_Y, BAR_RESTORE_WIDTH, BAR_HEIGHT);
    }
    if (battleNeedsRedraw(battle, BATTLE_REDRAW_TEXTS)) {
        restoreRect(scene, 16, 359, TEXT_WIDTH, 69);
    }
}

// Paints over the background that battleSceneRestoreHud has just wiped; without that call a
// shorter bar would keep its old end and new text would lie over the old. Clearing the marks here
// completes the pair.
void battleSceneDrawHud(BattleScene* scene) {
    Battle* battle = scene->battle;
    if (battleNeedsRedraw(battle, BATTLE_REDRAW_TIME_BAR)) {
        // Units past the screen's right edge are not drawn, so the loop ends there.
        int32_t units = battleTimeLeft(battle);
        // (640 - 16 + 3) / 4 = 156 units, the last covering x 636 to 639.
        const int32_t fit = (SCREEN_WIDTH - BAR_X + BAR_UNIT - 1) / BAR_UNIT;
        if (units > fit) {
            units = fit;
        }
        for (int32_t i = 0; i < units; ++i) {
            surfaceFillRect(scene->screen, BAR_X + BAR_UNIT * i, BAR_Y, BAR_UNIT, BAR_HEIGHT, 255, 0, 0);
        }
        battleClearRedraw(battle, BATTLE_REDRAW_TIME_BAR);
    }
    if (battleNeedsRedraw(battle, BATTLE_REDRAW_TEXTS)) {
        surfaceDrawText(scene->screen, battleDisplayText(battle), TEXT_X, WORD_Y, TEXT_WIDTH);
        surfaceDrawText(scene->screen, battleGuideText(battle), TEXT_X, GUIDE_Y, TEXT_WIDTH);
        battleClearRedraw(battle, BATTLE_REDRAW_TEXTS);
    }
}

// Standing and winking portraits come from surfaces filled at creation; the other poses are read
// from the stream on every call. The member is opened in all cases because that also tells whether
// the character has a picture for the pose.
void battleSceneDrawPortrait(BattleScene* scene, int32_t side, int32_t pose) {
    const int32_t x = side == BATTLE_PLAYER ? PLAYER_X : OPPONENT_X;
    Surface* stand = side == BATTLE_PLAYER ? scene->playerStand : scene->opponentStand;
    Surface* wink = side == BATTLE_PLAYER ? scene->playerWink : scene->opponentWink;
    const char* name = battlePicture(scene->battle, side, pose);
    const bool opened = name != nullptr && streamOpenMember(scene->graphics, name) == 1;
    // A pose with no name or no readable picture falls back to the standing portrait, so an
    // animation still shows the fighter.
    if (pose == POSE_STAND || !opened) {
        if (stand != nullptr) {
            surfaceCopy(scene->screen, stand, x, PORTRAIT_Y, 0, 0, PORTRAIT_WIDTH, PORTRAIT_HEIGHT);
        }
    } else if (pose == POSE_WINK) {
        // Only what differs from the standing portrait is drawn over it.
        if (wink != nullptr) {
            surfaceCopyKeyed(scene->screen, wink, x, PORTRAIT_Y, 0, 0, PORTRAIT_WIDTH, PORTRAIT_HEIGHT);
        }
    } else {
        bitmapLoad(scene->screen, x, PORTRAIT_Y, scene->graphics);
    }
    // Closes on every branch, also when the picture came from a surface and the stream was opened
    // just to test for it.
    if (opened) {
        streamCloseMember(scene->graphics);
    }
    // In the animations this is the call that brings the icons up to date after a hit. A marked
    // time bar or text is wiped here and stays blank until typing resumes, since
    // battleSceneDrawHud runs only in that phase.
    battleSceneRestoreHud(scene);
}

// One side's blink: the portrait is drawn when undrawn, winks at random
// intervals while blinking is on, and a wink always ends after 100 ms.
void updateBlinkSide(BattleScene* scene, int32_t side, int32_t* state, uint32_t* timer, int32_t* interval) {
    if (*state == BLINK_UNDRAWN) {
        battleSceneDrawPortrait(scene, side, POSE_STAND);
        *state = BLINK_OPEN;
        *timer = platformMilliseconds();
        *interval = blinkInterval();
    } else if (*state == BLINK_OPEN) {
        // The option is asked only before a wink starts, so switching it off during a wink does
        // not leave the eyes shut.
        if (optionFlag(OPTION_BLINK) == 1 && delayPassed(*timer, static_cast<uint32_t>(*interval))) {
            battleSceneDrawPortrait(scene, side, POSE_WINK);
            *timer = platformMilliseconds();
            *state = BLINK_WINK;
            // Presented here because battleSceneTick returns without presenting when the battle
            // itself has not changed.
            screenPresent();
        }
    } else if (*state == BLINK_WINK) {
        if (delayPassed(*timer, WINK_LENGTH)) {
            // The timer stays at the wink's start: the next wink falls due an
            // interval after this one began.
            battleSceneDrawPortrait(scene, side, POSE_STAND);
            *state = BLINK_OPEN;
            *interval = blinkInterval();
            screenPresent();
        }
    }
}

// May run only in the typing phase: the player's side borrows step and phaseTimer, which belong to
// the animation in every other phase.
void battleSceneUpdateBlink(BattleScene* scene) {
    updateBlinkSide(scene, BATTLE_PLAYER, &scene->step, &scene->phaseTimer, &scene->playerBlinkInterval);
    updateBlinkSide(scene, BATTLE_OPPONENT, &scene->opponentBlink, &scene->opponentBlinkTimer,
                    &scene->opponentBlinkInterval);
}

// Keyed drawing at the portraits' own position, so it has to follow the portraits or they would
// cover it. Null leaves that side without lettering, as the special does for the opponent.
void drawLettering(BattleScene* scene, const char* player, const char* opponent) {
    if (player != nullptr) {
        drawMember(scene->screen, PLAYER_X, PORTRAIT_Y, scene->graphics, player, true);
    }
    if (opponent != nullptr) {
        drawMember(scene->screen, OPPONENT_X, PORTRAIT_Y, scene->graphics, opponent, true);
    }
}

// The word box holds the fight's figures: drawn over the restored box, so
// that the last word and its guide are gone.
void drawFigures(BattleScene* scene) {
    const BattleFigures* f = battleFigures(scene->battle);
    if (f == nullptr) {
        return;
    }
    restoreRect(scene, TEXT_BOX_X, TEXT_BOX_Y, TEXT_WIDTH, TEXT_BOX_HEIGHT);
    // In tenths of a percent, so 987 is split into 98 and 7 and printed as 98.7.
    const int32_t accuracy = figuresAccuracyTenths(f);
    char line[160];
    // Each mark is an extra %s that receives an empty text when its flag is not set. snprintf cuts
    // a line that outgrows the buffer and still ends it.
    std::snprintf(line, sizeof line, FIGURES_LINE_1, figuresKeysPerMinute(f),
                  (scene->bestMarks & BATTLE_SCENE_BEST_SPEED) != 0 ? NEW_BEST_MARK : "", accuracy / 10,
                  accuracy % 10, (scene->bestMarks & BATTLE_SCENE_BEST_ACCURACY) != 0 ? NEW_BEST_MARK : "",
                  f->keysMissed);
    surfaceDrawText(scene->screen, line, TEXT_X, WORD_Y, TEXT_WIDTH);
    std::snprintf(line, sizeof line, FIGURES_LINE_2, f->wordsFinished, f->longestRun);
    surfaceDrawText(scene->screen, line, TEXT_X, GUIDE_Y, TEXT_WIDTH);
}

// Step 0 is the undrawn state of the player's blink, so both sides are now undrawn and the next
// typing tick replaces the attack and damage poses with the standing portraits.
void backToTyping(BattleScene* scene) {
    scene->step = 0;
    scene->phase = BATTLE_SCENE_TYPING;
    scene->opponentBlink = BLINK_UNDRAWN;
    scene->opponentBlinkTimer = platformMilliseconds();
}

// One tick of an animation phase; true when something was drawn.
bool battleSceneAnimate(BattleScene* scene) {
    bool drawn = false;
    const int32_t phase = scene->phase;
    // These three have a second picture and lead back to typing; the win and loss have one picture
    // and end the scene.
    const bool hit = phase == BATTLE_SCENE_OPPONENT_HIT || phase == BATTLE_SCENE_PLAYER_HIT ||
                     phase == BATTLE_SCENE_SPECIAL;
    // Runs on the tick after the phase was set, as battleSceneTick only prepares step and timer
    // when the battle reports a result.
    if (scene->step == 0) {
        switch (phase) {
        case BATTLE_SCENE_OPPONENT_HIT:
            battleSceneDrawPortrait(scene, BATTLE_PLAYER, POSE_ATTACK);
            playSoundEffect(&scene->sounds, SOUND_ATTACK);
            break;
        case BATTLE_SCENE_PLAYER_HIT:
            battleSceneDrawPortrait(scene, BATTLE_OPPONENT, POSE_ATTACK);
            playSoundEffect(&scene->sounds, SOUND_DAMAGE);
            break;
        case BATTLE_SCENE_SPECIAL:
            battleSceneDrawPortrait(scene, BATTLE_PLAYER, POSE_SPECIAL);
            playSoundEffect(&scene->sounds, SOUND_SPECIAL);
            drawLettering(scene, "spfont.bgz", nullptr);
            break;
        case BATTLE_SCENE_WON:
            battleSceneDrawPortrait(scene, BATTLE_PLAYER, POSE_WIN);
            battleSceneDrawPortrait(scene, BATTLE_OPPONENT, POSE_LOSE);
            playSoundEffect(&scene->sounds, SOUND_WIN);
            drawLettering(scene, "winfont.bgz", "losefont.bgz");
            // Must come after both portraits: battleSceneDrawPortrait restores the marked parts of
            // the screen, and a text mark still set would wipe the figures again.
            drawFigures(scene);
            break;
        default: // BATTLE_SCENE_LOST
            battleSceneDrawPortrait(scene, BATTLE_PLAYER, POSE_LOSE);
            battleSceneDrawPortrait(scene, BATTLE_OPPONENT, POSE_WIN);
            playSoundEffect(&scene->sounds, SOUND_LOSE);
            drawLettering(scene, "losefont.bgz", "winfont.bgz");
            drawFigures(scene);
            break;
        }
        scene->step = 1;
        drawn = true;
    } else if (scene->step == 1 && hit && delayPassed(scene->phaseTimer, STEP_DELAY)) {
        // The special strikes the opponent just as an ordinary hit does, so only a time-out shows
        // the player damaged.
        if (phase == BATTLE_SCENE_PLAYER_HIT) {
            battleSceneDrawPortrait(scene, BATTLE_PLAYER, POSE_DAMAGE);
        } else {
            battleSceneDrawPortrait(scene, BATTLE_OPPONENT, POSE_DAMAGE);
        }
        scene->step = 2;
        drawn = true;
    }
    // Tested apart from the steps, so a late tick can both draw and end the phase: if the first
    // one comes 2100 ms after the start, the attack pose is drawn and the damage pose is skipped.
    if (delayPassed(scene->phaseTimer, PHASE_DELAY)) {
        if (hit) {
            backToTyping(scene);
        } else {
            // From here on step no longer tells that the closing was drawn; battleSceneMarkBests
            // relies on decided and the finished phase instead.
            scene->step = 0;
            if (phase == BATTLE_SCENE_WON) {
                scene->won = 1;
            }
            scene->phase = BATTLE_SCENE_FINISHED;
        }
    }
    return drawn;
}

// Accepted keys, misses and any other result keep the scene typing.
int32_t phaseForResult(int result) {
    switch (result) {
    case BATTLE_HIT:
        return BATTLE_SCENE_OPPONENT_HIT;
    case BATTLE_TIME_OUT:
        return BATTLE_SCENE_PLAYER_HIT;
    case BATTLE_SPECIAL:
        return BATTLE_SCENE_SPECIAL;
    case BATTLE_WON:
        return BATTLE_SCENE_WON;
    case BATTLE_LOST:
        return BATTLE_SCENE_LOST;
    default:
        return BATTLE_SCENE_TYPING;
    }
}

void destroySurface(Surface* surface) {
    if (surface != nullptr) {
        surfaceDestroy(surface);
    }
}

// Also takes a half-built scene: whatever has not been made yet is null from the zero fill and is
// skipped. The font is released through the screen surface, so that comes before the screen is
// destroyed.
void releaseScene(BattleScene* scene) {
    if (scene->battle != nullptr) {
        battleDestroy(scene->battle);
    }
    if (scene->graphics != nullptr) {
        streamDestroy(scene->graphics);
    }
    if (scene->soundStream != nullptr) {
        streamDestroy(scene->soundStream);
    }
    if (scene->screen != nullptr) {
        surfaceReleaseFont(scene->screen);
    }
    destroySurface(scene->noteTip);
    destroySurface(scene->screen);
    destroySurface(scene->playerWink);
    destroySurface(scene->opponentWink);
    destroySurface(scene->playerStand);
    destroySurface(scene->opponentStand);
    destroySurface(scene->frame);
    // Stops the effect that may still be playing before its buffer goes.
    releaseSoundEffects(&scene->sounds);
    std::free(scene);
}

} // namespace

BattleScene* battleSceneCreate(const char* playerFile, const char* opponentFile) {
    return battleSceneCreateWithWords(playerFile, opponentFile, nullptr);
}

// Only the screen, the frame and the battle are required. The other surfaces may be null, and the
// drawing code tests for that, so the fight then runs without those pictures. The battle is made
// before any picture is loaded because it supplies the member names.
BattleScene* battleSceneCreateWithWords(const char* playerFile, const char* opponentFile, const BattleWords* words) {
    // Zero-filled: empty sound slots and no surfaces yet.
    auto* scene = static_cast<BattleScene*>(std::calloc(1, sizeof(BattleScene)));
    if (scene == nullptr) {
        return nullptr;
    }
    scene->noteTip = surfaceCreate(ICON_WIDTH, ICON_HEIGHT);
    scene->screen = surfaceCreate(SCREEN_WIDTH, SCREEN_HEIGHT);
    scene->playerWink = surfaceCreate(PORTRAIT_WIDTH, PORTRAIT_HEIGHT);
    scene->opponentWink = surfaceCreate(PORTRAIT_WIDTH, PORTRAIT_HEIGHT);
    scene->playerStand = surfaceCreate(PORTRAIT_WIDTH, PORTRAIT_HEIGHT);
    scene->opponentStand = surfaceCreate(PORTRAIT_WIDTH, PORTRAIT_HEIGHT);
    scene->frame = surfaceCreate(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (scene->screen == nullptr || scene->frame == nullptr) {
        releaseScene(scene);
        return nullptr;
    }
    surfaceClear(scene->screen);
    surfaceSetFont(scene->screen, FONT_HEIGHT);

    scene->battle = battleCreateWithWords(playerFile, opponentFile, words);
    if (scene->battle == nullptr) {
        releaseScene(scene);
        return nullptr;
    }
    scene->graphics = streamCreate("ga");
    scene->soundStream = streamCreate("wa");

    drawMember(scene->noteTip, 0, 0, scene->graphics, "notetip.bgz", false);
    drawMember(scene->frame, 0, 0, scene->graphics, "frame.bgz", false);
    // The name plates go onto the screen afterwards and are not part of the frame, so restoring a
    // rectangle that touches them would erase them. The icon row ends at y 39, above the plates at
    // y 50.
    surfaceCopy(scene->screen, scene->frame, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);

    drawMember(scene->screen, 75, 50, scene->graphics, battleNamePlate(scene->battle, BATTLE_PLAYER), true);
    drawMember(scene->screen, 390, 50, scene->graphics, battleNamePlate(scene->battle, BATTLE_OPPONENT), true);

    drawMember(scene->opponentStand, 0, 0, scene->graphics,
               battlePicture(scene->battle, BATTLE_OPPONENT, POSE_STAND), false);
    drawMember(scene->playerStand, 0, 0, scene->graphics, battlePicture(scene->battle, BATTLE_PLAYER, POSE_STAND),
               false);
    drawMember(scene->opponentWink, 0, 0, scene->graphics,
               battlePicture(scene->battle, BATTLE_OPPONENT, POSE_WINK), false);
    drawMember(scene->playerWink, 0, 0, scene->graphics, battlePicture(scene->battle, BATTLE_PLAYER, POSE_WINK),
               false);

    for (int32_t slot = 0; slot < SOUND_SLOT_COUNT; ++slot) {
        loadSoundEffect(&scene->sounds, scene->soundStream, slot, SOUND_MEMBERS[slot]);
    }

    scene->won = 0;
    scene->phase = BATTLE_SCENE_TYPING;
    // With both sides undrawn, the first typing tick draws the standing portraits.
    scene->step = 0;
    scene->opponentBlink = BLINK_UNDRAWN;

    playMusic(scene->soundStream, battleMusic(scene->battle));
    return scene;
}

// The code reaches the battle only in the typing phase; what is typed during an animation is
// dropped, and the battle is not ticked until the animation is over. A null scene reads as
// finished.
int battleSceneTick(BattleScene* scene, int32_t code) {
    if (scene == nullptr) {
        return 0;
    }
    switch (scene->phase) {
    case BATTLE_SCENE_TYPING: {
        const int result = battleTick(scene->battle, code);
        // Comes before the redraw below because a portrait drawn here may wipe the marked bar and
        // texts; their marks stay set, so battleSceneDrawHud paints them again.
        battleSceneUpdateBlink(scene);
        // With nothing changed there is no sound, no new phase and nothing to present; a wink has
        // already presented itself.
        if (battleTakeChanged(scene->battle) == 0) {
            return 1;
        }
        if (result == BATTLE_ACCEPTED) {
            playSoundEffect(&scene->sounds, SOUND_TYPE);
        } else if (result == BATTLE_MISS) {
            playSoundEffect(&scene->sounds, SOUND_MISS);
        }
        scene->phase = phaseForResult(result);
        if (scene->phase == BATTLE_SCENE_WON || scene->phase == BATTLE_SCENE_LOST) {
            // Set before the first closing picture is drawn, so a caller that sees it after this
            // tick can still pass the best marks in time to join that picture.
            scene->decided = 1;
        }
        if (scene->phase == BATTLE_SCENE_TYPING) {
            battleSceneRestoreHud(scene);
            battleSceneDrawHud(scene);
        } else {
            // Until now step held the player's blink state, usually BLINK_OPEN, which is 1. Left
            // alone, it would read as animation step 1 and the first picture and its sound would
            // be skipped.
            scene->step = 0;
            scene->phaseTimer = platformMilliseconds();
        }
        screenPresent();
        return 1;
    }
    case BATTLE_SCENE_WON:
    case BATTLE_SCENE_LOST:
    case BATTLE_SCENE_PLAYER_HIT:
    case BATTLE_SCENE_OPPONENT_HIT:
    case BATTLE_SCENE_SPECIAL:
        // Presented only when a step drew something: the frames between the
        // steps look the same.
        if (battleSceneAnimate(scene)) {
            screenPresent();
        }
        return 1;
    case BATTLE_SCENE_FINISHED:
        return 0;
    default:
        battleSceneRestoreHud(scene);
        scene->phase = BATTLE_SCENE_TYPING;
        screenPresent();
        return 1;
    }
}

int battleSceneDecided(const BattleScene* scene) { return scene != nullptr ? scene->decided : 0; }

// Equal marks return at once, so repeated calls with the same value cost no redraw. The new value
// replaces the old flags instead of adding to them.
void battleSceneMarkBests(BattleScene* scene, int32_t marks) {
    if (scene == nullptr || scene->bestMarks == marks) {
        return;
    }
    scene->bestMarks = marks;
    // Before the closing's first picture the marks simply join it.
    const bool closingDrawn = (scene->phase == BATTLE_SCENE_WON || scene->phase == BATTLE_SCENE_LOST) && scene->step != 0;
    // Three cases: before the first closing picture the value is just stored, while the closing
    // stands the figures are redrawn, and after it the finished phase together with decided stands
    // in for step, which is 0 again.
    if (closingDrawn || (scene->decided != 0 && scene->phase == BATTLE_SCENE_FINISHED)) {
        drawFigures(scene);
        screenPresent();
    }
}

// Stays 0 while the winning animation still runs; battleSceneDecided answers earlier but does not
// tell a win from a loss.
int battleSceneWon(const BattleScene* scene) { return scene != nullptr ? scene->won : 0; }

// The surface stays the scene's property and is gone after battleSceneDestroy.
Surface* battleSceneScreen(BattleScene* scene) { return scene != nullptr ? scene->screen : nullptr; }

int32_t battleSceneOpponentNumber(const BattleScene* scene) {
    return scene != nullptr ? battleOpponentNumber(scene->battle) : 0;
}

const char* battleSceneNextScript(const BattleScene* scene) {
    return scene != nullptr ? battleNextScript(scene->battle) : "";
}

// Null reads as finished, in line with battleSceneTick returning 0 for it, so a loop waiting for
// the end stops.
int32_t battleScenePhase(const BattleScene* scene) { return scene != nullptr ? scene->phase : BATTLE_SCENE_FINISHED; }

// Borrowed like the screen: the scene destroys the battle itself, so the caller must not.
Battle* battleSceneBattle(BattleScene* scene) { return scene != nullptr ? scene->battle : nullptr; }

void battleSceneDestroy(BattleScene* scene) {
    if (scene != nullptr) {
        releaseScene(scene);
    }
}
