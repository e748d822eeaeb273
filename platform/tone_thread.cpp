#include "platform/tone_thread.h"

#include "platform/tone_queue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

    // How long the sound thread waits on the output at the most while nothing changes, and while
    // a fade-out is still to be heard.
    constexpr milliseconds kIdleWait { 250 };
    constexpr milliseconds kFadeWait { 5 };
    // A rewrite sends its first samples on their own, made and sent at once: they must reach the
    // server before it takes the sample they start at, a few milliseconds ahead, and making a
    // whole queue's worth first takes milliseconds on a slow machine. The rest follows at once,
    // long before the server has played these.
    constexpr std::size_t kRewriteHead = kToneSamplesPerMs * 100;
    // A readied ringing that has not come this long after its moment was not rung (its second
    // went by unticked, or no one is left to ring it): what began of its tone fades out.
    constexpr milliseconds kDueGrace { 1000 };
    // A ringing that comes finds its readied start sounding, or due within this much by the
    // stream's clock. One the clock now puts further ahead was planned from a clock that has
    // since fallen behind (a server that began to play late): the tone starts at once instead.
    constexpr std::uint64_t kLateStart = kToneSamplesPerMs * 20;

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
        // When the ringing readied is due, and at what pitch; none when none is, or it was
        // called off.
        std::optional<TimePoint> due;
        std::uint32_t dueHz = 0;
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

        // What the window's thread asks, as one pass of serve() sees it.
        struct Snapshot {
            std::uint32_t hz = 0;
            // The ringing being served is on.
            bool on = false;
            // No ringing yet, and the stream is still wanted for one that is due.
            bool ready = false;
            // No ringing yet, and one readied to begin at this moment.
            std::optional<TimePoint> due;
        };

        // The state of one open stream.
        struct Stream {
            ToneQueue queue;
            std::vector<std::int16_t> samples;
            std::optional<std::uint64_t> served; // the ringing, by the stops before it
            // The moment of the readied ringing the queue begins a tone at, and its sample.
            std::optional<TimePoint> dueFor;
            std::uint64_t dueSample = 0;
            std::uint64_t lastHeard = 0;
            TimePoint progress;
            std::string failure;
        };

        // From the open stream to its close: silence until a ringing starts, then the tone,
        // following the pitch, until the ringing stops and its fade has been heard.
        void serve()
        {
            attach(m_sink.get());
            Stream stream;
            stream.progress = m_options.now();
            for (;;) {
                const Snapshot asked = snapshot(stream);
                if (!stream.served && !asked.ready && stream.queue.loudEnd() == 0)
                    break;
                const std::uint64_t heard = call([&] { return m_sink->heard(); });
                stream.queue.heard(heard);
                if (!rewrite(stream, wanted(stream, asked, heard)) || !refill(stream))
                    break;
                const bool fading = stream.served ? !asked.on : !asked.ready;
                if (fading && stream.queue.heardOut(heard))
                    break;
                if (stalled(stream, heard))
                    break;
                std::string error;
                if (!call([&] { return m_sink->wait(fading ? kFadeWait : kIdleWait, error); })) {
                    stream.failure = "audio server lost (" + error + ")";
                    break;
                }
            }
            attach(nullptr);
            call([&] {
                m_sink->close();
                return true;
            });
            if (!stream.failure.empty()) {
                m_reporter->fail(stream.failure);
                silentUntilStop(stream.served);
            }
        }

        // Lets the window's thread wake the open sink.
        void attach(SoundSink* sink)
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->open = sink;
        }

        // Takes up a ringing that has started, and reads what is asked now.
        Snapshot snapshot(Stream& stream)
        {
            const std::lock_guard lock(m_shared->mutex);
            const Shared& s = *m_shared;
            if (!stream.served && s.ringing && !s.quit) {
                stream.served = s.stops;
                m_shared->readyUntil.reset();
                m_shared->due.reset();
            }
            const TimePoint now = m_options.now();
            const bool ready = !stream.served && !s.quit && s.readyUntil && *s.readyUntil > now;
            return {
                .hz = stream.served ? s.hz : s.dueHz,
                .on = stream.served && s.ringing && s.stops == *stream.served && !s.quit,
                .ready = ready,
                .due = ready && s.due && now < *s.due + kDueGrace ? s.due : std::nullopt,
            };
        }

        // What the queue is to sound like: the ringing served, or the tone of one readied,
        // begun at the sample that is heard at its moment, or else silence.
        TonePlan wanted(Stream& stream, const Snapshot& asked, std::uint64_t heard)
        {
            const TonePlan& queued = stream.queue.plan();
            if (!asked.due) {
                TonePlan plan = queued.next(asked.on, asked.hz);
                if (stream.served && plan.loud && plan.loudFrom > heard + kLateStart)
                    plan.loudFrom = 0;
                return plan;
            }
            if (stream.dueFor != asked.due) {
                const auto until = std::chrono::duration_cast<std::chrono::microseconds>(
                    *asked.due - m_options.now());
                stream.dueFor = asked.due;
                stream.dueSample = heard
                    + static_cast<std::uint64_t>(
                        std::max<std::int64_t>(0, until.count()) * kToneSampleRate / 1'000'000);
            }
            TonePlan plan = queued.next(true, asked.hz);
            if (plan.loud)
                plan.loudFrom = stream.dueSample;
            return plan;
        }

        // A start, a stop or a new pitch writes over the queue where the output has not taken
        // it yet; a tone set to begin beyond what is queued only waits for the refills.
        bool rewrite(Stream& stream, const TonePlan& plan)
        {
            if (plan == stream.queue.plan() || stream.queue.adopt(plan))
                return true;
            const std::uint64_t written = stream.queue.end();
            const std::uint64_t replaceable = call([&] { return m_sink->replaceable(); });
            const std::uint64_t at
                = stream.queue.rewrite(plan, replaceable, kRewriteHead, stream.samples);
            if (stream.samples.empty())
                return true;
            if (!write(stream, at))
                return false;
            const std::uint64_t rest = stream.queue.end();
            if (rest >= written)
                return true;
            stream.queue.extend(written - rest, stream.samples);
            return write(stream, rest);
        }

        // Tops the queue up as far as the output asks.
        bool refill(Stream& stream)
        {
            const std::size_t wanted = call([&] { return m_sink->wanted(); });
            if (wanted == 0)
                return true;
            const std::uint64_t at = stream.queue.end();
            stream.queue.extend(wanted, stream.samples);
            return write(stream, at);
        }

        bool write(Stream& stream, std::uint64_t at)
        {
            std::string error;
            if (call([&] { return m_sink->write(at, stream.samples, error); }))
                return true;
            stream.failure = "audio server lost (" + error + ")";
            return false;
        }

        // An output that has played nothing for the stall limit is a server that does not
        // answer, although its calls return.
        bool stalled(Stream& stream, std::uint64_t heard)
        {
            const TimePoint now = m_options.now();
            if (heard != stream.lastHeard) {
                stream.lastHeard = heard;
                stream.progress = now;
                return false;
            }
            if (now - stream.progress < m_options.stallLimit)
                return false;
            stream.failure = "audio server does not answer";
            return true;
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

        void prepare(std::uint32_t hz, std::chrono::milliseconds in) override
        {
            if (!usable())
                return;
            const std::lock_guard lock(m_shared->mutex);
            if (!m_shared->ringing) {
                const TimePoint now = m_options.now();
                m_shared->readyUntil = now + m_options.readyHold;
                m_shared->due = now + in;
                m_shared->dueHz = hz;
                m_shared->changed();
            }
        }

        void unprepare() override
        {
            if (!m_shared)
                return;
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->due) {
                m_shared->due.reset();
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
