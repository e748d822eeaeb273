// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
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

    // What is said on stderr: one line when a ringing cannot be heard, naming why, and one when
    // it is heard again; whichever thread meets the change first says it.
    class Reporter {
    public:
        explicit Reporter(std::function<void(const std::string&)> report)
            : m_report(std::move(report))
        {
        }
        void cannotHear(const std::string& why)
        {
            const std::lock_guard lock(m_mutex);
            if (!m_silent && m_report)
                m_report("the alarm cannot be heard: " + why
                    + "; trying again until the bell is clicked");
            m_silent = true;
        }
        void heardAgain(const char* through)
        {
            const std::lock_guard lock(m_mutex);
            if (m_silent && m_report)
                m_report(std::string("the alarm is heard again, through ") + through);
            m_silent = false;
        }
        // The next ringing that cannot be heard says so again.
        void ringingOver()
        {
            const std::lock_guard lock(m_mutex);
            m_silent = false;
        }

    private:
        std::function<void(const std::string&)> m_report;
        std::mutex m_mutex;
        bool m_silent = false;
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
        // What the thread plays through, or tries to, for the line said when it is left behind.
        std::atomic<const char*> output { "the sound output" };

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
        SoundThread(std::shared_ptr<Shared> shared, const std::vector<SinkMaker>& outputs,
            std::shared_ptr<Reporter> reporter, ToneThreadOptions options)
            : m_shared(std::move(shared))
            , m_makers(outputs)
            , m_sinks(outputs.size())
            , m_reporter(std::move(reporter))
            , m_options(std::move(options))
        {
        }

        void run()
        {
            // Named apart from the window's thread, for top -H and the benchmarks.
            ::pthread_setname_np(::pthread_self(), "vexo-sound");
            while (const auto work = waitForWork()) {
                if (SoundSink* sink = openOutput(*work)) {
                    serve(*sink);
                } else if (*work) {
                    m_reporter->cannotHear(m_why);
                    pauseBeforeRetry(**work);
                } else {
                    // A readying that finds no output is not tried again: its ringing is.
                    const std::lock_guard lock(m_shared->mutex);
                    m_shared->readyUntil.reset();
                }
            }
            const std::lock_guard lock(m_shared->mutex);
            m_shared->finished = true;
            m_shared->wake.notify_all();
        }

    private:
        // Marks the sink call so that the window's thread can tell one stuck in its library.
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

        // The first output that opens, in the order given. An absent one gives way to the next;
        // one that is there but failed keeps those after it out. Within a ringing that lost its
        // output, the outputs after that one are kept out too: a server that went away in the
        // middle of a ringing is most likely restarting, and a sound card taken in its place
        // would keep it from coming back.
        SoundSink* openOutput(std::optional<std::uint64_t> ringing)
        {
            std::size_t last = m_makers.size();
            if (ringing && m_lost && m_lost->ringing == *ringing)
                last = m_lost->output + 1;
            m_why.clear();
            for (std::size_t k = 0; k != last; ++k) {
                if (!m_sinks[k])
                    m_sinks[k] = m_makers[k]();
                SoundSink& sink = *m_sinks[k];
                m_shared->output = sink.name();
                std::string error;
                const SinkOpen opened = call([&] { return sink.open(error); });
                if (opened == SinkOpen::open) {
                    m_current = k;
                    return &sink;
                }
                m_why += (m_why.empty() ? "" : "; ") + std::string(sink.name()) + ": " + error;
                if (opened == SinkOpen::failed)
                    break;
            }
            return nullptr;
        }

        // Waits before the next try, unless the ringing stops first.
        void pauseBeforeRetry(std::uint64_t ringing)
        {
            std::unique_lock lock(m_shared->mutex);
            m_shared->wake.wait_for(lock, m_options.retryEvery,
                [&] { return m_shared->quit || !m_shared->ringing || m_shared->stops != ringing; });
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
            explicit Stream(SoundSink& output)
                : sink(output)
            {
            }
            SoundSink& sink;
            ToneQueue queue;
            std::vector<std::int16_t> samples;
            std::optional<std::uint64_t> served; // the ringing, by the stops before it
            // The moment of the readied ringing the queue begins a tone at, and its sample.
            std::optional<TimePoint> dueFor;
            std::uint64_t dueSample = 0;
            // The first sample of the served ringing's tone, once it is queued, and whether the
            // output has been heard to play it.
            std::optional<std::uint64_t> firstLoud;
            bool played = false;
            std::string failure;
        };

        // From the open stream to its close: silence until a ringing starts, then the tone,
        // following the pitch, until the ringing stops and its fade has been heard. A ringing that
        // starts while the last one fades out is taken up by the same stream. Only a lost output
        // ends the stream early; one that stops answering is kept, and plays on when it goes on.
        void serve(SoundSink& sink)
        {
            attach(&sink);
            Stream stream(sink);
            for (;;) {
                const Snapshot asked = snapshot(stream);
                if (!stream.served && !asked.ready && stream.queue.loudEnd() == 0)
                    break;
                const std::uint64_t heard = call([&] { return sink.heard(); });
                stream.queue.heard(heard);
                if (asked.on && !stream.played && stream.firstLoud && heard > *stream.firstLoud) {
                    stream.played = true;
                    // Heard this many samples ago.
                    const auto ago = std::chrono::microseconds(
                        (heard - *stream.firstLoud) * 1'000'000 / kToneSampleRate);
                    if (m_options.tonePlayed)
                        m_options.tonePlayed(std::chrono::steady_clock::now() - ago);
                }
                if (!rewrite(stream, wanted(stream, asked, heard)) || !refill(stream))
                    break;
                const bool fading = stream.served ? !asked.on : !asked.ready;
                if (fading && stream.queue.heardOut(heard))
                    break;
                const bool answering = call([&] { return sink.answering(); });
                if (asked.on && answering)
                    m_reporter->heardAgain(sink.name());
                else if (asked.on)
                    m_reporter->cannotHear(std::string(sink.name()) + " does not answer");
                // A fade-out that a stopped server cannot play is not watched for closely.
                const auto timeout = fading && answering ? kFadeWait : kIdleWait;
                std::string error;
                if (!call([&] { return sink.wait(timeout, error); })) {
                    stream.failure = std::string(sink.name()) + " lost (" + error + ")";
                    break;
                }
            }
            attach(nullptr);
            call([&] {
                sink.close();
                return true;
            });
            if (stream.failure.empty() || !stream.served)
                return;
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->ringing && m_shared->stops == *stream.served && !m_shared->quit) {
                m_lost = Lost { *stream.served, m_current };
                m_reporter->cannotHear(stream.failure);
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
            if (s.ringing && !s.quit && stream.served != s.stops) {
                stream.served = s.stops;
                stream.played = false;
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
            if (plan == stream.queue.plan())
                return true;
            // Where the tone begins, when it begins now: at its planned start, or where the
            // queue is written over.
            const TonePlan& queued = stream.queue.plan();
            const bool begins = plan.loud && (!queued.loud || queued.loudFrom != plan.loudFrom);
            if (stream.queue.adopt(plan)) {
                stream.firstLoud = plan.loudFrom;
                return true;
            }
            const std::uint64_t written = stream.queue.end();
            const std::uint64_t replaceable = call([&] { return stream.sink.replaceable(); });
            const std::uint64_t at
                = stream.queue.rewrite(plan, replaceable, kRewriteHead, stream.samples);
            if (begins)
                stream.firstLoud = std::max(plan.loudFrom, at);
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
            const std::size_t wanted = call([&] { return stream.sink.wanted(); });
            if (wanted == 0)
                return true;
            const std::uint64_t at = stream.queue.end();
            stream.queue.extend(wanted, stream.samples);
            return write(stream, at);
        }

        bool write(Stream& stream, std::uint64_t at)
        {
            std::string error;
            if (call([&] { return stream.sink.write(at, stream.samples, error); }))
                return true;
            stream.failure = std::string(stream.sink.name()) + " lost (" + error + ")";
            return false;
        }

        // The output lost in the middle of a ringing, and that ringing.
        struct Lost {
            std::uint64_t ringing;
            std::size_t output;
        };

        std::shared_ptr<Shared> m_shared;
        std::vector<SinkMaker> m_makers;
        std::vector<std::unique_ptr<SoundSink>> m_sinks;
        std::size_t m_current = 0;
        std::optional<Lost> m_lost;
        // Why no output opened, output by output.
        std::string m_why;
        std::shared_ptr<Reporter> m_reporter;
        ToneThreadOptions m_options;
    };

    class ToneThread final : public ToneGenerator {
    public:
        ToneThread(std::vector<SinkMaker> outputs, ToneThreadOptions options)
            : m_outputs(std::move(outputs))
            , m_options(std::move(options))
            , m_reporter(std::make_shared<Reporter>(m_options.report))
        {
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
            giveUpWhenStuck(false);
            m_reporter->ringingOver();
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
        // A sound thread to ask: the one in use, or a new one in place of one left stuck.
        bool usable()
        {
            giveUpWhenStuck(true);
            return m_shared || start();
        }

        bool start()
        {
            // Those left behind that came free end by themselves.
            std::erase_if(m_givenUp,
                [this](const std::shared_ptr<Shared>& shared) { return !stuck(*shared); });
            if (m_givenUp.size() >= m_options.leftBehindLimit)
                return false;
            m_shared = std::make_shared<Shared>();
            SoundThread thread(m_shared, m_outputs, m_reporter, m_options);
            m_thread = std::thread([thread = std::move(thread)]() mutable { thread.run(); });
            return true;
        }

        // Inside a sink call for longer than an output that answers takes.
        bool stuck(const Shared& shared) const
        {
            const std::int64_t started = shared.callStarted;
            return started != 0
                && ticks(m_options.now()) - started
                >= std::chrono::nanoseconds(m_options.stallLimit).count();
        }

        // Leaves a thread stuck in its sink behind; a ringing goes on on a new one.
        void giveUpWhenStuck(bool ringingOn)
        {
            if (!m_shared || !stuck(*m_shared))
                return;
            bool ringing = false;
            {
                const std::lock_guard lock(m_shared->mutex);
                ringing = m_shared->ringing && ringingOn;
                m_shared->quit = true;
                m_shared->wake.notify_all();
            }
            if (ringing)
                m_reporter->cannotHear(std::string(m_shared->output.load()) + " does not answer");
            m_thread.detach();
            m_givenUp.push_back(std::move(m_shared));
        }

        std::vector<SinkMaker> m_outputs;
        ToneThreadOptions m_options;
        std::shared_ptr<Reporter> m_reporter;
        // The sound thread in use, if any, and its state.
        std::shared_ptr<Shared> m_shared;
        std::thread m_thread;
        // Threads left stuck in their sink, until they come free.
        std::vector<std::shared_ptr<Shared>> m_givenUp;
    };

} // namespace

std::unique_ptr<ToneGenerator> makeToneThread(
    std::vector<SinkMaker> outputs, ToneThreadOptions options)
{
    return std::make_unique<ToneThread>(std::move(outputs), std::move(options));
}

} // namespace vexo
