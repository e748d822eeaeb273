#pragma once

// Timestamps for the benchmarks: with the build option VEXO_TRACE the program writes one line per
// event to stderr ("vexo-trace <event> <wall-clock ms> <detail>"); without it nothing is compiled.
#ifdef VEXO_TRACE
#include <algorithm>
#include <chrono>
#include <cstdio>
#define VEXO_TRACE_EVENT(event, detail)                                                            \
    std::fprintf(stderr, "vexo-trace %s %lld %s\n", event,                                         \
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(              \
            std::chrono::system_clock::now().time_since_epoch())                                   \
                                   .count()),                                                      \
        detail)
#else
#define VEXO_TRACE_EVENT(event, detail) ((void)0)
#endif

#ifdef VEXO_TRACE
// The longest interval between the starts of two event-handling passes of the ringing loop, and
// the longest pass, for the ring-stop line.
struct RingingPassTrace {
    std::chrono::steady_clock::time_point last {};
    long long maxGapUs = 0;
    long long maxPassUs = 0;
    template <typename Pass> void time(Pass&& pass)
    {
        const auto start = std::chrono::steady_clock::now();
        if (last.time_since_epoch().count() != 0)
            maxGapUs = std::max<long long>(maxGapUs,
                std::chrono::duration_cast<std::chrono::microseconds>(start - last).count());
        last = start;
        pass();
        maxPassUs = std::max<long long>(maxPassUs,
            std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start)
                .count());
    }
};
#endif
