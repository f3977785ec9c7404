// The CPU work of one accepted key in a running battle, from the key to the
// presented frame: battleSceneTick with the key, the word's redraw and the
// present into the headless backend. Beside it, its parts as references:
// presenting an unchanged screen, and a frame with no key and no change.

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "graphics/screen.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "support/battle_fixture.h"
#include "support/temp_dir.h"
#include "typing/kana_table.h"
#include "typing/typing_matcher.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

Surface* shownSurface = nullptr;

int benchWindowProc(const PlatformEvent& event) {
    if (event.type == PLATFORM_EVENT_PAINT && shownSurface != nullptr) {
        platformPresent(shownSurface->pixels, shownSurface->width, shownSurface->height, shownSurface->stride * 3);
    }
    return 1;
}

// A battle with one long word (20 kana) that never runs out of time: the
// clock stands still.
struct RunningBattle {
    std::unique_ptr<TempDir> dir;
    BattleScene* scene = nullptr;
    Battle* battle = nullptr;

    RunningBattle() {
        headlessReset();
        settingsReset();
        kanaTableReset();
        dir = std::make_unique<TempDir>();
        BattleFixture data = battleFixtureDefault();
        data.addCharacter("long", {{"number", "9"}},
                          {{"AIUEO AIUEO AIUEO AIUEO", FIXTURE_AIUEO FIXTURE_AIUEO FIXTURE_AIUEO FIXTURE_AIUEO}});
        if (!data.write() || kanaTableLoad() != 1) {
            std::abort();
        }
        PlatformWindowDesc desc;
        desc.title = "bench";
        desc.iconRgba = nullptr;
        desc.menuBar = nullptr;
        desc.proc = benchWindowProc;
        platformCreateWindow(desc);
        headlessSetClock(1000);
        scene = battleSceneCreate("s0a", "long");
        if (scene == nullptr) {
            std::abort();
        }
        battle = battleSceneBattle(scene);
        shownSurface = battleSceneScreen(scene);
        battleSceneTick(scene, 0); // portraits, HUD, first word
    }

    ~RunningBattle() {
        shownSurface = nullptr;
        battleSceneDestroy(scene);
        platformDestroyWindow();
        kanaTableReset();
        dir.reset();
        headlessReset();
    }

    // Keeps the word from finishing: before its last letter it starts over.
    void rewindIfAtLastLetter() {
        const char* guide = battleGuideText(battle);
        if (std::strlen(guide) <= 1) {
            typingMatcherReset(battle->matcher);
            battle->redraw[BATTLE_REDRAW_TEXTS] = 1;
            battle->changed = 1;
            battleSceneTick(scene, 0);
        }
    }
};

void BM_AcceptedKeyToPresentedFrame(benchmark::State& state) {
    RunningBattle run;
    for (auto _ : state) {
        state.PauseTiming();
        run.rewindIfAtLastLetter();
        const int32_t key = battleGuideText(run.battle)[0];
        state.ResumeTiming();
        benchmark::DoNotOptimize(battleSceneTick(run.scene, key));
    }
}
BENCHMARK(BM_AcceptedKeyToPresentedFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Reference: the present alone (the whole screen into the headless frame).
void BM_PresentOnly(benchmark::State& state) {
    RunningBattle run;
    for (auto _ : state) {
        screenPresent();
    }
}
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Reference: a frame with no key and nothing to draw.
void BM_IdleFrame(benchmark::State& state) {
    RunningBattle run;
    for (auto _ : state) {
        benchmark::DoNotOptimize(battleSceneTick(run.scene, 0));
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
