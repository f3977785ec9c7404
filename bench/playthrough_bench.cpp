// Peak memory and time of one whole playthrough of the bundled game on the
// headless backend: every story chapter and the staff battle, every extra,
// the staff scenes and a training fight against each opponent, played by the
// test play driver through the shell's own frame loop (10 ms of game time a
// frame). The reference is the process itself before the first frame: its
// peak resident size (VmHWM) with the game's code loaded and nothing played.
//
// A plain program rather than a Google Benchmark: VmHWM is a high-water mark
// of the whole process, so the game is played once per process.
//
//   playthrough_bench [DATA_DIR]     (default: the build tree's data folder)
//
// Prints "playthrough: key value" lines for bench/run.

#include "scenes/title.h"
#include "support/play_driver.h"
#include "support/temp_dir.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A "VmXXX:" field of /proc/self/status, in KiB; -1 when it is missing.
long statusKiB(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<PlayGoal> wholeGame() {
    std::vector<PlayGoal> plan;
    for (int32_t chapter = 0; chapter < 7; ++chapter) {
        plan.push_back({TITLE_STORY, chapter});
    }
    plan.push_back({TITLE_STAFF, 3}); // the staff battle, open once the story is done
    for (int32_t episode = 0; episode < 6; ++episode) {
        plan.push_back({TITLE_EXTRAS, episode});
    }
    for (int32_t entry = 0; entry < 3; ++entry) {
        plan.push_back({TITLE_STAFF, entry});
    }
    for (int32_t opponent = 0; opponent < 7; ++opponent) {
        plan.push_back({TITLE_TRAINING, opponent});
    }
    return plan;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Absolute before the scratch folder becomes the working directory.
    const fs::path data = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(TAVINE_BINARY_DIR) / "data");
    if (!fs::exists(data / "ta")) {
        std::fprintf(stderr, "playthrough: no built game data in %s\n", data.c_str());
        return 2;
    }
    TempDir dir; // a fresh folder: no progress file, so the story starts at its first chapter
    for (const char* name : {"ga", "wa", "ta", "type"}) {
        if (symlink(fs::absolute(data / name).c_str(), name) != 0) {
            std::fprintf(stderr, "playthrough: cannot link %s\n", name);
            return 2;
        }
    }

    const long baseHwm = statusKiB("VmHWM");
    const long baseRss = statusKiB("VmRSS");
    const double cpu0 = processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    const PlayReport report = playGame(wholeGame());
    const auto wall1 = std::chrono::steady_clock::now();
    const double cpu1 = processCpuSeconds();
    const long hwm = statusKiB("VmHWM");
    const long rss = statusKiB("VmRSS");

    const double wallMs = std::chrono::duration<double, std::milli>(wall1 - wall0).count();
    std::printf("playthrough: completed %d\n", report.completed ? 1 : 0);
    if (!report.completed) {
        std::printf("playthrough: failure %s\n", report.failure.c_str());
    }
    std::printf("playthrough: battles %zu\n", report.battles.size());
    std::printf("playthrough: frames %lld\n", static_cast<long long>(report.frames));
    std::printf("playthrough: virtual_ms %u\n", report.virtualMilliseconds);
    std::printf("playthrough: wall_ms %.1f\n", wallMs);
    std::printf("playthrough: cpu_ms %.1f\n", (cpu1 - cpu0) * 1000.0);
    std::printf("playthrough: us_per_frame %.2f\n",
                report.frames > 0 ? wallMs * 1000.0 / static_cast<double>(report.frames) : 0.0);
    std::printf("playthrough: base_hwm_kib %ld\n", baseHwm);
    std::printf("playthrough: base_rss_kib %ld\n", baseRss);
    std::printf("playthrough: hwm_kib %ld\n", hwm);
    std::printf("playthrough: rss_kib %ld\n", rss);
    return report.completed ? 0 : 1;
}
