// What handing out a member one byte at a time costs before any inflating:
// the same loop as a MemberStream reader (position check, one byte, refill
// of a 4096-byte window when it runs dry) over bytes that are already
// decompressed, beside a block copy of the same bytes. The difference to the
// stream benchmarks of archive_bench is the inflating; what is measured here
// is the floor of any byte-by-byte reader.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t HANDOUT_BYTES = 4 * 1024 * 1024;
constexpr size_t HANDOUT_WINDOW = 4096;

struct PlainReader {
    const uint8_t* source = nullptr;
    size_t taken = 0;
    size_t size = 0;
    int32_t pos = 0;
    int32_t windowEnd = 0;
    uint8_t window[HANDOUT_WINDOW];
};

[[gnu::noinline]] int plainRefill(PlainReader* r) {
    const size_t n = std::min(HANDOUT_WINDOW, r->size - r->taken);
    if (n == 0) {
        return -1;
    }
    std::memcpy(r->window, r->source + r->taken, n);
    r->taken += n;
    r->pos = 1;
    r->windowEnd = static_cast<int32_t>(n);
    return r->window[0];
}

inline int plainReadByte(PlainReader* r) {
    const uint32_t pos = static_cast<uint32_t>(r->pos);
    if (pos < static_cast<uint32_t>(r->windowEnd)) [[likely]] {
        r->pos = static_cast<int32_t>(pos + 1);
        return r->window[pos];
    }
    return plainRefill(r);
}

std::vector<uint8_t> handoutBytes() {
    std::vector<uint8_t> bytes(HANDOUT_BYTES);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 1920);
    }
    return bytes;
}

void BM_ByteHandoutNoInflate(benchmark::State& state) {
    const std::vector<uint8_t> bytes = handoutBytes();
    PlainReader reader;
    for (auto _ : state) {
        reader.source = bytes.data();
        reader.size = bytes.size();
        reader.taken = 0;
        reader.pos = reader.windowEnd = 0;
        uint32_t sum = 0;
        int c;
        while ((c = plainReadByte(&reader)) >= 0) {
            sum += static_cast<uint32_t>(c);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(HANDOUT_BYTES));
}
BENCHMARK(BM_ByteHandoutNoInflate)->Unit(benchmark::kMillisecond);

// Reference: the same bytes copied in one block.
void BM_BlockCopyReference(benchmark::State& state) {
    const std::vector<uint8_t> bytes = handoutBytes();
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state) {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(HANDOUT_BYTES));
}
BENCHMARK(BM_BlockCopyReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
