// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/alsa_sink.h"

#include "platform/loaded_library.h"
#include "platform/sine.h"

#include <alsa/asoundlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace vexo {

namespace {

    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;

    constexpr std::uint64_t kPerMs = kToneSampleRate / 1000;
    // What the device itself holds: a stop is heard this long after it is written, at most.
    constexpr unsigned kDeviceLatencyUs = 50'000;
    // The device is topped up this often.
    constexpr milliseconds kFeedEvery { 10 };
    // The queue of our own in front of the device, which the sound thread writes over as it does
    // a server's: kept this far ahead of the sound heard, topped up once half of it has played.
    constexpr std::uint64_t kAhead = 200 * kPerMs;
    constexpr std::uint64_t kRefill = 100 * kPerMs;

    // ALSA's library, loaded at the first tone as PulseAudio's is, so that the program starts,
    // and rings through PulseAudio, on a system without it.
    struct AlsaLibrary {
        decltype(&snd_pcm_open) open = nullptr;
        decltype(&snd_pcm_set_params) setParams = nullptr;
        decltype(&snd_pcm_get_params) getParams = nullptr;
        decltype(&snd_pcm_avail_update) avail = nullptr;
        decltype(&snd_pcm_writei) writei = nullptr;
        decltype(&snd_pcm_delay) delay = nullptr;
        decltype(&snd_pcm_recover) recover = nullptr;
        decltype(&snd_pcm_drop) drop = nullptr;
        decltype(&snd_pcm_close) close = nullptr;
        decltype(&snd_strerror) strerror = nullptr;
        decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;

        static const AlsaLibrary* get()
        {
            static const std::optional<AlsaLibrary> library = load();
            return library ? &*library : nullptr;
        }

    private:
        // The library's own messages would go to stderr, a line per failed open; the sink says
        // what matters itself.
        static void quiet(const char*, int, const char*, int, const char*, ...) { }

        static std::optional<AlsaLibrary> load()
        {
            LoadedLibrary library("libasound.so.2");
            AlsaLibrary l;
            const auto bind
                = [&](auto& function, const char* name) { library.bind(function, name); };
            bind(l.open, "snd_pcm_open");
            bind(l.setParams, "snd_pcm_set_params");
            bind(l.getParams, "snd_pcm_get_params");
            bind(l.avail, "snd_pcm_avail_update");
            bind(l.writei, "snd_pcm_writei");
            bind(l.delay, "snd_pcm_delay");
            bind(l.recover, "snd_pcm_recover");
            bind(l.drop, "snd_pcm_drop");
            bind(l.close, "snd_pcm_close");
            bind(l.strerror, "snd_strerror");
            bind(l.setErrorHandler, "snd_lib_error_set_handler");
            if (!library.complete())
                return std::nullopt;
            l.setErrorHandler(&AlsaLibrary::quiet);
            return l;
        }
    };

    // The default device, fed from a queue of our own on the sound thread. A device that takes
    // samples faster than it can play them (ALSA's null device and its file plugin have no clock
    // at all) is held to the steady clock: it is given no more than the time since the start
    // allows, plus what it holds itself.
    class AlsaSink final : public SoundSink {
    public:
        explicit AlsaSink(std::function<void()> underflowed)
            : m_underflowed(std::move(underflowed))
            , m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
        {
        }
        ~AlsaSink() override
        {
            close();
            if (m_wakeFd >= 0)
                ::close(m_wakeFd);
        }

        const char* name() const override { return "ALSA"; }

        SinkOpen open(std::string& error) override
        {
            close();
            m_alsa = AlsaLibrary::get();
            if (!m_alsa) {
                error = "no ALSA library, libasound.so.2";
                return SinkOpen::absent;
            }
            // Not blocking: a device that another program holds says so at once.
            int err = m_alsa->open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
            if (err >= 0)
                err = m_alsa->setParams(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                    1, kToneSampleRate, 1, kDeviceLatencyUs);
            snd_pcm_uframes_t buffer = 0;
            snd_pcm_uframes_t period = 0;
            if (err >= 0)
                err = m_alsa->getParams(m_pcm, &buffer, &period);
            if (err < 0) {
                error = std::string("the default device: ") + m_alsa->strerror(err);
                close();
                return SinkOpen::absent;
            }
            m_deviceHolds = buffer;
            return SinkOpen::open;
        }

        std::uint64_t heard() override
        {
            snd_pcm_sframes_t delay = 0;
            if (!m_pcm || m_alsa->delay(m_pcm, &delay) < 0 || delay < 0)
                delay = 0;
            const std::uint64_t held = std::min<std::uint64_t>(m_sent, delay);
            m_heard = std::max(m_heard, std::min(m_sent - held, clockAt(Clock::now())));
            return m_heard;
        }

        // What the device has not been given yet.
        std::uint64_t replaceable() override { return m_sent; }

        std::size_t wanted() override
        {
            const std::uint64_t ahead = end() - std::min(end(), heard());
            return ahead + kRefill <= kAhead ? static_cast<std::size_t>(kAhead - ahead) : 0;
        }

        bool write(std::uint64_t at, std::span<const std::int16_t> samples, std::string&) override
        {
            // Samples before the first replaceable one went to the device already.
            std::size_t skip = 0;
            if (at < m_sent) {
                skip = static_cast<std::size_t>(
                    std::min<std::uint64_t>(m_sent - at, samples.size()));
                at = m_sent;
            }
            const auto from = static_cast<std::size_t>(at - m_sent);
            m_queue.resize(std::max(m_queue.size(), from + samples.size() - skip));
            std::copy(samples.begin() + static_cast<std::ptrdiff_t>(skip), samples.end(),
                m_queue.begin() + static_cast<std::ptrdiff_t>(from));
            return true;
        }

        bool wait(milliseconds timeout, std::string& error) override
        {
            const auto deadline = Clock::now() + timeout;
            for (;;) {
                if (!feed(error))
                    return false;
                if (wanted() > 0)
                    return true;
                const auto now = Clock::now();
                if (now >= deadline)
                    return true;
                const auto pause = std::chrono::ceil<milliseconds>(
                    std::min<Clock::duration>(deadline - now, kFeedEvery));
                pollfd woken { m_wakeFd, POLLIN, 0 };
                if (::poll(&woken, 1, static_cast<int>(pause.count())) > 0) {
                    std::uint64_t count = 0;
                    [[maybe_unused]] const auto read = ::read(m_wakeFd, &count, sizeof count);
                    return true;
                }
            }
        }

        void wake() override
        {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
        }

        void close() override
        {
            if (m_pcm) {
                m_alsa->drop(m_pcm);
                m_alsa->close(m_pcm);
                m_pcm = nullptr;
            }
            m_queue.clear();
            m_sent = 0;
            m_heard = 0;
            m_clockFrom.reset();
        }

    private:
        std::uint64_t end() const { return m_sent + m_queue.size(); }

        // How far the device can have played by t, by the steady clock since the first sample
        // it was given (or since it last ran dry and started again).
        std::uint64_t clockAt(Clock::time_point t) const
        {
            if (!m_clockFrom)
                return 0;
            const auto us
                = std::chrono::duration_cast<std::chrono::microseconds>(t - m_clockFrom->at);
            return m_clockFrom->sample
                + static_cast<std::uint64_t>(std::max<std::int64_t>(0, us.count()))
                * kToneSampleRate / 1'000'000;
        }

        // Gives the device what it has room for, up to what the clock allows.
        bool feed(std::string& error)
        {
            if (!m_pcm || m_queue.empty())
                return true;
            const auto now = Clock::now();
            if (!m_clockFrom)
                m_clockFrom = ClockMark { now, m_sent };
            snd_pcm_sframes_t room = m_alsa->avail(m_pcm);
            if (room < 0 && !recovered(static_cast<int>(room), error))
                return false;
            if (room < 0)
                room = m_alsa->avail(m_pcm);
            if (room <= 0)
                return true;
            const std::uint64_t allowed = clockAt(now) + m_deviceHolds;
            std::uint64_t count = std::min<std::uint64_t>({ static_cast<std::uint64_t>(room),
                m_queue.size(), allowed - std::min(allowed, m_sent) });
            if (count == 0)
                return true;
            m_chunk.assign(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(count));
            const snd_pcm_sframes_t done = m_alsa->writei(m_pcm, m_chunk.data(), count);
            if (done == -EAGAIN)
                return true;
            if (done < 0)
                return recovered(static_cast<int>(done), error);
            m_queue.erase(m_queue.begin(), m_queue.begin() + done);
            m_sent += static_cast<std::uint64_t>(done);
            return true;
        }

        // After the device ran dry, or was suspended: starts it again, its clock from now.
        bool recovered(int err, std::string& error)
        {
            if (err == -EPIPE && m_underflowed)
                m_underflowed();
            if (m_alsa->recover(m_pcm, err, 1) < 0) {
                error = std::string("the default device: ") + m_alsa->strerror(err);
                return false;
            }
            m_clockFrom = ClockMark { Clock::now(), m_sent };
            return true;
        }

        struct ClockMark {
            Clock::time_point at;
            std::uint64_t sample;
        };

        const AlsaLibrary* m_alsa = nullptr;
        snd_pcm_t* m_pcm = nullptr;
        std::function<void()> m_underflowed;
        int m_wakeFd = -1;
        // The samples from m_sent on, which the device has not been given.
        std::deque<std::int16_t> m_queue;
        std::vector<std::int16_t> m_chunk;
        std::uint64_t m_sent = 0;
        std::uint64_t m_heard = 0;
        std::uint64_t m_deviceHolds = 0;
        std::optional<ClockMark> m_clockFrom;
    };

} // namespace

std::unique_ptr<SoundSink> makeAlsaSink(std::function<void()> underflowed)
{
    return std::make_unique<AlsaSink>(std::move(underflowed));
}

} // namespace vexo
