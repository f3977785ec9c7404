// Decoding a 640 x 480 picture member onto a surface (both decoders), beside
// the references: inflating the same member into a buffer, and a plain copy of
// the same pixels into the surface. One wipe step beside a whole-screen copy.
// A line of battle text beside filling its box.

#include "archive/member_stream.h"
#include "graphics/bitmap.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "platform/headless/headless.h"

#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;

// Shape 0: a scanned-looking picture, gradients with noise in the low bits
// (deflates poorly, so inflating dominates). Shape 1: flat areas like the
// bundled pictures drawn from vector sources.
const std::string& pictureBytes(int shape = 0) {
    static std::string pictures[2];
    std::string& bytes = pictures[shape];
    if (bytes.empty()) bytes = [shape] {
        std::string b = "BM";
        b.append(12, '\0');
        auto put32 = [&b](int32_t v) {
            for (int i = 0; i < 4; ++i) {
                b.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
            }
        };
        put32(40);
        put32(WIDTH);
        put32(HEIGHT);
        b.append("\x01\x00\x18\x00", 4);
        b.append(24, '\0');
        std::mt19937 random(42);
        for (int32_t r = HEIGHT - 1; r >= 0; --r) {
            for (int32_t c = 0; c < WIDTH; ++c) {
                if (shape == 0) {
                    b.push_back(static_cast<char>((c * 255 / WIDTH) ^ (random() & 7)));
                    b.push_back(static_cast<char>((r * 255 / HEIGHT) ^ (random() & 7)));
                    b.push_back(static_cast<char>(((c + r) & 255) ^ (random() & 7)));
                } else {
                    const bool panel = (c / 80 + r / 60) % 2 == 0;
                    b.push_back(static_cast<char>(panel ? 0xC8 : 0x33));
                    b.push_back(static_cast<char>(panel ? 0xF3 : 0x22));
                    b.push_back(static_cast<char>(panel ? 0xFF : 0x2B));
                }
            }
        }
        return b;
    }();
    return bytes;
}

struct Fixture {
    TempDir dir;
    MemberStream* stream = nullptr;
    Surface* surface = nullptr;
    explicit Fixture(int shape = 0) {
        headlessReset();
        writeArchive("ga", {{"p.bgz", pictureBytes(shape)}});
        stream = streamCreate("ga");
        surface = surfaceCreate(WIDTH, HEIGHT);
    }
    ~Fixture() {
        streamDestroy(stream);
        surfaceDestroy(surface);
    }
};

void BM_BitmapLoad(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        streamOpenMember(f.stream, "p.bgz");
        benchmark::DoNotOptimize(bitmapLoad(f.surface, 0, 0, f.stream));
        streamCloseMember(f.stream);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pictureBytes().size()));
}
BENCHMARK(BM_BitmapLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BitmapLoadKeyed(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        streamOpenMember(f.stream, "p.bgz");
        benchmark::DoNotOptimize(bitmapLoadKeyed(f.surface, 0, 0, f.stream));
        streamCloseMember(f.stream);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pictureBytes().size()));
}
BENCHMARK(BM_BitmapLoadKeyed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the member inflated into a buffer, no drawing.
void BM_ReferenceInflateMember(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    std::vector<uint8_t> buffer(pictureBytes().size());
    for (auto _ : state) {
        streamOpenMember(f.stream, "p.bgz");
        streamReadBlock(f.stream, buffer.data(), static_cast<int32_t>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
        streamCloseMember(f.stream);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pictureBytes().size()));
}
BENCHMARK(BM_ReferenceInflateMember)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the same pixels, already decompressed, copied into the surface.
void BM_ReferencePlainCopy(benchmark::State& state) {
    Fixture f;
    const std::string& bytes = pictureBytes();
    for (auto _ : state) {
        std::memcpy(f.surface->pixels, bytes.data() + 54, static_cast<size_t>(WIDTH) * HEIGHT * 3);
        benchmark::DoNotOptimize(f.surface->pixels);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pictureBytes().size()));
}
BENCHMARK(BM_ReferencePlainCopy)->Unit(benchmark::kMicrosecond);

// A corrupt header claiming a 2^31 x 2^31 picture in a short member.
void BM_BitmapLoadHugeHeader(benchmark::State& state) {
    TempDir dir;
    headlessReset();
    std::string bytes = pictureBytes().substr(0, 54 + 3000);
    bytes[18] = bytes[19] = bytes[20] = bytes[22] = bytes[23] = bytes[24] = '\xFF';
    bytes[21] = bytes[25] = '\x7F';
    writeArchive("ga", {{"p.bgz", bytes}});
    MemberStream* stream = streamCreate("ga");
    Surface* surface = surfaceCreate(WIDTH, HEIGHT);
    for (auto _ : state) {
        streamOpenMember(stream, "p.bgz");
        benchmark::DoNotOptimize(bitmapLoad(surface, 0, 0, stream));
        streamCloseMember(stream);
    }
    streamDestroy(stream);
    surfaceDestroy(surface);
}
BENCHMARK(BM_BitmapLoadHugeHeader)->Unit(benchmark::kMicrosecond);

void BM_WipeStep(benchmark::State& state) {
    headlessReset();
    Surface* source = surfaceCreate(WIDTH, HEIGHT);
    Surface* target = surfaceCreate(WIDTH, HEIGHT);
    wipeStart(source, target);
    for (auto _ : state) {
        if (wipeStep() == 0) {
            wipeStart(source, target);
        }
    }
    wipeReset();
    surfaceDestroy(source);
    surfaceDestroy(target);
}
BENCHMARK(BM_WipeStep)->Unit(benchmark::kMicrosecond);

// Reference: copying the whole screen once (what the wipe's finish does).
void BM_ReferenceScreenCopy(benchmark::State& state) {
    Surface* source = surfaceCreate(WIDTH, HEIGHT);
    Surface* target = surfaceCreate(WIDTH, HEIGHT);
    for (auto _ : state) {
        surfaceCopy(target, source, 0, 0, 0, 0, WIDTH, HEIGHT);
        benchmark::DoNotOptimize(target->pixels);
    }
    surfaceDestroy(source);
    surfaceDestroy(target);
}
BENCHMARK(BM_ReferenceScreenCopy)->Unit(benchmark::kMicrosecond);

// A word and its reading as the battle redraws them on every key.
void BM_DrawTextLine(benchmark::State& state) {
    headlessReset();
    Surface* s = surfaceCreate(WIDTH, HEIGHT);
    surfaceSetFont(s, 20);
    surfaceSetTextColor(s, 255, 255, 255);
    // 日本語タイピング対戦ゲーム
    const char* text = "\x93\xFA\x96{\x8C\xEA\x83^\x83" "C\x83s\x83\x93\x83O\x91\xCE\x90\xED\x83Q\x81[\x83\x80";
    for (auto _ : state) {
        surfaceDrawText(s, text, 40, 300, -1);
        benchmark::DoNotOptimize(s->pixels);
    }
    surfaceReleaseFont(s);
    surfaceDestroy(s);
}
BENCHMARK(BM_DrawTextLine)->Unit(benchmark::kMicrosecond);

// Reference: filling the text's box.
void BM_ReferenceFillTextBox(benchmark::State& state) {
    Surface* s = surfaceCreate(WIDTH, HEIGHT);
    for (auto _ : state) {
        surfaceFillRect(s, 40, 300, 600, 20, 0, 0, 0);
        benchmark::DoNotOptimize(s->pixels);
    }
    surfaceDestroy(s);
}
BENCHMARK(BM_ReferenceFillTextBox)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
