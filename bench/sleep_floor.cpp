// The floor under the idle frame loop: a thread that does nothing but sleep
// one millisecond at a time, as the game's loop does when nothing happens.
//
//   sleep_floor [SECONDS] [relative|absolute]
//
// relative (the default): nanosleep of 1 ms after 1 ms, the plain loop;
// absolute: clock_nanosleep to the next whole millisecond of a steady
// rhythm, as the game's loop sleeps. Prints "x: sleep_floor per_s N cpu_pct P"
// (or "x: sleep_floor_absolute ...") over SECONDS (default 20), for
// game_under_x.sh to set beside the game's own idle figures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    bool absolute = argc > 2 && std::strcmp(argv[2], "absolute") == 0;
    double start = seconds(CLOCK_MONOTONIC);
    double cpuStart = seconds(CLOCK_THREAD_CPUTIME_ID);
    long ticks = 0;
    timespec millisecond{0, 1000000};
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    while (seconds(CLOCK_MONOTONIC) - start < length) {
        if (absolute) {
            deadline.tv_nsec += 1000000;
            if (deadline.tv_nsec >= 1000000000) {
                deadline.tv_nsec -= 1000000000;
                ++deadline.tv_sec;
            }
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // Behind by more than a step: the rhythm starts again from now.
            if (deadline.tv_sec < now.tv_sec || (deadline.tv_sec == now.tv_sec && deadline.tv_nsec <= now.tv_nsec)) {
                deadline = now;
                deadline.tv_nsec += 1000000;
                if (deadline.tv_nsec >= 1000000000) {
                    deadline.tv_nsec -= 1000000000;
                    ++deadline.tv_sec;
                }
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        } else {
            nanosleep(&millisecond, nullptr);
        }
        ++ticks;
    }
    double elapsed = seconds(CLOCK_MONOTONIC) - start;
    double cpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    std::printf("x: %s per_s %.1f cpu_pct %.3f\n", absolute ? "sleep_floor_absolute" : "sleep_floor",
                ticks / elapsed, 100.0 * cpu / elapsed);
    return 0;
}
