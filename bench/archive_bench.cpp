// Reading a picture-sized member byte by byte through a MemberStream, beside
// plain raw inflate of the same deflate data into one buffer (the reference),
// with block reads and bare chunked inflate to show where the time goes.

#include "archive/member_stream.h"

#include "support/gzip_writer.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t BENCH_MEMBER_BYTES = 4 * 1024 * 1024;

// 24-bit bitmap rows, 640 pixels wide. Scanned-looking pictures (gradients
// with a little noise in the low bits) deflate about 5:1; flat drawn
// pictures like the bundled SVG renders deflate far better.
enum BenchShape { BENCH_NOISY = 0, BENCH_FLAT = 1 };

const std::string& benchPicture(int shape) {
    static std::string pictures[2];
    std::string& bytes = pictures[shape];
    if (bytes.empty()) {
        std::mt19937 random(42);
        bytes.assign(BENCH_MEMBER_BYTES, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) {
            const size_t x = (i / 3) % 640;
            const size_t y = i / (640 * 3);
            const int channel = static_cast<int>(i % 3);
            int value;
            if (shape == BENCH_NOISY) {
                value = static_cast<int>((x / 5 + y / 3) * (channel + 1)) & 0xFF;
                if (random() % 16 == 0) {
                    value ^= static_cast<int>(random() & 7);
                }
            } else {
                // Flat areas 40 pixels square, as in drawn backgrounds.
                value = static_cast<int>(((x / 40) * 37 + (y / 40) * 11) * (channel + 1)) & 0xFF;
            }
            bytes[i] = static_cast<char>(value);
        }
    }
    return bytes;
}

void BM_StreamReadByte(benchmark::State& state) {
    TempDir dir;
    writeArchive("ga", {{"picture.bgz", benchPicture(static_cast<int>(state.range(0)))}});
    MemberStream* stream = streamCreate("ga");
    if (stream == nullptr) {
        state.SkipWithError("no archive");
        return;
    }
    for (auto _ : state) {
        streamOpenMember(stream, "picture.bgz");
        uint32_t sum = 0;
        size_t n = 0;
        int c;
        while ((c = streamReadByte(stream)) >= 0) {
            sum += static_cast<uint32_t>(c);
            ++n;
        }
        streamCloseMember(stream);
        benchmark::DoNotOptimize(sum);
        if (n != BENCH_MEMBER_BYTES) {
            state.SkipWithError("short read");
            break;
        }
    }
    streamDestroy(stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BENCH_MEMBER_BYTES));
}
BENCHMARK(BM_StreamReadByte)->Arg(BENCH_NOISY)->Arg(BENCH_FLAT)->Unit(benchmark::kMillisecond);

// Whole rows at a time through streamReadBlock, as a bitmap decoder may read.
void BM_StreamReadBlock(benchmark::State& state) {
    TempDir dir;
    writeArchive("ga", {{"picture.bgz", benchPicture(static_cast<int>(state.range(0)))}});
    MemberStream* stream = streamCreate("ga");
    if (stream == nullptr) {
        state.SkipWithError("no archive");
        return;
    }
    std::vector<uint8_t> row(640 * 3);
    for (auto _ : state) {
        streamOpenMember(stream, "picture.bgz");
        for (size_t done = 0; done < BENCH_MEMBER_BYTES; done += row.size()) {
            streamReadBlock(stream, row.data(), static_cast<int32_t>(row.size()));
            benchmark::DoNotOptimize(row.data());
        }
        streamCloseMember(stream);
    }
    streamDestroy(stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BENCH_MEMBER_BYTES));
}
BENCHMARK(BM_StreamReadBlock)->Arg(BENCH_NOISY)->Arg(BENCH_FLAT)->Unit(benchmark::kMillisecond);

// Where the time goes: the same 1024-byte chunks and 4096-byte window as a
// stream uses, without handing out the bytes one by one.
void BM_ChunkedInflate(benchmark::State& state) {
    const std::string deflated = rawDeflate(benchPicture(static_cast<int>(state.range(0))));
    uint8_t input[1024];
    uint8_t window[4096];
    for (auto _ : state) {
        z_stream z;
        std::memset(&z, 0, sizeof(z));
        inflateInit2(&z, -15);
        size_t taken = 0;
        int result;
        do {
            if (z.avail_in == 0 && taken < deflated.size()) {
                const size_t n = std::min<size_t>(sizeof(input), deflated.size() - taken);
                std::memcpy(input, deflated.data() + taken, n);
                taken += n;
                z.next_in = input;
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = window;
            z.avail_out = sizeof(window);
            result = inflate(&z, Z_NO_FLUSH);
            benchmark::DoNotOptimize(window);
        } while (result == Z_OK);
        inflateEnd(&z);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BENCH_MEMBER_BYTES));
}
BENCHMARK(BM_ChunkedInflate)->Arg(BENCH_NOISY)->Arg(BENCH_FLAT)->Unit(benchmark::kMillisecond);

// The reference: plain raw inflate of the same deflate data into one buffer.
void BM_RawInflateReference(benchmark::State& state) {
    const std::string deflated = rawDeflate(benchPicture(static_cast<int>(state.range(0))));
    state.counters["ratio"] = static_cast<double>(BENCH_MEMBER_BYTES) / static_cast<double>(deflated.size());
    std::vector<uint8_t> out(BENCH_MEMBER_BYTES);
    for (auto _ : state) {
        z_stream z;
        std::memset(&z, 0, sizeof(z));
        inflateInit2(&z, -15);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
        z.avail_in = static_cast<uInt>(deflated.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
        if (result != Z_STREAM_END) {
            state.SkipWithError("inflate failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BENCH_MEMBER_BYTES));
}
BENCHMARK(BM_RawInflateReference)->Arg(BENCH_NOISY)->Arg(BENCH_FLAT)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
