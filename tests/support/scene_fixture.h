#pragma once
// Game data for scene tests, on top of the battle fixture: the logo, title,
// character select frame, balloons, backgrounds and faces (each in a colour
// of its own), the title and list songs, three story chapters, training,
// extras and staff lists with their scripts, and the staff battle's fighters.
//
//   TempDir dir;
//   BattleFixture data = sceneFixtureDefault();
//   data.addText("char", sceneList({{"One", "c1", "story1"}}));
//   ASSERT_TRUE(sceneFixtureWrite(data));
//
// Story: "char" lists c1 (number 1), c2 (2) and c3 (7): story<n> names the
// opponent c<n>, after<n> (c<n>'s next script) ends with "#enemy,end".
// Extras "kuso": kuso1 fights c1 as s0a2, kuso2 ends at once ("end"),
// kuso3 fights c2 as s0a, kuso4 ends. Staff "staff": "staff1" (back to the
// list) and "ika" (the staff battle by progress). Training "trchar": c1, c2.

#include "support/battle_fixture.h"

#include <array>
#include <string>
#include <vector>

constexpr FixtureColor SCENE_LOGO_COLOR{200, 30, 30};
constexpr FixtureColor SCENE_TITLE_COLOR{90, 120, 150};
constexpr FixtureColor SCENE_SFRAME_COLOR{30, 90, 30};
constexpr FixtureColor SCENE_BALLOON_HIGH{240, 240, 200};
constexpr FixtureColor SCENE_BALLOON_LOW{200, 240, 240};
constexpr FixtureColor SCENE_BACK_COLORS[2] = {{60, 40, 100}, {100, 60, 40}};
constexpr FixtureColor SCENE_FACE_COLORS[2] = {{250, 120, 0}, {0, 120, 250}};
constexpr FixtureColor SCENE_BATTLEFACE_COLOR{120, 0, 120};
// A balloon: key colour FIXTURE_COPY_KEY with a body block 20..359 x 10..139.
constexpr int32_t SCENE_BALLOON_BODY_X = 20, SCENE_BALLOON_BODY_Y = 10;

// "name,file,event" lines.
std::string sceneList(const std::vector<std::array<std::string, 3>>& entries);

// Built once per process and copied.
BattleFixture sceneFixtureDefault();
// The same files as data.write() (ga, wa, ta, type in the working directory),
// with each member's compressed form kept for the next test in the process.
bool sceneFixtureWrite(const BattleFixture& data);
