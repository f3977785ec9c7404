// Measures the Windows backend's picture path: how long platformPresent takes
// for a whole new 640 x 480 frame, for a frame with one changed line of text
// (20 rows), and for the same frame again (nothing to paint: the rows'
// comparison alone), in the real window (under Wine or on Windows). Prints
// medians and 90th percentiles in microseconds.
#include "platform/platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int procedure(const PlatformEvent&) { return 0; }

double microseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    // The counter's rate is asked for at each conversion, which happens after the second counter
    // reading and so adds nothing to the measured span. At 10,000,000 ticks a second, 25,000 ticks
    // come out as 2500 us.
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) * 1e6 / double(frequency.QuadPart);
}

void report(const char* what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    // The samples must be sorted and not empty. With 200 of them, the median is the one at index
    // 100 and the 90th percentile the one at index 180.
    std::printf("%-28s median %8.1f us   p90 %8.1f us   (%zu frames)\n", what, samples[samples.size() / 2],
                samples[samples.size() * 9 / 10], samples.size());
}

} // namespace

int main() {
    if (platformInit() != 1) {
        std::fprintf(stderr, "cannot start: %s\n", platformLastError());
        return 1;
    }
    PlatformWindowDesc desc{};
    desc.title = "present probe";
    desc.proc = procedure;
    if (platformCreateWindow(desc) != 1) {
        std::fprintf(stderr, "no window: %s\n", platformLastError());
        return 1;
    }
    platformShowWindow();
    const int32_t stride = 640 * 3;
    std::vector<uint8_t> frame(size_t(stride) * 480);
    std::vector<double> whole;
    std::vector<double> line;
    std::vector<double> same;
    for (int i = 0; i < 400; ++i) {
        int32_t exitCode = 0;
        while (platformEventWaiting() == 1 && platformDispatchEvent(&exitCode) == 1) {
        }
        const bool all = i % 2 == 0;
        if (all) {
            for (size_t p = 0; p < frame.size(); ++p) {
                frame[p] = uint8_t(p * 7 + size_t(i) * 13);
            }
        } else {
            // A line of text: 20 rows, at a place that moves down the picture.
            const int32_t top = (i * 7) % (480 - 20);
            std::fill(frame.begin() + top * stride, frame.begin() + (top + 20) * stride, uint8_t(i));
        }
        LARGE_INTEGER from;
        LARGE_INTEGER to;
        QueryPerformanceCounter(&from);
        platformPresent(frame.data(), 640, 480, stride);
        QueryPerformanceCounter(&to);
        (all ? whole : line).push_back(microseconds(from, to));
        QueryPerformanceCounter(&from);
        platformPresent(frame.data(), 640, 480, stride);
        QueryPerformanceCounter(&to);
        same.push_back(microseconds(from, to));
    }
    report("whole new frame", whole);
    report("one changed line", line);
    report("unchanged", same);
    platformShutdown();
    return 0;
}
