// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#ifdef VEXO_TRACE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

// Timestamps for the benchmarks: with the build option VEXO_TRACE the program writes one line per
// event to stderr ("vexo-trace <event> <wall-clock ms> <detail>"); without it every call is empty
// and compiles to nothing. VEXO_NO_TRACE in the environment silences it, so that a benchmark can
// measure the program's own idle cost without the trace's write each second.
#ifdef VEXO_TRACE

struct Trace {
    static void event(const char* name, std::string_view detail = {})
    {
        static const bool silenced = std::getenv("VEXO_NO_TRACE") != nullptr;
        if (silenced)
            return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        // A detail given as {} has no data pointer, which printf must not be handed.
        const std::string text(detail);
        std::fprintf(
            stderr, "vexo-trace %s %lld %s\n", name, static_cast<long long>(ms), text.c_str());
    }
};

// The longest interval between the starts of two event-handling passes of the ringing loop, the
// longest pass (its wait for an event included) and the number of passes, for the ring-stop line.
class RingingPassTrace {
public:
    template <typename Pass> void time(Pass&& pass)
    {
        const auto start = std::chrono::steady_clock::now();
        if (m_last.time_since_epoch().count() != 0)
            m_maxGapUs = std::max<long long>(m_maxGapUs,
                std::chrono::duration_cast<std::chrono::microseconds>(start - m_last).count());
        m_last = start;
        ++m_passes;
        pass();
        m_maxPassUs = std::max<long long>(m_maxPassUs,
            std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start)
                .count());
    }
    void report(const char* name) const
    {
        const std::string detail = "max-gap-us=" + std::to_string(m_maxGapUs)
            + " max-pass-us=" + std::to_string(m_maxPassUs) + " passes=" + std::to_string(m_passes);
        Trace::event(name, detail);
    }

private:
    std::chrono::steady_clock::time_point m_last {};
    long long m_maxGapUs = 0;
    long long m_maxPassUs = 0;
    long long m_passes = 0;
};

#else

struct Trace {
    static void event(const char*, std::string_view = {}) { }
};

class RingingPassTrace {
public:
    template <typename Pass> void time(Pass&& pass) { pass(); }
    void report(const char*) const { }
};

#endif
