// The start-up data check on the bundled game: every member of ga, wa and ta
// inflated to its end with its checksum compared, and the kana table held to
// a plausible one, all on one thread; beside it the reference, reading the
// four files whole, and what the start waits for when the check runs beside
// a window that takes no time to make (the check's cost, bounded above).

#include "archive/archive_check.h"
#include "shell/startup.h"
#include "typing/kana_table_check.h"

#include "platform/headless/headless.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const DATA_FILES[] = {"ga", "wa", "ta", "type"};

// A folder with links to the bundled game; false when this build has none.
bool layBundledGame(const TempDir& dir) {
    const std::string data = TAVINE_BINARY_DIR "/data";
    for (const char* name : DATA_FILES) {
        if (!std::filesystem::exists(data + "/" + name) ||
            symlink((data + "/" + name).c_str(), dir.file(name).c_str()) != 0) {
            return false;
        }
    }
    return true;
}

void BM_DataCheckOneThread(benchmark::State& state) {
    TempDir dir;
    if (!layBundledGame(dir)) {
        state.SkipWithError("no bundled game in this build");
        return;
    }
    for (auto _ : state) {
        int whole = 1;
        for (const char* name : {"ga", "wa", "ta"}) {
            ArchiveDamage damage;
            whole &= archiveCheck(name, &damage);
        }
        KanaTableDamage damage;
        whole &= kanaTableCheck("type", &damage);
        if (whole != 1) {
            state.SkipWithError("the bundled game reads as damaged");
            return;
        }
    }
}
BENCHMARK(BM_DataCheckOneThread)->Unit(benchmark::kMillisecond);

void BM_ReadDataFilesWhole(benchmark::State& state) {
    TempDir dir;
    if (!layBundledGame(dir)) {
        state.SkipWithError("no bundled game in this build");
        return;
    }
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        size_t total = 0;
        for (const char* name : DATA_FILES) {
            std::FILE* file = std::fopen(name, "rb");
            size_t n = 0;
            while (file != nullptr && (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
                total += n;
            }
            if (file != nullptr) {
                std::fclose(file);
            }
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadDataFilesWhole)->Unit(benchmark::kMillisecond);

// The start's checks before the window and the wait for the member check
// after it, with no window in between: all of the check is waited for.
void BM_StartupChecksNoWindowBetween(benchmark::State& state) {
    TempDir dir;
    if (!layBundledGame(dir)) {
        state.SkipWithError("no bundled game in this build");
        return;
    }
    for (auto _ : state) {
        const int before = startupBeforeWindow();
        const int after = startupAfterWindow();
        if (before != 1 || after != 1) {
            state.SkipWithError("the start did not pass its checks");
            return;
        }
    }
    headlessReset();
}
BENCHMARK(BM_StartupChecksNoWindowBetween)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
