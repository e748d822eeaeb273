// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone_thread.h"

#include "platform/sine.h"
#include "platform/tone.h"
#include "platform/tone_queue.h"
#include "tests/platform/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace vexo {
namespace {

    using namespace std::chrono_literals;

    constexpr std::size_t kPerMs = kToneSamplesPerMs;

    // The audio server as the sinks see it: what was heard, in order, and the ways a server
    // fails. Shared by every sink the tone makes, so that a test sees them all.
    struct FakeServer {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::int16_t> played; // every sample heard, stream after stream
        std::vector<std::string> calls;
        int sinksMade = 0;
        int sinksOpened = 0;
        bool refuse = false; // open finds nothing there, as without a server
        bool noAnswer = false; // open fails, as with a server that does not take the stream
        int writesLeft = -1; // the server goes away after this many writes (-1: never)
        bool stalled = false; // every call waits while this holds, as in a library stuck
        int waiting = 0; // calls now held up by a stall
        bool paused = false; // takes samples but plays none, as a server that starts late
        bool stopped = false; // plays none and says nothing, as a server stopped mid-stream
        bool wroteOutsideTheQueue = false; // over samples taken, or past the end
        // Each write over queued samples: where it started, and the first replaceable sample
        // the sink had said just before.
        struct Rewrite {
            std::uint64_t at;
            std::uint64_t replaceable;
        };
        std::vector<Rewrite> rewrites;
        // At each close: the sample being heard, and the sample after the last one queued that
        // was not silent.
        struct Close {
            std::uint64_t heard;
            std::uint64_t loudEnd;
        };
        std::vector<Close> closes;

        // Waits until pred holds; fails the test after a while rather than hanging it.
        template <typename Pred> bool await(Pred pred)
        {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, 10s, [&] { return pred(); });
        }
        void setStalled(bool on)
        {
            const std::lock_guard lock(mutex);
            stalled = on;
            changed.notify_all();
        }
        // Callers hold the mutex (inside await) or know the sound thread is idle.
        std::size_t count(const std::string& call) const
        {
            return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
        }
        std::vector<std::int16_t> samples()
        {
            const std::lock_guard lock(mutex);
            return played;
        }
    };

    struct World;

    // A stream that plays what is queued twice as fast as real time, asks to be kept kQueued
    // ahead, and lets samples it has not yet taken be written over.
    class FakeSink final : public SoundSink {
    public:
        static constexpr std::size_t kAheadOfHeard = 10 * kPerMs;
        // More than the first piece of a rewrite, so that the rest of it is heard too.
        static constexpr std::size_t kQueued = 400 * kPerMs;
        FakeSink(std::shared_ptr<World> world, FakeServer& server, const char* name);
        const char* name() const override { return m_name; }
        SinkOpen open(std::string& error) override
        {
            std::unique_lock lock(m_server.mutex);
            enter(lock, "open");
            ++m_server.sinksOpened;
            if (m_server.refuse) {
                error = "Connection refused";
                return SinkOpen::absent;
            }
            if (m_server.noAnswer) {
                error = "no answer";
                return SinkOpen::failed;
            }
            if (m_server.writesLeft == 0)
                m_server.writesLeft = -1;
            m_queue.clear();
            m_heard = 0;
            m_last = std::chrono::steady_clock::now();
            return SinkOpen::open;
        }
        bool answering() override
        {
            const std::lock_guard lock(m_server.mutex);
            return !m_server.stopped;
        }
        std::uint64_t heard() override
        {
            std::unique_lock lock(m_server.mutex);
            enter(lock, nullptr);
            return m_heard;
        }
        // Takes samples 10 ms ahead of the sound heard, as a sound card does.
        std::uint64_t replaceable() override
        {
            std::unique_lock lock(m_server.mutex);
            enter(lock, nullptr);
            m_replaceable = m_heard + kAheadOfHeard;
            return m_replaceable;
        }
        std::size_t wanted() override
        {
            std::unique_lock lock(m_server.mutex);
            enter(lock, nullptr);
            const std::size_t ahead = m_queue.size() - m_heard;
            return ahead + kPerMs <= kQueued ? kQueued - ahead : 0;
        }
        bool write(
            std::uint64_t at, std::span<const std::int16_t> samples, std::string& error) override
        {
            std::unique_lock lock(m_server.mutex);
            enter(lock, "write");
            if (m_server.writesLeft == 0) {
                error = "Connection terminated";
                return false;
            }
            if (m_server.writesLeft > 0)
                --m_server.writesLeft;
            if ((at < m_queue.size() && at < m_heard + kAheadOfHeard) || at > m_queue.size())
                m_server.wroteOutsideTheQueue = true;
            if (at < m_queue.size())
                m_server.rewrites.push_back({ at, m_replaceable });
            // Written over in place: what was queued past the new samples stays.
            m_queue.resize(std::max<std::size_t>(m_queue.size(), at + samples.size()));
            std::copy(
                samples.begin(), samples.end(), m_queue.begin() + static_cast<std::ptrdiff_t>(at));
            return true;
        }
        bool wait(std::chrono::milliseconds timeout, std::string&) override
        {
            std::unique_lock lock(m_server.mutex);
            enter(lock, nullptr, true);
            m_server.changed.wait_for(
                lock, std::min<std::chrono::milliseconds>(timeout, 2ms), [&] { return m_woken; });
            m_woken = false;
            return true;
        }
        void wake() override
        {
            const std::lock_guard lock(m_server.mutex);
            m_woken = true;
            m_server.changed.notify_all();
        }
        void close() override
        {
            std::unique_lock lock(m_server.mutex);
            const auto loud = std::find_if(
                m_queue.rbegin(), m_queue.rend(), [](std::int16_t v) { return v != 0; });
            m_server.closes.push_back(
                { m_heard, static_cast<std::uint64_t>(m_queue.rend() - loud) });
            enter(lock, "close", true);
        }

    private:
        // Waits out a stall and notes the call; in a wait or the close, plays what time has
        // brought.
        void enter(std::unique_lock<std::mutex>& lock, const char* call, bool play = false)
        {
            ++m_server.waiting;
            m_server.changed.notify_all();
            m_server.changed.wait(lock, [&] { return !m_server.stalled; });
            --m_server.waiting;
            if (call)
                m_server.calls.emplace_back(call);
            if (play)
                playOn();
            m_server.changed.notify_all();
        }

        // Plays the queue for the time that has passed, up to its end; nothing while paused.
        void playOn()
        {
            const auto now = std::chrono::steady_clock::now();
            const auto elapsed
                = std::chrono::duration_cast<std::chrono::microseconds>(now - m_last).count();
            const std::size_t due = static_cast<std::size_t>(elapsed) * 2 * kPerMs / 1000;
            if (m_server.paused || m_server.stopped) {
                m_last = now;
            } else if (due > 0) {
                m_last = now;
                const std::size_t to = std::min(m_queue.size(), m_heard + due);
                m_server.played.insert(m_server.played.end(),
                    m_queue.begin() + static_cast<std::ptrdiff_t>(m_heard),
                    m_queue.begin() + static_cast<std::ptrdiff_t>(to));
                m_heard = to;
            }
        }

        std::shared_ptr<World> m_world;
        FakeServer& m_server;
        const char* m_name;
        std::vector<std::int16_t> m_queue;
        std::size_t m_heard = 0;
        std::uint64_t m_replaceable = 0;
        std::chrono::steady_clock::time_point m_last;
        bool m_woken = false;
    };

    // A steady clock that the test moves.
    struct TestClock {
        std::atomic<std::int64_t> ms { 1'000'000 };
        ToneThreadOptions::TimePoint now() const
        {
            return ToneThreadOptions::TimePoint(std::chrono::milliseconds(ms.load()));
        }
    };

    // What the sound threads use. A thread given up on a stalled server may outlive the test's
    // tone generator, so it holds these too.
    struct World {
        FakeServer server;
        // A second kind of output, tried where the first is absent.
        FakeServer fallback;
        TestClock clock;
        std::mutex reportMutex;
        std::vector<std::string> reports;
        // How often the output was heard to play the first sample of a ringing's tone.
        std::atomic<int> played { 0 };
    };

    FakeSink::FakeSink(std::shared_ptr<World> world, FakeServer& server, const char* name)
        : m_world(std::move(world))
        , m_server(server)
        , m_name(name)
    {
    }

    struct ToneRig {
        std::shared_ptr<World> world = std::make_shared<World>();
        FakeServer& server = world->server;
        TestClock& clock = world->clock;
        std::unique_ptr<ToneGenerator> tone;

        FakeServer& fallback = world->fallback;

        // With a fallback, a second kind of output where the first is absent.
        explicit ToneRig(bool withFallback = false)
        {
            ToneThreadOptions options;
            options.now = [world = world] { return world->clock.now(); };
            options.retryEvery = 20ms;
            options.tonePlayed = [world = world](ToneThreadOptions::TimePoint) { ++world->played; };
            options.report = [world = world](const std::string& line) {
                const std::lock_guard lock(world->reportMutex);
                world->reports.push_back(line);
            };
            const auto maker = [world = world](FakeServer World::*which, const char* name) {
                return [world, which, name] {
                    FakeServer& made = (*world).*which;
                    const std::lock_guard lock(made.mutex);
                    ++made.sinksMade;
                    return std::make_unique<FakeSink>(world, made, name);
                };
            };
            std::vector<SinkMaker> outputs { maker(&World::server, "Server") };
            if (withFallback)
                outputs.push_back(maker(&World::fallback, "Device"));
            tone = makeToneThread(std::move(outputs), std::move(options));
        }
        ~ToneRig()
        {
            // A thread left stuck in a stalled sink finds its way out.
            server.setStalled(false);
            tone.reset();
            EXPECT_FALSE(server.wroteOutsideTheQueue);
            EXPECT_FALSE(fallback.wroteOutsideTheQueue);
        }
        std::size_t heard() { return server.samples().size(); }
        // Waits until ms more of sound have been heard after sample from.
        bool heardUntil(std::size_t from, std::size_t ms)
        {
            return server.await([&] { return server.played.size() >= from + ms * kPerMs; });
        }
        bool closed(std::size_t times = 1)
        {
            return server.await([&] { return server.count("close") == times; });
        }
        std::vector<std::string> reported()
        {
            const std::lock_guard lock(world->reportMutex);
            return world->reports;
        }
    };

    int peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
    {
        int most = 0;
        for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
            most = std::max(most, std::abs(static_cast<int>(samples[i])));
        return most;
    }

    int zeroCrossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
    {
        return test::zeroCrossings(std::span(samples).subspan(from, to - from));
    }

    // The largest step between two samples of a full-scale sine of hz, plus two: the writer rounds
    // each sample, and the fade's gain cuts it to an integer once more.
    int maxStep(std::uint32_t hz)
    {
        return test::sineStep(hz) + 2;
    }

    // A ringing from start to stop: it fades in from silence, follows a new pitch without a jump
    // in the wave, fades out at the stop, and leaves the stream closed. Changes are heard within
    // a few milliseconds although the output keeps 400 ms queued.
    TEST(ToneThread, RingsFollowsThePitchAndFadesAtBothEnds)
    {
        ToneRig rig;
        rig.tone->play(700);
        ASSERT_TRUE(rig.heardUntil(0, 100));
        const std::size_t change = rig.heard();
        rig.tone->play(1500);
        rig.tone->play(1500);
        ASSERT_TRUE(rig.heardUntil(change, 200));
        const std::size_t stop = rig.heard();
        rig.tone->stop();
        ASSERT_TRUE(rig.closed());

        const auto s = rig.server.samples();
        EXPECT_EQ(rig.server.count("open"), 1u);
        EXPECT_EQ(rig.server.sinksMade, 1);
        // No jump anywhere: not at the start, the change of pitch or the stop.
        EXPECT_EQ(s.front(), 0);
        for (std::size_t i = 1; i < s.size(); ++i)
            ASSERT_LE(std::abs(s[i] - s[i - 1]), maxStep(1500)) << "at sample " << i;
        // The first millisecond is still fading in; then the tone is at full strength.
        EXPECT_LT(peak(s, 0, kPerMs), SineWriter::kAmplitude / 2);
        EXPECT_GT(peak(s, 10 * kPerMs, 30 * kPerMs), SineWriter::kAmplitude * 9 / 10);
        // 700 Hz before the change, 1500 Hz a few milliseconds after it.
        EXPECT_NEAR(zeroCrossings(s, 20 * kPerMs, 90 * kPerMs), 2 * 700 * 70 / 1000, 3);
        const std::size_t after = change + 25 * kPerMs;
        EXPECT_NEAR(zeroCrossings(s, after, after + 100 * kPerMs), 2 * 1500 * 100 / 1000, 3);
        // Silence a few milliseconds after the stop: the queue was written over, not played out.
        const auto loud = std::find_if(s.rbegin(), s.rend(), [](std::int16_t v) { return v != 0; });
        EXPECT_LE(static_cast<std::size_t>(s.rend() - loud), stop + 30 * kPerMs);
        EXPECT_LE(std::abs(s.back()), maxStep(1500));
    }

    // Each start, change of pitch and stop writes over the queue no earlier than the rewrite
    // margin past what the sink said could still be replaced: a sound card that has taken more
    // than it plays would otherwise play the old samples and the new ones out of step.
    TEST(ToneThread, RewritesStartTheMarginPastWhatIsReplaceable)
    {
        ToneRig rig;
        // Readied, then called off: the stream stays open in silence, and the ringing that comes
        // after all starts by a rewrite.
        rig.tone->prepare(700, 2s);
        rig.tone->unprepare();
        ASSERT_TRUE(rig.heardUntil(0, 30));
        for (const std::uint32_t hz : { 700u, 1500u, 20u, 440u }) {
            const std::size_t from = rig.heard();
            rig.tone->play(hz);
            ASSERT_TRUE(rig.heardUntil(from, 30));
        }
        rig.tone->stop();
        ASSERT_TRUE(rig.closed());
        const std::lock_guard lock(rig.server.mutex);
        // Start, three changes and the stop; on a loaded machine the fake, playing at twice real
        // time, may have played its whole queue before one of them, which then writes nothing over.
        ASSERT_GE(rig.server.rewrites.size(), 3u);
        for (const auto& rewrite : rig.server.rewrites)
            EXPECT_GE(rewrite.at, rewrite.replaceable + kToneRewriteMs * kPerMs)
                << "a rewrite at " << rewrite.at;
    }

    // After the stop the stream stays open until the fade's last sample and the close delay
    // after it have been heard: a server that counts samples as heard once its graph took them
    // would drop the fade if it closed earlier.
    TEST(ToneThread, TheStreamStaysOpenUntilTheFadeAndTheCloseDelayAreHeard)
    {
        ToneRig rig;
        for (int ringing = 1; ringing <= 2; ++ringing) {
            const std::size_t from = rig.heard();
            rig.tone->play(700);
            ASSERT_TRUE(rig.heardUntil(from, 40));
            rig.tone->stop();
            ASSERT_TRUE(rig.closed(static_cast<std::size_t>(ringing)));
        }
        const std::lock_guard lock(rig.server.mutex);
        for (const auto& close : rig.server.closes) {
            EXPECT_GT(close.loudEnd, 40 * kPerMs);
            EXPECT_GE(close.heard, close.loudEnd + kToneCloseAfterMs * kPerMs);
        }
    }

    // A pitch it cannot produce is silence (faded to), and the tone comes back when the pitch
    // becomes playable again.
    TEST(ToneThread, AnUnplayablePitchIsSilent)
    {
        ToneRig rig;
        rig.tone->play(20);
        ASSERT_TRUE(rig.heardUntil(0, 50));
        EXPECT_EQ(peak(rig.server.samples(), 0, 50 * kPerMs), 0);
        const std::size_t change = rig.heard();
        rig.tone->play(440);
        ASSERT_TRUE(rig.heardUntil(change, 100));
        const std::size_t quiet = rig.heard();
        rig.tone->play(30000);
        ASSERT_TRUE(rig.heardUntil(quiet, 100));
        rig.tone->stop();
        ASSERT_TRUE(rig.closed());
        const auto s = rig.server.samples();
        EXPECT_GT(
            peak(s, change + 20 * kPerMs, change + 100 * kPerMs), SineWriter::kAmplitude * 9 / 10);
        // A few milliseconds after 30000 Hz was asked, nothing sounds.
        EXPECT_EQ(peak(s, quiet + 30 * kPerMs, s.size()), 0);
        for (std::size_t i = 1; i < s.size(); ++i)
            ASSERT_LE(std::abs(s[i] - s[i - 1]), maxStep(440)) << "at sample " << i;
    }

    // The first sample that is not silent, from sample from on.
    std::size_t firstSound(const std::vector<std::int16_t>& samples, std::size_t from = 0)
    {
        const auto loud = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(from),
            samples.end(), [](std::int16_t v) { return v != 0; });
        return static_cast<std::size_t>(loud - samples.begin());
    }

    // A ringing readied ahead has its start in the queue before its moment, at the sample heard
    // then, faded in: when play() comes, nothing is written over, so no server can have taken
    // the samples the start was meant for. A second alarm readied while it rings changes nothing.
    TEST(ToneThread, AReadiedRingingBeginsOnItsMomentWrittenAhead)
    {
        ToneRig rig;
        // The fake hears nothing before its first wait, so the moment is heard at sample 24000.
        rig.tone->prepare(700, 500ms);
        constexpr std::size_t moment = 500 * kPerMs;
        ASSERT_TRUE(rig.heardUntil(0, 495));
        rig.tone->play(700);
        ASSERT_TRUE(rig.heardUntil(moment, 50));
        rig.tone->prepare(700, 500ms);
        ASSERT_TRUE(rig.heardUntil(moment, 100));
        rig.tone->stop();
        ASSERT_TRUE(rig.closed());
        const auto s = rig.server.samples();
        const std::size_t first = firstSound(s);
        EXPECT_GE(first, moment);
        EXPECT_LE(first, moment + kPerMs);
        EXPECT_LT(peak(s, first, first + kPerMs), SineWriter::kAmplitude * 3 / 10);
        EXPECT_GT(
            peak(s, first + 10 * kPerMs, first + 20 * kPerMs), SineWriter::kAmplitude * 9 / 10);
        for (std::size_t i = 1; i < s.size(); ++i)
            ASSERT_LE(std::abs(s[i] - s[i - 1]), maxStep(700)) << "at sample " << i;
        const std::lock_guard lock(rig.server.mutex);
        // The stop's, in its two pieces, and nothing before.
        ASSERT_FALSE(rig.server.rewrites.empty());
        for (const auto& rewrite : rig.server.rewrites)
            EXPECT_GT(rewrite.at, moment + 50 * kPerMs) << "a rewrite at " << rewrite.at;
        EXPECT_EQ(rig.server.count("open"), 1u);
    }

    // A server that began to play late leaves the readied start further ahead than the moment
    // when the ringing comes: the tone then starts at once, not when the late clock says.
    TEST(ToneThread, AReadiedStartLeftBehindByALateServerStartsAtTheRinging)
    {
        ToneRig rig;
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.paused = true;
        }
        rig.tone->prepare(700, 300ms);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.count("write") > 0; }));
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.paused = false;
        }
        ASSERT_TRUE(rig.heardUntil(0, 20));
        const std::size_t ringing = rig.heard();
        rig.tone->play(700);
        ASSERT_TRUE(rig.heardUntil(ringing, 60));
        rig.tone->stop();
        ASSERT_TRUE(rig.closed());
        const auto s = rig.server.samples();
        EXPECT_LT(firstSound(s), ringing + 30 * kPerMs);
        EXPECT_LT(firstSound(s), 300 * kPerMs);
        for (std::size_t i = 1; i < s.size(); ++i)
            ASSERT_LE(std::abs(s[i] - s[i - 1]), maxStep(700)) << "at sample " << i;
    }

    // The list changes 150 ms before a readied alarm's second: the start is taken back at once,
    // written over where the output has not yet taken the queue, and no sample of it plays.
    TEST(ToneThread, ACalledOffStartIsTakenBackAtOnceAndPlaysNothing)
    {
        ToneRig rig;
        rig.tone->prepare(700, 400ms);
        constexpr std::size_t moment = 400 * kPerMs;
        ASSERT_TRUE(rig.heardUntil(0, 250));
        const std::size_t calledOff = rig.heard();
        ASSERT_LT(calledOff, moment - 100 * kPerMs) << "the machine was too slow to call it off";
        rig.tone->unprepare();
        ASSERT_TRUE(rig.heardUntil(moment, 200));
        EXPECT_EQ(peak(rig.server.samples(), 0, rig.heard()), 0);
        const std::lock_guard lock(rig.server.mutex);
        ASSERT_FALSE(rig.server.rewrites.empty());
        EXPECT_LT(rig.server.rewrites.front().at, calledOff + 30 * kPerMs)
            << "taken back only later";
    }

    // The first sample of a ringing's tone counts as played when the output's own count has
    // passed it: not while a server that starts late plays nothing, and once per ringing.
    TEST(ToneThread, TellsWhenTheOutputPlaysTheRingingsFirstSample)
    {
        ToneRig rig;
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.paused = true;
        }
        rig.tone->play(700);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.count("write") > 0; }));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(rig.world->played, 0);
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.paused = false;
        }
        ASSERT_TRUE(rig.heardUntil(0, 100));
        rig.tone->play(900);
        ASSERT_TRUE(rig.heardUntil(0, 200));
        EXPECT_EQ(rig.world->played, 1);
        rig.tone->stop();
        ASSERT_TRUE(rig.closed());
    }

    // A readied ringing called off before its moment sounds nothing; called off after it began,
    // or never rung within a second of its moment, it fades out. Either way the stream closes
    // once the readying has lapsed and the fade has been heard.
    TEST(ToneThread, AReadiedRingingThatDoesNotComeFadesOut)
    {
        ToneRig rig;
        rig.tone->prepare(700, 300ms);
        ASSERT_TRUE(rig.heardUntil(0, 100));
        rig.tone->unprepare();
        ASSERT_TRUE(rig.heardUntil(0, 500));
        rig.clock.ms += 3100;
        ASSERT_TRUE(rig.closed(1));
        EXPECT_EQ(peak(rig.server.samples(), 0, rig.heard()), 0);

        for (const bool calledOff : { true, false }) {
            const std::size_t from = rig.heard();
            rig.tone->prepare(700, 100ms);
            const std::size_t opens = calledOff ? 2 : 3;
            ASSERT_TRUE(rig.server.await([&] { return rig.server.count("open") == opens; }));
            ASSERT_TRUE(rig.heardUntil(from, 150));
            if (calledOff)
                rig.tone->unprepare();
            else
                rig.clock.ms += 1100;
            const std::size_t late = rig.heard();
            ASSERT_TRUE(rig.heardUntil(late, 100));
            rig.clock.ms += 3100;
            ASSERT_TRUE(rig.closed(opens));
            const auto s = rig.server.samples();
            EXPECT_GT(peak(s, from, late), SineWriter::kAmplitude * 9 / 10) << calledOff;
            EXPECT_EQ(peak(s, late + 50 * kPerMs, s.size()), 0) << calledOff;
            for (std::size_t i = from + 1; i < s.size(); ++i)
                ASSERT_LE(std::abs(s[i] - s[i - 1]), maxStep(700)) << "at sample " << i;
        }
    }

    const std::string kCannotHear = "the alarm cannot be heard: ";
    const std::string kRetrying = "; trying again until the bell is clicked";

    // Neither call waits on a sink stuck in its library. After the stall limit the window's
    // thread leaves that sound thread behind and rings on a new one, a second later another, and
    // the ringing is heard as soon as the output answers again, within that same ringing.
    TEST(ToneThread, ASinkStuckInItsLibraryIsLeftBehindAndTheRingingGoesOnAnew)
    {
        ToneRig rig;
        rig.server.setStalled(true);
        rig.tone->play(700);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.waiting == 1; })); // in the connect
        rig.tone->play(800);
        EXPECT_TRUE(rig.reported().empty());
        EXPECT_EQ(rig.server.sinksMade, 1);
        for (int given = 1; given <= 2; ++given) {
            rig.clock.ms += 1100;
            rig.tone->play(800);
            ASSERT_TRUE(rig.server.await([&] { return rig.server.waiting == given + 1; }))
                << "a new thread tries again";
        }
        EXPECT_EQ(rig.server.sinksMade, 3);
        EXPECT_EQ(rig.reported(),
            std::vector<std::string> { kCannotHear + "Server does not answer" + kRetrying });

        // The output answers: the ringing is heard, said once, though three threads now sound.
        rig.server.setStalled(false);
        ASSERT_TRUE(rig.heardUntil(0, 100))
            << rig.server.count("open") << " opens, " << rig.server.count("write") << " writes, "
            << rig.server.count("close") << " closes";
        EXPECT_EQ(rig.reported().size(), 2u);
        EXPECT_EQ(rig.reported().back(), "the alarm is heard again, through Server");
        rig.tone->stop();
        // The two left behind end by themselves, without a sound.
        ASSERT_TRUE(rig.closed(3));
    }

    // A server that stops mid-ringing (SIGSTOP) keeps its stream: no new connection, the ringing
    // said silent once it has not answered for the stall limit, and the tone plays on, from the
    // same stream, as soon as the server goes on, however long it was stopped.
    TEST(ToneThread, AStoppedServerKeepsItsStreamAndPlaysOnWhenItGoesOn)
    {
        ToneRig rig;
        rig.tone->play(700);
        ASSERT_TRUE(rig.heardUntil(0, 20));
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.stopped = true;
        }
        ASSERT_TRUE(rig.server.await([&] {
            return std::find(rig.server.calls.rbegin(), rig.server.calls.rend(), "write")
                != rig.server.calls.rend();
        }));
        for (int step = 0; step != 50; ++step) {
            rig.clock.ms += 100;
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(rig.server.await([&] { return rig.reported().size() == 1; }));
        EXPECT_EQ(rig.reported().front(), kCannotHear + "Server does not answer" + kRetrying);
        const std::size_t stoppedAt = rig.heard();
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.stopped = false;
        }
        ASSERT_TRUE(rig.heardUntil(stoppedAt, 100));
        rig.tone->stop();
        ASSERT_TRUE(rig.closed());
        EXPECT_EQ(rig.server.count("open"), 1u);
        EXPECT_EQ(rig.reported().back(), "the alarm is heard again, through Server");
        const auto s = rig.server.samples();
        EXPECT_GT(peak(s, stoppedAt, stoppedAt + 100 * kPerMs), SineWriter::kAmplitude * 9 / 10);
    }

    // Without a server the ringing tries again and again; a server that appears in the middle of
    // it is heard at once. Each ringing that cannot be heard says so, once, and once when it is
    // heard again; never that alarms are silent for good.
    TEST(ToneThread, WithoutAServerTheRingingTriesUntilOneAnswers)
    {
        ToneRig rig;
        rig.server.refuse = true;
        for (int ringing = 1; ringing <= 2; ++ringing) {
            const std::size_t opens = rig.server.count("open");
            rig.tone->play(700);
            ASSERT_TRUE(rig.server.await([&] { return rig.server.count("open") >= opens + 3; }))
                << "tried again while ringing";
            rig.tone->stop();
        }
        const std::string refused = kCannotHear + "Server: Connection refused" + kRetrying;
        EXPECT_EQ(rig.reported(), (std::vector<std::string> { refused, refused }));
        rig.tone->play(700);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.count("open") >= 8; }));
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.refuse = false;
        }
        ASSERT_TRUE(rig.heardUntil(0, 50));
        EXPECT_EQ(rig.reported(),
            (std::vector<std::string> {
                refused, refused, refused, "the alarm is heard again, through Server" }));
        EXPECT_EQ(rig.server.sinksMade, 1) << "one thread, one sink, opened again and again";
    }

    // A server that goes away mid-ringing (killed, restarted) is connected to again at once and
    // then every retry, until the new one answers: the same ringing is heard again.
    TEST(ToneThread, AServerLostWhileRingingIsReplacedWithinTheRinging)
    {
        ToneRig rig;
        rig.server.writesLeft = 5;
        rig.tone->play(700);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.writesLeft == 0; }));
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.refuse = true; // the new server is not up yet
        }
        ASSERT_TRUE(rig.server.await([&] { return rig.server.count("open") >= 4; }));
        const std::size_t before = rig.heard();
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.refuse = false;
        }
        ASSERT_TRUE(rig.heardUntil(before, 100));
        rig.tone->stop();
        ASSERT_TRUE(rig.server.await([&] { return rig.server.count("close") >= 2; }));
        EXPECT_GT(peak(rig.server.samples(), before + 30 * kPerMs, before + 100 * kPerMs),
            SineWriter::kAmplitude * 9 / 10);
        EXPECT_EQ(rig.reported(),
            (std::vector<std::string> {
                kCannotHear + "Server lost (Connection terminated)" + kRetrying,
                "the alarm is heard again, through Server" }));
    }

    // The first output is preferred; where it is absent the next plays. One that is there but
    // does not take the stream is tried again rather than passed over, and so is one lost in the
    // middle of a ringing (a restarting server would find its sound card taken); the next ringing
    // asks the first output again.
    TEST(ToneThread, TheNextOutputPlaysOnlyWhereTheFirstIsAbsent)
    {
        ToneRig rig(true);
        rig.server.refuse = true;
        rig.tone->play(700);
        ASSERT_TRUE(rig.fallback.await([&] { return rig.fallback.played.size() >= 50 * kPerMs; }));
        EXPECT_EQ(rig.server.count("open"), 1u);
        EXPECT_TRUE(rig.reported().empty()) << "heard all along";
        rig.tone->stop();
        ASSERT_TRUE(rig.fallback.await([&] { return rig.fallback.count("close") == 1; }));

        // There but not answering: tried again, the next output left alone.
        rig.server.refuse = false;
        rig.server.noAnswer = true;
        rig.tone->play(700);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.count("open") >= 4; }));
        rig.server.noAnswer = false;
        ASSERT_TRUE(rig.heardUntil(0, 50));
        EXPECT_EQ(rig.fallback.count("open"), 1u);

        // Lost mid-ringing, and nothing answers for a while: only the first is tried.
        {
            const std::lock_guard lock(rig.server.mutex);
            rig.server.writesLeft = 1;
            rig.server.refuse = true;
        }
        rig.tone->play(900);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.count("open") >= 8; }));
        EXPECT_EQ(rig.fallback.count("open"), 1u);
        rig.tone->stop();

        // The next ringing takes the next output again while the first is absent.
        rig.tone->play(700);
        ASSERT_TRUE(rig.fallback.await([&] { return rig.fallback.count("open") == 2; }));
        rig.tone->stop();
    }

    // An acknowledgement and the next alarm in quick succession: the second ringing sounds even
    // though the thread was still fading out the first.
    TEST(ToneThread, ARingingRightAfterAStopSounds)
    {
        ToneRig rig;
        rig.tone->play(700);
        ASSERT_TRUE(rig.heardUntil(0, 20));
        rig.tone->stop();
        rig.tone->play(700);
        const std::size_t before = rig.heard();
        ASSERT_TRUE(rig.heardUntil(before, 100));
        EXPECT_GT(peak(rig.server.samples(), before + 50 * kPerMs, before + 100 * kPerMs),
            SineWriter::kAmplitude * 9 / 10);
        rig.tone->stop();
        ASSERT_TRUE(rig.closed());
    }

    // The end of the program does not wait on a server that does not answer.
    TEST(ToneThread, EndsWhileTheServerStalls)
    {
        ToneRig rig;
        rig.tone->play(700);
        ASSERT_TRUE(rig.heardUntil(0, 10));
        rig.server.setStalled(true);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.waiting == 1; }));
        rig.tone.reset();
        EXPECT_TRUE(rig.server.await([&] { return rig.server.waiting == 1; }))
            << "the server was still stalled when the tone ended";
    }

    // Points the client library at a server that is not there.
} // namespace
} // namespace vexo
