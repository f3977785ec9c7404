// The floor under the idle frame loop: a thread that does nothing but sleep
// one millisecond at a time, as the game's loop does when nothing happens.
// Prints "x: sleep_floor per_s N cpu_pct P" over SECONDS (default 20), for
// game_under_x.sh to set beside the game's own idle figures.
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    double length = argc > 1 ? std::atof(argv[1]) : 20.0;
    double start = seconds(CLOCK_MONOTONIC);
    double cpuStart = seconds(CLOCK_THREAD_CPUTIME_ID);
    long ticks = 0;
    timespec millisecond{0, 1000000};
    while (seconds(CLOCK_MONOTONIC) - start < length) {
        nanosleep(&millisecond, nullptr);
        ++ticks;
    }
    double elapsed = seconds(CLOCK_MONOTONIC) - start;
    double cpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    std::printf("x: sleep_floor per_s %.1f cpu_pct %.3f\n", ticks / elapsed, 100.0 * cpu / elapsed);
    return 0;
}
