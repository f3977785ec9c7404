#pragma once
// A fight on screen: frame, name plates, portraits with winks, hit-point
// icons, time bar, word and guide, hit animations and sounds.

#include "battle/battle.h"
#include "graphics/surface.h"

#include <cstdint>

struct BattleScene;
struct Battle;

// Phases of the scene.
constexpr int32_t BATTLE_SCENE_TYPING = 0;
constexpr int32_t BATTLE_SCENE_WON = 1;          // closing animation of a won fight
constexpr int32_t BATTLE_SCENE_LOST = 2;         // closing animation of a lost fight
constexpr int32_t BATTLE_SCENE_PLAYER_HIT = 3;   // the word's time ran out
constexpr int32_t BATTLE_SCENE_OPPONENT_HIT = 4; // a word was finished
constexpr int32_t BATTLE_SCENE_SPECIAL = 5;      // the third perfect word in a row
constexpr int32_t BATTLE_SCENE_FINISHED = -2;

// New bests of the fight just ended, marked beside its figures at the closing.
constexpr int32_t BATTLE_SCENE_BEST_SPEED = 1;    // keys a minute
constexpr int32_t BATTLE_SCENE_BEST_ACCURACY = 2;

// Null when the scene, its battle, the screen or the frame cannot be made.
BattleScene* battleSceneCreate(const char* playerFile, const char* opponentFile);
// As battleSceneCreate, the opponent fighting with the given words (battleCreateWithWords).
BattleScene* battleSceneCreateWithWords(const char* playerFile, const char* opponentFile, const BattleWords* words);
// 1 while the scene runs, 0 once it has finished.
int battleSceneTick(BattleScene* scene, int32_t code);
int battleSceneWon(const BattleScene* scene);
Surface* battleSceneScreen(BattleScene* scene);
int32_t battleSceneOpponentNumber(const BattleScene* scene);
const char* battleSceneNextScript(const BattleScene* scene);
// The current phase (a BATTLE_SCENE_ value) and the battle being shown
// (for tools and tests that watch a fight).
int32_t battleScenePhase(const BattleScene* scene);
Battle* battleSceneBattle(BattleScene* scene);
// 1 from the tick on which the fight was decided (the closing animation of a
// win or a loss runs, or has run), else 0.
int battleSceneDecided(const BattleScene* scene);
// Marks new bests (BATTLE_SCENE_BEST_ flags) beside the figures the closing
// shows in the word box; shown at once when the closing is already drawn.
void battleSceneMarkBests(BattleScene* scene, int32_t marks);
// Releases the battle, streams, surfaces and sounds; the music goes on.
void battleSceneDestroy(BattleScene* scene);
