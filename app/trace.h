#pragma once

// Timestamps for the benchmarks: with the build option VEXO_TRACE the program writes one line per
// event to stderr ("vexo-trace <event> <wall-clock ms> <detail>"); without it nothing is compiled.
#ifdef VEXO_TRACE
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
