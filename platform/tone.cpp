#include "platform/tone.h"

#include "platform/sine.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace vexo {

namespace {

    constexpr std::uint32_t kSamplesPerMs = kToneSampleRate / 1000;
    constexpr std::uint32_t kBytesPerMs = kSamplesPerMs * sizeof(std::int16_t);
    // Small enough that a stop is heard at once, large enough that a pass of event handling
    // between two 1 ms tones does not run the stream dry.
    constexpr std::uint32_t kBufferMs = 20;
    // Long tones are written in pieces, so that the sample buffer stays small.
    constexpr std::uint32_t kPieceMs = 20;

    // The PulseAudio client library, loaded at the first tone rather than at start: it brings the
    // sound file codecs with it, a megabyte of memory that a program which may never ring would
    // carry all day.
    struct PulseLibrary {
        decltype(&pa_simple_new) simpleNew = nullptr;
        decltype(&pa_simple_write) simpleWrite = nullptr;
        decltype(&pa_simple_flush) simpleFlush = nullptr;
        decltype(&pa_simple_free) simpleFree = nullptr;
        decltype(&pa_strerror) strerror = nullptr;

        // The library, or nullptr when it is not installed. Loaded once and kept.
        static const PulseLibrary* get()
        {
            static const PulseLibrary library = load();
            return library.simpleNew ? &library : nullptr;
        }

    private:
        static PulseLibrary load()
        {
            PulseLibrary library;
            void* handle = ::dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return library;
            auto symbol = [handle](const char* name) { return ::dlsym(handle, name); };
            library.simpleWrite
                = reinterpret_cast<decltype(&pa_simple_write)>(symbol("pa_simple_write"));
            library.simpleFlush
                = reinterpret_cast<decltype(&pa_simple_flush)>(symbol("pa_simple_flush"));
            library.simpleFree
                = reinterpret_cast<decltype(&pa_simple_free)>(symbol("pa_simple_free"));
            library.strerror = reinterpret_cast<decltype(&pa_strerror)>(symbol("pa_strerror"));
            if (library.simpleWrite && library.simpleFlush && library.simpleFree
                && library.strerror)
                library.simpleNew
                    = reinterpret_cast<decltype(&pa_simple_new)>(symbol("pa_simple_new"));
            return library;
        }
    };

    void waitFor(std::uint32_t ms)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    class SilentTone final : public ToneGenerator {
    public:
        void play(std::uint32_t hz, std::uint32_t ms) override
        {
            if (isPlayableFrequency(hz))
                waitFor(ms);
        }
        void stop() override { }
    };

    // One stream per ringing: opened at its first tone, closed when it stops, so that a server that
    // appears (or comes back) between two alarms is used, and the sound device can sleep meanwhile.
    class PulseTone final : public ToneGenerator {
    public:
        ~PulseTone() override { close(); }

        void play(std::uint32_t hz, std::uint32_t ms) override
        {
            if (!isPlayableFrequency(hz))
                return;
            if (!m_stream && !m_silent)
                open();
            while (m_stream && ms > 0) {
                const std::uint32_t piece = std::min(ms, kPieceMs);
                if (!write(hz, piece))
                    break;
                ms -= piece;
            }
            // Without sound the duration is still kept, so that the ringing loop runs at its pace.
            if (!m_stream)
                waitFor(ms);
        }

        void stop() override
        {
            if (m_stream) {
                // Nothing is left to play, so a failed flush needs no answer: closing drops it too.
                m_pulse->simpleFlush(m_stream, nullptr);
                close();
            }
            m_silent = false;
            m_sine.restart();
        }

    private:
        void open()
        {
            const pa_sample_spec spec { PA_SAMPLE_S16LE, kToneSampleRate, 1 };
            const pa_buffer_attr buffer {
                .maxlength = static_cast<std::uint32_t>(-1),
                .tlength = kBufferMs * kBytesPerMs,
                .prebuf = static_cast<std::uint32_t>(-1),
                .minreq = kBytesPerMs,
                .fragsize = static_cast<std::uint32_t>(-1),
            };
            m_pulse = PulseLibrary::get();
            if (!m_pulse) {
                m_silent = true;
                std::fprintf(stderr,
                    "vexo-alarm: no PulseAudio client library (libpulse-simple.so.0): alarms "
                    "will be silent\n");
                return;
            }
            int error = 0;
            m_stream = m_pulse->simpleNew(nullptr, "Vexo alarm", PA_STREAM_PLAYBACK, nullptr,
                "alarm tone", &spec, nullptr, &buffer, &error);
            if (!m_stream)
                goSilent("no audio server", error);
        }

        bool write(std::uint32_t hz, std::uint32_t ms)
        {
            m_samples.resize(std::size_t { ms } * kSamplesPerMs);
            m_sine.fill(hz, m_samples);
            int error = 0;
            if (m_pulse->simpleWrite(
                    m_stream, m_samples.data(), m_samples.size() * sizeof(std::int16_t), &error)
                == 0)
                return true;
            close();
            goSilent("audio server lost", error);
            return false;
        }

        void close()
        {
            if (m_stream)
                m_pulse->simpleFree(m_stream);
            m_stream = nullptr;
        }

        // The rest of this ringing waits in silence; said once, since a ringing makes a thousand
        // tones a second.
        void goSilent(const char* what, int error)
        {
            m_silent = true;
            std::fprintf(stderr, "vexo-alarm: %s (%s): alarms will be silent\n", what,
                m_pulse->strerror(error));
        }

        const PulseLibrary* m_pulse = nullptr;
        pa_simple* m_stream = nullptr;
        bool m_silent = false;
        SineWriter m_sine;
        std::vector<std::int16_t> m_samples;
    };

} // namespace

bool isPlayableFrequency(std::uint32_t hz)
{
    return hz >= 37 && hz < kToneSampleRate / 2;
}

std::unique_ptr<ToneGenerator> makeSystemTone()
{
    return std::make_unique<PulseTone>();
}

std::unique_ptr<ToneGenerator> makeSilentTone()
{
    return std::make_unique<SilentTone>();
}

} // namespace vexo
