#include "platform/tone_thread.h"

#include "platform/sine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vexo {

namespace {

    using TimePoint = ToneThreadOptions::TimePoint;

    constexpr std::uint32_t kPieceSamples = kToneSampleRate / 1000 * kTonePieceMs;
    constexpr float kFadeStep = 1.0F / static_cast<float>(kToneSampleRate / 1000 * kToneFadeMs);

    // Said at most once per run, whichever thread meets the failure first.
    struct Reporter {
        std::function<void(const std::string&)> report;
        std::atomic<bool> said { false };

        void fail(const std::string& what)
        {
            if (!said.exchange(true) && report)
                report(what + ": alarms will be silent");
        }
    };

    // What the window's thread asks of one sound thread, and what the window's thread can see of
    // it without waiting.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::uint32_t hz = 0;
        bool ringing = false;
        // Counts the stops, so that a ringing that starts while the thread still ends the last
        // one is told apart from it.
        std::uint64_t stops = 0;
        // The thread is to end: the tone generator is gone, or gave this thread up.
        bool quit = false;
        bool finished = false;

        // When the sink call now running began (ns of the steady clock); 0 between calls.
        std::atomic<std::int64_t> callStarted { 0 };
    };

    std::int64_t ticks(TimePoint t)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    }

    class SoundThread {
    public:
        SoundThread(std::shared_ptr<Shared> shared, std::unique_ptr<SoundSink> sink,
            std::shared_ptr<Reporter> reporter, std::function<TimePoint()> now)
            : m_shared(std::move(shared))
            , m_sink(std::move(sink))
            , m_reporter(std::move(reporter))
            , m_now(std::move(now))
        {
        }

        void run()
        {
            while (const auto ringing = waitForRinging()) {
                std::string error;
                if (call([&] { return m_sink->open(error); }))
                    ring(*ringing);
                else
                    m_reporter->fail("no audio server (" + error + ")");
                waitForStop(*ringing);
            }
            const std::lock_guard lock(m_shared->mutex);
            m_shared->finished = true;
            m_shared->wake.notify_all();
        }

    private:
        // Marks the sink call so that the window's thread can tell a server that stalls.
        template <typename Call> bool call(Call&& sinkCall)
        {
            m_shared->callStarted = std::max<std::int64_t>(1, ticks(m_now()));
            const bool result = sinkCall();
            m_shared->callStarted = 0;
            return result;
        }

        // The ringing to serve, known by the number of stops before it; nothing when the thread
        // is to end.
        std::optional<std::uint64_t> waitForRinging()
        {
            std::unique_lock lock(m_shared->mutex);
            m_shared->wake.wait(lock, [&] { return m_shared->ringing || m_shared->quit; });
            if (m_shared->quit)
                return std::nullopt;
            return m_shared->stops;
        }

        void waitForStop(std::uint64_t ringing)
        {
            std::unique_lock lock(m_shared->mutex);
            m_shared->wake.wait(lock, [&] { return m_shared->stops != ringing || m_shared->quit; });
        }

        // One ringing: fades in, follows the pitch piece by piece, fades out at the stop, waits
        // until the fade has been heard and disconnects.
        void ring(std::uint64_t ringing)
        {
            SineWriter sine;
            std::vector<std::int16_t> piece(kPieceSamples);
            std::uint32_t sounding = 0; // the pitch of the wave, kept through a fade to silence
            float gain = 0;
            for (;;) {
                std::uint32_t hz = 0;
                bool on = false;
                {
                    const std::lock_guard lock(m_shared->mutex);
                    hz = m_shared->hz;
                    on = m_shared->stops == ringing && !m_shared->quit;
                }
                const bool audible = on && isPlayableFrequency(hz);
                if (audible)
                    sounding = hz;
                if (!on && gain == 0)
                    break;
                const float target = audible ? 1.0F : 0.0F;
                if (sounding == 0) {
                    std::fill(piece.begin(), piece.end(), std::int16_t { 0 });
                } else {
                    // The phase runs on through silence, so a pitch that becomes playable again
                    // fades in without a jump.
                    sine.fill(sounding, piece);
                    for (auto& sample : piece) {
                        gain = gain < target ? std::min(target, gain + kFadeStep)
                                             : std::max(target, gain - kFadeStep);
                        sample = static_cast<std::int16_t>(static_cast<float>(sample) * gain);
                    }
                }
                std::string error;
                if (!call([&] { return m_sink->write(piece, error); })) {
                    m_reporter->fail("audio server lost (" + error + ")");
                    break;
                }
            }
            call([&] {
                m_sink->drain();
                m_sink->close();
                return true;
            });
        }

        std::shared_ptr<Shared> m_shared;
        std::unique_ptr<SoundSink> m_sink;
        std::shared_ptr<Reporter> m_reporter;
        std::function<TimePoint()> m_now;
    };

    class ToneThread final : public ToneGenerator {
    public:
        ToneThread(std::function<std::unique_ptr<SoundSink>()> makeSink, ToneThreadOptions options)
            : m_makeSink(std::move(makeSink))
            , m_options(std::move(options))
            , m_reporter(std::make_shared<Reporter>())
        {
            m_reporter->report = m_options.report;
        }

        ~ToneThread() override
        {
            if (!m_shared)
                return;
            std::unique_lock lock(m_shared->mutex);
            m_shared->quit = true;
            m_shared->wake.notify_all();
            // A thread stuck in its sink is left behind: the process is ending anyway.
            const bool finished = m_shared->wake.wait_for(
                lock, m_options.exitWait, [&] { return m_shared->finished; });
            lock.unlock();
            if (finished)
                m_thread.join();
            else
                m_thread.detach();
        }

        void play(std::uint32_t hz) override
        {
            giveUpWhenStalled();
            if (m_silentUntilStop)
                return;
            if (!m_shared && !start())
                return;
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->hz != hz || !m_shared->ringing) {
                m_shared->hz = hz;
                m_shared->ringing = true;
                m_shared->wake.notify_all();
            }
        }

        void stop() override
        {
            giveUpWhenStalled();
            m_silentUntilStop = false;
            if (!m_shared)
                return;
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->ringing) {
                m_shared->ringing = false;
                ++m_shared->stops;
                m_shared->wake.notify_all();
            }
        }

    private:
        bool start()
        {
            // A thread given up earlier that is still stuck means the server still does not
            // answer: a new one would only get stuck beside it.
            std::erase_if(m_givenUp,
                [this](const std::shared_ptr<Shared>& shared) { return !stuck(*shared); });
            if (!m_givenUp.empty()) {
                m_silentUntilStop = true;
                return false;
            }
            m_shared = std::make_shared<Shared>();
            SoundThread thread(m_shared, m_makeSink(), m_reporter, m_options.now);
            m_thread = std::thread([thread = std::move(thread)]() mutable { thread.run(); });
            return true;
        }

        // Inside a sink call for longer than a server that answers takes.
        bool stuck(const Shared& shared) const
        {
            const std::int64_t started = shared.callStarted;
            return started != 0
                && ticks(m_options.now()) - started
                >= std::chrono::nanoseconds(m_options.stallLimit).count();
        }

        void giveUpWhenStalled()
        {
            if (!m_shared || !stuck(*m_shared))
                return;
            {
                const std::lock_guard lock(m_shared->mutex);
                m_shared->quit = true;
                m_shared->wake.notify_all();
            }
            m_thread.detach();
            m_givenUp.push_back(std::move(m_shared));
            m_silentUntilStop = true;
            m_reporter->fail("audio server does not answer");
        }

        std::function<std::unique_ptr<SoundSink>()> m_makeSink;
        ToneThreadOptions m_options;
        std::shared_ptr<Reporter> m_reporter;
        // The sound thread in use, if any, and its state.
        std::shared_ptr<Shared> m_shared;
        std::thread m_thread;
        // Threads given up because their sink stalled, until their sink answers again.
        std::vector<std::shared_ptr<Shared>> m_givenUp;
        bool m_silentUntilStop = false;
    };

} // namespace

std::unique_ptr<ToneGenerator> makeToneThread(
    std::function<std::unique_ptr<SoundSink>()> makeSink, ToneThreadOptions options)
{
    return std::make_unique<ToneThread>(std::move(makeSink), std::move(options));
}

} // namespace vexo
