// Opening scenes: the character select with twelve entries (every profile
// read and every portrait decoded at open; the goal is one frame, 16 ms) and
// an event scene with its preamble (background, balloons, song). Beside them
// as references: decoding one 640 x 480 picture and one 315 x 260 portrait.
// Pictures are noise, so that inflating them costs at least what real
// pictures cost; the bundled game's lists and scripts are measured too when
// its data has been built.

#include "archive/member_stream.h"
#include "graphics/bitmap.h"
#include "platform/headless/headless.h"
#include "scenes/event.h"
#include "scenes/select.h"
#include "shell/settings.h"
#include "support/scene_fixture.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Builds a repeatable picture by stepping a 32-bit linear congruential generator once per pixel,
// so equal sizes and seeds give equal pixels in every run. Multiplying the seed first sets
// neighbouring seeds far apart: seed 1 starts from 2654435762. Unsigned wrap-around is intended.
FixturePicture noise(int32_t w, int32_t h, uint32_t seed) {
    FixturePicture picture(w, h, FixtureColor{0, 0, 0});
    uint32_t x = seed * 2654435761u + 1;
    for (FixtureColor& c : picture.pixels) {
        x = x * 1103515245u + 12345u;
        // The channels come from the top three bytes. The lowest byte is left out because the low
        // bits of such a generator repeat after short periods, which would let the picture deflate
        // better than noise should.
        c = FixtureColor{static_cast<uint8_t>(x >> 24), static_cast<uint8_t>(x >> 16), static_cast<uint8_t>(x >> 8)};
    }
    return picture;
}

// Lays the generated data set in its own temporary folder. The folder has to exist before the data
// is written, and holding it as a member keeps the files in place for as long as the benches read
// them.
struct NoisyData {
    std::unique_ptr<TempDir> dir;
    NoisyData() {
        headlessReset();
        settingsReset();
        dir = std::make_unique<TempDir>();
        BattleFixture data = sceneFixtureDefault();
        std::string list;
        for (int i = 0; i < 12; ++i) {
            const std::string id = "n" + std::to_string(i);
            // Seeds 2i+1 and 2i+2 run from 1 and 2 for the first entry to 23 and 24 for the last,
            // so no two portraits are alike, nor do they share a seed with the larger pictures (96
            // to 99).
            data.addPicture(id + "_stand.bgz", fixtureBitmap(noise(315, 260, 2 * i + 1)));
            data.addPicture(id + "_wink.bgz", fixtureBitmap(noise(315, 260, 2 * i + 2)));
            data.addCharacter(id, {{"offense", "12"}, {"defense", "8"}, {"speed", "10"}, {"time", "9"},
                                   {"nature", "nature"}, {"opera", "opera"}, {"singer", "singer"}});
            // The id ties a list row to its character and portraits: i = 3 gives "Entry 3,n3,ev3".
            list += "Entry " + std::to_string(i) + "," + id + ",ev" + std::to_string(i) + "\n";
        }
        data.addText("twelve", list);
        data.addPicture("sframe.bgz", fixtureBitmap(noise(640, 480, 99)));
        data.addPicture("bg1.bgz", fixtureBitmap(noise(640, 480, 98)));
        data.addPicture("fhigh.bgz", fixtureBitmap(noise(380, 150, 97)));
        data.addPicture("flow.bgz", fixtureBitmap(noise(380, 150, 96)));
        if (!sceneFixtureWrite(data)) {
            std::abort();
        }
    }
};

// Built on the first call and shared by the benches on generated data, which call it ahead of
// their loops so that the set-up is not timed. It does not return to its folder later, so these
// benches must run before a BundledData makes another folder the working directory.
NoisyData& noisyData() {
    static NoisyData data;
    return data;
}

void BM_OpenSelectTwelveEntries(benchmark::State& state) {
    noisyData();
    for (auto _ : state) {
        openSelect("twelve", SELECT_MODE_ALL, "s00.mgz");
        benchmark::DoNotOptimize(selectScreen());
        closeSelect();
    }
}
BENCHMARK(BM_OpenSelectTwelveEntries)->Unit(benchmark::kMillisecond);

void BM_OpenEvent(benchmark::State& state) {
    noisyData();
    for (auto _ : state) {
        openEvent("story1");
        benchmark::DoNotOptimize(eventScreen());
        closeEvent();
    }
}
BENCHMARK(BM_OpenEvent)->Unit(benchmark::kMillisecond);

// Stream and surface are made once outside the loop; each pass times opening the member, decoding
// it and closing it. The 640 x 480 surface also has room for the smaller portrait.
void decodeOne(benchmark::State& state, const char* member) {
    noisyData();
    MemberStream* stream = streamCreate("ga");
    Surface* surface = surfaceCreate(640, 480);
    for (auto _ : state) {
        streamOpenMember(stream, member);
        benchmark::DoNotOptimize(bitmapLoad(surface, 0, 0, stream));
        streamCloseMember(stream);
    }
    surfaceDestroy(surface);
    streamDestroy(stream);
}

void BM_ReferenceDecode640x480(benchmark::State& state) {
    decodeOne(state, "sframe.bgz");
}
BENCHMARK(BM_ReferenceDecode640x480)->Unit(benchmark::kMillisecond);

void BM_ReferenceDecodePortrait(benchmark::State& state) {
    decodeOne(state, "n0_stand.bgz");
}
BENCHMARK(BM_ReferenceDecodePortrait)->Unit(benchmark::kMillisecond);

// The bundled game, when built: its story list and its first chapter.
struct BundledData {
    std::unique_ptr<TempDir> dir;
    // Stays false on either early return, so it is true only once all four links are in place.
    bool present = false;
    BundledData() {
        const std::filesystem::path data = std::filesystem::path(TAVINE_BINARY_DIR) / "data";
        if (!std::filesystem::exists(data / "ta")) {
            return;
        }
        dir = std::make_unique<TempDir>();
        for (const char* name : {"ga", "wa", "ta", "type"}) {
            if (symlink((data / name).c_str(), name) != 0) {
                return;
            }
        }
        dir->write("sa", std::string(1, '\x07'));
        present = true;
    }
};

void BM_OpenSelectBundledStory(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the folder and links are then made once.
    static BundledData data;
    if (!data.present) {
        state.SkipWithError("no built game data");
        return;
    }
    for (auto _ : state) {
        openSelect("char", SELECT_MODE_STORY, "s00.mgz");
        benchmark::DoNotOptimize(selectScreen());
        closeSelect();
    }
    // Written by hand, not counted from the list, so it must be changed along with the list.
    state.counters["entries"] = 7;
}
BENCHMARK(BM_OpenSelectBundledStory)->Unit(benchmark::kMillisecond);

void BM_OpenEventBundled(benchmark::State& state) {
    static BundledData data;
    if (!data.present) {
        state.SkipWithError("no built game data");
        return;
    }
    for (auto _ : state) {
        openEvent("story1");
        benchmark::DoNotOptimize(eventScreen());
        closeEvent();
    }
}
BENCHMARK(BM_OpenEventBundled)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
