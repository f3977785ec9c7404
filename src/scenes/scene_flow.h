#pragma once
// The game's spine: one state machine stepped by every frame tick, opening,
// stepping and closing the logo, title, character lists, event scenes and
// battles, and choosing the surface on screen.

#include "graphics/surface.h"

struct BattleScene;

#include <cstdint>

constexpr int32_t SCENE_KEEP = 0;
constexpr int32_t SCENE_START = 1;
constexpr int32_t SCENE_STORY_BATTLE = 2;
constexpr int32_t SCENE_STORY_LIST = 3;
constexpr int32_t SCENE_STORY_EVENT = 4;
constexpr int32_t SCENE_STORY_TO_BATTLE = 5;
constexpr int32_t SCENE_STORY_BATTLE_OUT = 6;
constexpr int32_t SCENE_STORY_TO_EVENT = 7;
constexpr int32_t SCENE_TITLE = 9;
constexpr int32_t SCENE_TITLE_TO_LIST = 16;
constexpr int32_t SCENE_STAFF_LIST = 17;
constexpr int32_t SCENE_STAFF_EVENT = 18;
constexpr int32_t SCENE_STAFF_TO_LIST = 19;
constexpr int32_t SCENE_STAFF_BATTLE = 20;
constexpr int32_t SCENE_TRAINING_TO_LIST = 21;
constexpr int32_t SCENE_TRAINING_BATTLE = 22;
constexpr int32_t SCENE_TRAINING_LIST = 23;
constexpr int32_t SCENE_EXTRAS_EVENT = 24;
constexpr int32_t SCENE_EXTRAS_BATTLE = 25;
constexpr int32_t SCENE_EXTRAS_TO_BATTLE = 32;
constexpr int32_t SCENE_EXTRAS_LIST = 33;
constexpr int32_t SCENE_TO_TITLE = 34;
constexpr int32_t SCENE_LOGO = 35;
constexpr int32_t SCENE_QUIT = 255;
constexpr int32_t SCENE_FINISHED = 1028;

// One frame: request SCENE_KEEP every frame, SCENE_START once at window
// creation, SCENE_QUIT once at window destruction.
void sceneTick(int32_t request);
int32_t sceneState();
// While the logo stands, its 2500 ms start again now: after a box that the
// player had to close over it (no tick runs while a box is open).
void sceneRestartLogoWait();
// The surface that painting copies to the window; null before the start.
Surface* currentScreen();

// What the flow holds open: the title (T), a character list (L), an event
// scene (E), a battle (B) and the base screen.
constexpr int32_t SCENE_HOLDS_TITLE = 1;
constexpr int32_t SCENE_HOLDS_LIST = 2;
constexpr int32_t SCENE_HOLDS_EVENT = 4;
constexpr int32_t SCENE_HOLDS_BATTLE = 8;
constexpr int32_t SCENE_HOLDS_BASE = 16;
// What is open now, read from the scenes themselves.
int32_t sceneHeld();
// What a state holds by the flow's rules (the base screen not included);
// SCENE_TO_TITLE may also hold the event scene it came from.
int32_t sceneStateHolds(int32_t state);
// The running battle, or null (tools and tests that play the game).
BattleScene* sceneBattle();
// Back to the state of a fresh process, releasing whatever is open (tests).
void sceneReset();
