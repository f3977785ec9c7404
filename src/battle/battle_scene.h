#pragma once
// A fight on screen: frame, name plates, portraits with winks, hit-point
// icons, time bar, word and guide, hit animations and sounds.

#include "graphics/surface.h"

#include <cstdint>

struct BattleScene;

// Null when the scene, its battle, the screen or the frame cannot be made.
BattleScene* battleSceneCreate(const char* playerFile, const char* opponentFile);
// 1 while the scene runs, 0 once it has finished.
int battleSceneTick(BattleScene* scene, int32_t code);
int battleSceneWon(const BattleScene* scene);
Surface* battleSceneScreen(BattleScene* scene);
int32_t battleSceneOpponentNumber(const BattleScene* scene);
const char* battleSceneNextScript(const BattleScene* scene);
void battleSceneDestroy(BattleScene* scene);
