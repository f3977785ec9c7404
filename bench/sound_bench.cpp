// Filling the battle scene's sound bank (seven effects read byte by byte into
// buffers that grow by doubling), beside reading the same members in one
// block each into buffers of the right size (the reference); and one song
// handed over through "temp.mid" on the headless backend, beside writing the
// same bytes to a file alone. Timings on a real device are measured by the
// SDL sound tests through the disk driver.

#include "sound/music.h"
#include "sound/sound_effects.h"

#include "platform/headless/headless.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const BENCH_EFFECTS[SOUND_SLOT_COUNT] = {"type.wgz",    "miss.wgz",   "win.wgz",   "lose.wgz",
                                                     "special.wgz", "attack.wgz", "damage.wgz"};
// About the sizes of the bundled effects (a 40 ms click up to a 2 s phrase at 22050 Hz).
const size_t BENCH_EFFECT_BYTES[SOUND_SLOT_COUNT] = {1800, 9700, 55600, 90900, 39700, 11500, 17700};

std::string benchWav(size_t bytes, unsigned seed) {
    std::string wav(bytes, '\0');
    unsigned value = seed;
    for (size_t i = 44; i < bytes; ++i) {
        value = value * 1103515245u + 12345u;
        wav[i] = static_cast<char>((value >> 16) & 0x3F); // quiet noise, deflates like a recording
    }
    wav.replace(0, 4, "RIFF");
    return wav;
}

void writeBenchArchive() {
    std::vector<TarMember> members;
    for (int32_t i = 0; i < SOUND_SLOT_COUNT; ++i) {
        members.emplace_back(BENCH_EFFECTS[i], benchWav(BENCH_EFFECT_BYTES[i], unsigned(i)));
    }
    members.emplace_back("battle4.mgz", benchWav(8000, 99));
    writeArchive("wa", members);
}

void BM_LoadSoundBank(benchmark::State& state) {
    TempDir dir;
    writeBenchArchive();
    MemberStream* stream = streamCreate("wa");
    headlessReset();
    for (auto _ : state) {
        SoundBank bank{};
        for (int32_t i = 0; i < SOUND_SLOT_COUNT; ++i) {
            loadSoundEffect(&bank, stream, i, BENCH_EFFECTS[i]);
        }
        benchmark::DoNotOptimize(bank.slots[3].data);
        releaseSoundEffects(&bank);
    }
    streamDestroy(stream);
}
BENCHMARK(BM_LoadSoundBank)->Unit(benchmark::kMicrosecond);

// Reference: the same members read in one block each into exactly sized buffers.
void BM_LoadSoundBankReference(benchmark::State& state) {
    TempDir dir;
    writeBenchArchive();
    MemberStream* stream = streamCreate("wa");
    for (auto _ : state) {
        std::vector<std::vector<uint8_t>> slots(SOUND_SLOT_COUNT);
        for (int32_t i = 0; i < SOUND_SLOT_COUNT; ++i) {
            streamOpenMember(stream, BENCH_EFFECTS[i]);
            slots[i].resize(BENCH_EFFECT_BYTES[i]);
            streamReadBlock(stream, slots[i].data(), int32_t(BENCH_EFFECT_BYTES[i]));
            streamCloseMember(stream);
        }
        benchmark::DoNotOptimize(slots[3].data());
    }
    streamDestroy(stream);
}
BENCHMARK(BM_LoadSoundBankReference)->Unit(benchmark::kMicrosecond);

void BM_PlayMusicHeadless(benchmark::State& state) {
    TempDir dir;
    writeBenchArchive();
    MemberStream* stream = streamCreate("wa");
    headlessReset();
    initMusic();
    for (auto _ : state) {
        playMusic(stream, "battle4.mgz");
        state.PauseTiming();
        headlessReset(); // keep the record of calls from growing
        state.ResumeTiming();
    }
    stopMusic();
    streamDestroy(stream);
}
BENCHMARK(BM_PlayMusicHeadless)->Unit(benchmark::kMicrosecond);

// Reference: the same bytes written to a file and read back, without the archive.
void BM_PlayMusicReference(benchmark::State& state) {
    TempDir dir;
    const std::string song = benchWav(8000, 99);
    for (auto _ : state) {
        std::FILE* file = std::fopen("temp.mid", "wb");
        std::fwrite(song.data(), 1, song.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(readBytesFromFile("temp.mid"));
        std::remove("temp.mid");
    }
}
BENCHMARK(BM_PlayMusicReference)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
