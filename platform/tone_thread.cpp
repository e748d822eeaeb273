#include "platform/tone_thread.h"

#include "platform/sine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>

namespace vexo {

namespace {

    using TimePoint = ToneThreadOptions::TimePoint;
    using std::chrono::milliseconds;

    constexpr std::uint64_t kPerMs = kToneSampleRate / 1000;
    constexpr float kFadeStep = 1.0F / static_cast<float>(kPerMs * kToneFadeMs);
    // How long the sound thread waits on the output at the most while nothing changes, and while
    // a fade-out is still to be heard.
    constexpr milliseconds kIdleWait { 250 };
    constexpr milliseconds kFadeWait { 5 };
    // The stream is closed this long after the fade-out counts as heard: a server may count
    // samples as heard once its graph has taken them, and closing drops what the graph holds.
    constexpr std::uint64_t kCloseAfterMs = 50;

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
        // Until when a stream opened ahead of a ringing is kept for it; none when not asked.
        std::optional<TimePoint> readyUntil;
        // The thread is to end: the tone generator is gone, or gave this thread up.
        bool quit = false;
        bool finished = false;
        // The sink while it is open, to wake it when something changes.
        SoundSink* open = nullptr;

        // When the sink call now running began (ns of the steady clock); 0 between calls.
        std::atomic<std::int64_t> callStarted { 0 };

        // Called with the mutex held, after a change.
        void changed()
        {
            wake.notify_all();
            if (open)
                open->wake();
        }
    };

    std::int64_t ticks(TimePoint t)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    }

    // What the queued samples are to sound like from some sample on.
    struct Plan {
        bool loud = false;
        // The pitch of the wave, kept through a fade to silence so that the fade follows it;
        // 0 before anything sounded.
        std::uint32_t hz = 0;
        bool operator==(const Plan&) const = default;
    };

    // The samples made for the output, from the one being heard to the end of what was written,
    // with the wave's state at each millisecond, so that any of them can be made afresh from
    // there on: a new pitch goes on from the phase the wave had, and a fade from its strength.
    class ToneQueue {
    public:
        std::uint64_t end() const { return m_end; }
        // The sample after the last one that was not silent.
        std::uint64_t loudEnd() const { return m_loudEnd; }
        const Plan& plan() const { return m_plan; }

        // Makes count more samples after the end.
        void extend(std::size_t count, std::vector<std::int16_t>& out)
        {
            out.clear();
            while (out.size() < count) {
                const std::size_t piece = std::min<std::size_t>(kPerMs, count - out.size());
                m_marks.push_back({ m_end, m_sine, m_gain });
                const std::size_t from = out.size();
                out.resize(from + piece);
                make(std::span(out).subspan(from));
            }
        }

        // Follows plan from the first millisecond mark at or after from; the samples made
        // afresh from there to the old end are put in out, and where they start is returned.
        std::uint64_t replan(const Plan& plan, std::uint64_t from, std::vector<std::int16_t>& out)
        {
            m_plan = plan;
            out.clear();
            const auto mark = std::find_if(
                m_marks.begin(), m_marks.end(), [from](const Mark& m) { return m.at >= from; });
            if (mark == m_marks.end())
                return m_end;
            const std::uint64_t oldEnd = m_end;
            m_end = mark->at;
            m_sine = mark->sine;
            m_gain = mark->gain;
            m_loudEnd = std::min(m_loudEnd, m_end);
            m_marks.erase(mark, m_marks.end());
            const std::uint64_t start = m_end;
            extend(oldEnd - start, out);
            return start;
        }

        // Forgets the marks of samples already heard.
        void heard(std::uint64_t index)
        {
            while (m_marks.size() > 1 && m_marks[1].at <= index)
                m_marks.pop_front();
        }

    private:
        struct Mark {
            std::uint64_t at;
            SineWriter sine;
            float gain;
        };

        void make(std::span<std::int16_t> piece)
        {
            if (m_plan.hz == 0) {
                std::fill(piece.begin(), piece.end(), std::int16_t { 0 });
            } else {
                // The phase runs on through silence, so a pitch that becomes playable again
                // fades in without a jump.
                m_sine.fill(m_plan.hz, piece);
                const float target = m_plan.loud ? 1.0F : 0.0F;
                for (std::size_t i = 0; i != piece.size(); ++i) {
                    m_gain = m_gain < target ? std::min(target, m_gain + kFadeStep)
                                             : std::max(target, m_gain - kFadeStep);
                    piece[i] = static_cast<std::int16_t>(static_cast<float>(piece[i]) * m_gain);
                    if (m_gain > 0)
                        m_loudEnd = m_end + i + 1;
                }
            }
            m_end += piece.size();
        }

        std::deque<Mark> m_marks;
        SineWriter m_sine;
        float m_gain = 0;
        Plan m_plan;
        std::uint64_t m_end = 0;
        std::uint64_t m_loudEnd = 0;
    };

    class SoundThread {
    public:
        SoundThread(std::shared_ptr<Shared> shared, std::unique_ptr<SoundSink> sink,
            std::shared_ptr<Reporter> reporter, ToneThreadOptions options)
            : m_shared(std::move(shared))
            , m_sink(std::move(sink))
            , m_reporter(std::move(reporter))
            , m_options(std::move(options))
        {
        }

        void run()
        {
            // Named apart from the window's thread, for top -H and the benchmarks.
            ::pthread_setname_np(::pthread_self(), "vexo-sound");
            while (const auto work = waitForWork()) {
                std::string error;
                if (call([&] { return m_sink->open(error); })) {
                    serve();
                } else {
                    m_reporter->fail("no audio server (" + error + ")");
                    silentUntilStop(*work);
                }
            }
            const std::lock_guard lock(m_shared->mutex);
            m_shared->finished = true;
            m_shared->wake.notify_all();
        }

    private:
        // Marks the sink call so that the window's thread can tell a server that stalls.
        template <typename Call> auto call(Call&& sinkCall) -> decltype(sinkCall())
        {
            m_shared->callStarted = std::max<std::int64_t>(1, ticks(m_options.now()));
            auto result = sinkCall();
            m_shared->callStarted = 0;
            return result;
        }

        // What there is to do: a ringing to serve (known by the number of stops before it) or
        // one to get ready for (no ringing yet); nothing when the thread is to end.
        std::optional<std::optional<std::uint64_t>> waitForWork()
        {
            std::unique_lock lock(m_shared->mutex);
            for (;;) {
                if (m_shared->quit)
                    return std::nullopt;
                if (m_shared->ringing)
                    return std::optional<std::uint64_t> { m_shared->stops };
                if (m_shared->readyUntil) {
                    if (*m_shared->readyUntil > m_options.now())
                        return std::optional<std::uint64_t> {};
                    m_shared->readyUntil.reset();
                }
                m_shared->wake.wait(lock);
            }
        }

        // After a failure, the ringing it met (if any) stays silent until it is stopped.
        void silentUntilStop(std::optional<std::uint64_t> ringing)
        {
            std::unique_lock lock(m_shared->mutex);
            m_shared->readyUntil.reset();
            if (ringing)
                m_shared->wake.wait(
                    lock, [&] { return m_shared->stops != *ringing || m_shared->quit; });
        }

        // From the open stream to its close: silence until a ringing starts, then the tone,
        // following the pitch, until the ringing stops and its fade has been heard.
        void serve()
        {
            {
                const std::lock_guard lock(m_shared->mutex);
                m_shared->open = m_sink.get();
            }
            ToneQueue queue;
            std::vector<std::int16_t> samples;
            std::optional<std::uint64_t> served; // the ringing, by the stops before it
            std::uint64_t lastHeard = 0;
            TimePoint progress = m_options.now();
            std::string error;
            std::string failure;
            for (;;) {
                std::uint32_t hz = 0;
                bool on = false;
                bool ready = false;
                {
                    const std::lock_guard lock(m_shared->mutex);
                    if (!served && m_shared->ringing && !m_shared->quit) {
                        served = m_shared->stops;
                        m_shared->readyUntil.reset();
                    }
                    hz = m_shared->hz;
                    on = served && m_shared->ringing && m_shared->stops == *served
                        && !m_shared->quit;
                    ready = !served && !m_shared->quit && m_shared->readyUntil
                        && *m_shared->readyUntil > m_options.now();
                }
                if (!served && !ready)
                    break;
                const std::uint64_t heard = call([&] { return m_sink->heard(); });
                queue.heard(heard);
                const bool loud = on && isPlayableFrequency(hz);
                const Plan plan { loud, loud ? hz : queue.plan().hz };
                if (plan != queue.plan()) {
                    const std::uint64_t from = call([&] { return m_sink->replaceable(); });
                    const std::uint64_t at
                        = queue.replan(plan, from + kPerMs * kToneRewriteMs, samples);
                    if (!samples.empty()
                        && !call([&] { return m_sink->write(at, samples, error); })) {
                        failure = "audio server lost (" + error + ")";
                        break;
                    }
                }
                if (const std::size_t wanted = call([&] { return m_sink->wanted(); })) {
                    const std::uint64_t at = queue.end();
                    queue.extend(wanted, samples);
                    if (!call([&] { return m_sink->write(at, samples, error); })) {
                        failure = "audio server lost (" + error + ")";
                        break;
                    }
                }
                const bool fading = served && !on;
                if (fading && heard >= queue.loudEnd() + kPerMs * kCloseAfterMs)
                    break;
                const TimePoint now = m_options.now();
                if (heard != lastHeard) {
                    lastHeard = heard;
                    progress = now;
                } else if (now - progress >= m_options.stallLimit) {
                    failure = "audio server does not answer";
                    break;
                }
                if (!call([&] { return m_sink->wait(fading ? kFadeWait : kIdleWait, error); })) {
                    failure = "audio server lost (" + error + ")";
                    break;
                }
            }
            {
                const std::lock_guard lock(m_shared->mutex);
                m_shared->open = nullptr;
            }
            call([&] {
                m_sink->close();
                return true;
            });
            if (!failure.empty()) {
                m_reporter->fail(failure);
                silentUntilStop(served);
            }
        }

        std::shared_ptr<Shared> m_shared;
        std::unique_ptr<SoundSink> m_sink;
        std::shared_ptr<Reporter> m_reporter;
        ToneThreadOptions m_options;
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
            m_shared->changed();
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
            if (!usable())
                return;
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->hz != hz || !m_shared->ringing) {
                m_shared->hz = hz;
                m_shared->ringing = true;
                m_shared->changed();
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
                m_shared->changed();
            }
        }

        void prepare() override
        {
            if (!usable())
                return;
            const std::lock_guard lock(m_shared->mutex);
            if (!m_shared->ringing) {
                m_shared->readyUntil = m_options.now() + m_options.readyHold;
                m_shared->changed();
            }
        }

    private:
        // A sound thread to ask, unless the server does not answer.
        bool usable()
        {
            giveUpWhenStalled();
            return !m_silentUntilStop && (m_shared || start());
        }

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
            SoundThread thread(m_shared, m_makeSink(), m_reporter, m_options);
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
