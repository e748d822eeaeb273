#include "platform/tone.h"

#include "platform/sine.h"
#include "platform/tone_thread.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <utility>

namespace vexo {

namespace {

    constexpr std::uint32_t kBytesPerMs = kToneSampleRate / 1000 * sizeof(std::int16_t);
    constexpr std::uint32_t kAheadMs = 20;

    // The PulseAudio client library, loaded at the first tone rather than at start: it brings the
    // sound file codecs with it, a megabyte of memory that a program which may never ring would
    // carry all day.
    struct PulseLibrary {
        decltype(&pa_simple_new) simpleNew = nullptr;
        decltype(&pa_simple_write) simpleWrite = nullptr;
        decltype(&pa_simple_drain) simpleDrain = nullptr;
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
            library.simpleDrain
                = reinterpret_cast<decltype(&pa_simple_drain)>(symbol("pa_simple_drain"));
            library.simpleFree
                = reinterpret_cast<decltype(&pa_simple_free)>(symbol("pa_simple_free"));
            library.strerror = reinterpret_cast<decltype(&pa_strerror)>(symbol("pa_strerror"));
            if (library.simpleWrite && library.simpleDrain && library.simpleFree
                && library.strerror)
                library.simpleNew
                    = reinterpret_cast<decltype(&pa_simple_new)>(symbol("pa_simple_new"));
            return library;
        }
    };

    // One stream to the audio server, written only by the sound thread.
    class PulseSink final : public SoundSink {
    public:
        ~PulseSink() override { close(); }

        bool open(std::string& error) override
        {
            m_pulse = PulseLibrary::get();
            if (!m_pulse) {
                error = "no PulseAudio client library, libpulse-simple.so.0";
                return false;
            }
            const pa_sample_spec spec { PA_SAMPLE_S16LE, kToneSampleRate, 1 };
            // The server keeps about kAheadMs queued in all (its own latency included): enough
            // that a busy machine never runs the tone dry, little enough that a new pitch and the
            // fade of a stop are heard within it.
            const pa_buffer_attr buffer {
                .maxlength = static_cast<std::uint32_t>(-1),
                .tlength = kAheadMs * kBytesPerMs,
                .prebuf = static_cast<std::uint32_t>(-1),
                .minreq = kTonePieceMs * kBytesPerMs,
                .fragsize = static_cast<std::uint32_t>(-1),
            };
            int code = 0;
            m_stream = m_pulse->simpleNew(nullptr, "Vexo alarm", PA_STREAM_PLAYBACK, nullptr,
                "alarm tone", &spec, nullptr, &buffer, &code);
            if (!m_stream)
                error = m_pulse->strerror(code);
            return m_stream != nullptr;
        }

        bool write(std::span<const std::int16_t> samples, std::string& error) override
        {
            int code = 0;
            if (m_pulse->simpleWrite(m_stream, samples.data(), samples.size_bytes(), &code) == 0)
                return true;
            error = m_pulse->strerror(code);
            return false;
        }

        void drain() override
        {
            // A stream that cannot drain is closed all the same; the fade was its last sound.
            if (m_stream)
                m_pulse->simpleDrain(m_stream, nullptr);
        }

        void close() override
        {
            if (m_stream)
                m_pulse->simpleFree(m_stream);
            m_stream = nullptr;
        }

    private:
        const PulseLibrary* m_pulse = nullptr;
        pa_simple* m_stream = nullptr;
    };

} // namespace

bool isPlayableFrequency(std::uint32_t hz)
{
    return hz >= 37 && hz < kToneSampleRate / 2;
}

std::unique_ptr<SoundSink> makePulseSink()
{
    return std::make_unique<PulseSink>();
}

std::unique_ptr<ToneGenerator> makeSystemTone()
{
    ToneThreadOptions options;
    options.report
        = [](const std::string& line) { std::fprintf(stderr, "vexo-alarm: %s\n", line.c_str()); };
    return makeToneThread(makePulseSink, std::move(options));
}

} // namespace vexo
