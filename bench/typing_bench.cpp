// Loading the bundled kana table, beside reading the same file byte by byte
// (the reference: what the loader cannot avoid); and one key through the
// typing matcher on long readings, beside a single table lookup and a full
// restart of the word (the work one key may redo: candidates and guide).

#include "typing/kana_table.h"
#include "typing/typing_matcher.h"

#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The bundled table in CP932, converted the way the data build does.
bool writeBundledTable(const TempDir& dir) {
    const std::string command =
        "iconv -f UTF-8 -t CP932 '" TAVINE_SOURCE_DIR "/data/type' > '" + dir.file("type") + "'";
    return std::system(command.c_str()) == 0;
}

// Readings of n kana made of everyday words, CP932: がっこう しんぶん
// ちぇっく ふぁいる きんようび, repeated and cut to n kana.
std::string longReading(int kana) {
    const std::string words =
        "\x82\xAA\x82\xC1\x82\xB1\x82\xA4"  // がっこう
        "\x82\xB5\x82\xF1\x82\xD4\x82\xF1"  // しんぶん
        "\x82\xBF\x82\xA5\x82\xC1\x82\xAD"  // ちぇっく
        "\x82\xD3\x82\x9F\x82\xA2\x82\xE9"  // ふぁいる
        "\x82\xAB\x82\xF1\x82\xE6\x82\xA4\x82\xD1"; // きんようび
    std::string reading;
    while (reading.size() < static_cast<size_t>(kana) * 2) {
        reading += words;
    }
    reading.resize(static_cast<size_t>(kana) * 2);
    // End on a whole unit: a trailing small kana alone is fine, ん is too.
    return reading;
}

struct MatcherDeleter {
    void operator()(TypingMatcher* m) const { typingMatcherDestroy(m); }
};

void BM_KanaTableLoad(benchmark::State& state) {
    TempDir dir;
    if (!writeBundledTable(dir)) {
        state.SkipWithError("iconv failed");
        return;
    }
    for (auto _ : state) {
        kanaTableReset();
        benchmark::DoNotOptimize(kanaTableLoad());
    }
    state.counters["entries"] = kanaTableEntryCount();
    kanaTableReset();
}
BENCHMARK(BM_KanaTableLoad)->Unit(benchmark::kMicrosecond);

void BM_ReadTableFileBytes(benchmark::State& state) {
    TempDir dir;
    if (!writeBundledTable(dir)) {
        state.SkipWithError("iconv failed");
        return;
    }
    for (auto _ : state) {
        std::FILE* file = std::fopen("type", "r");
        long sum = 0;
        for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
            sum += c;
        }
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadTableFileBytes)->Unit(benchmark::kMicrosecond);

void BM_KanaTableReset(benchmark::State& state) {
    for (auto _ : state) {
        kanaTableReset();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KanaTableReset)->Unit(benchmark::kMicrosecond);

// One accepted key, always the guide's next letter; a finished word starts
// again (about one key in 2.5 per kana restarts, counted in the time).
void BM_MatcherKey(benchmark::State& state) {
    TempDir dir;
    if (!writeBundledTable(dir)) {
        state.SkipWithError("iconv failed");
        return;
    }
    kanaTableReset();
    kanaTableLoad();
    const std::string reading = longReading(static_cast<int>(state.range(0)));
    std::unique_ptr<TypingMatcher, MatcherDeleter> m(typingMatcherCreate("", reading.c_str()));
    int64_t words = 0;
    for (auto _ : state) {
        const int result = typingMatcherKey(m.get(), static_cast<unsigned char>(typingMatcherGuide(m.get())[0]));
        if (result != 1) {
            if (result < 0) {
                state.SkipWithError("the guide led to a miss");
                break;
            }
            typingMatcherReset(m.get());
            ++words;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["words"] = static_cast<double>(words);
    kanaTableReset();
}
BENCHMARK(BM_MatcherKey)->Arg(5)->Arg(40)->Arg(200);

// A wrong key: the cheap path, no candidates change and no guide rebuild.
void BM_MatcherMiss(benchmark::State& state) {
    TempDir dir;
    if (!writeBundledTable(dir)) {
        state.SkipWithError("iconv failed");
        return;
    }
    kanaTableReset();
    kanaTableLoad();
    const std::string reading = longReading(40);
    std::unique_ptr<TypingMatcher, MatcherDeleter> m(typingMatcherCreate("", reading.c_str()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(typingMatcherKey(m.get(), '#'));
    }
    kanaTableReset();
}
BENCHMARK(BM_MatcherMiss);

// Reference: starting the word again, which builds the candidates and the
// whole guide, as a key that completes a unit does.
void BM_MatcherReset(benchmark::State& state) {
    TempDir dir;
    if (!writeBundledTable(dir)) {
        state.SkipWithError("iconv failed");
        return;
    }
    kanaTableReset();
    kanaTableLoad();
    const std::string reading = longReading(static_cast<int>(state.range(0)));
    std::unique_ptr<TypingMatcher, MatcherDeleter> m(typingMatcherCreate("", reading.c_str()));
    for (auto _ : state) {
        typingMatcherReset(m.get());
        benchmark::ClobberMemory();
    }
    kanaTableReset();
}
BENCHMARK(BM_MatcherReset)->Arg(5)->Arg(40)->Arg(200);

// Reference: one lookup in the table (the unit of work of the guide).
void BM_KanaTableFind(benchmark::State& state) {
    TempDir dir;
    if (!writeBundledTable(dir)) {
        state.SkipWithError("iconv failed");
        return;
    }
    kanaTableReset();
    kanaTableLoad();
    const char* units[] = {"\x82\xB5", "\x82\xBF\x82\xE1", "\x82\xF1", "\x82\xB5\x82\xF1\x82\xD4"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kanaTableFind(units[i++ & 3]));
    }
    kanaTableReset();
}
BENCHMARK(BM_KanaTableFind);

} // namespace

BENCHMARK_MAIN();
