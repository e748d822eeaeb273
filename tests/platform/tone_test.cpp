#include "platform/tone.h"

#include "platform/sine.h"
#include "platform/tone_thread.h"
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

    struct FrequencyCase {
        std::uint32_t hz;
        bool playable;
    };

    void PrintTo(const FrequencyCase& c, std::ostream* os)
    {
        *os << c.hz << " Hz";
    }

    class PlayableFrequency : public testing::TestWithParam<FrequencyCase> { };

    TEST_P(PlayableFrequency, From37ToJustBelowHalfTheRate)
    {
        EXPECT_EQ(isPlayableFrequency(GetParam().hz), GetParam().playable) << GetParam().hz;
    }

    INSTANTIATE_TEST_SUITE_P(Edges, PlayableFrequency,
        testing::Values(FrequencyCase { 0, false }, FrequencyCase { 36, false },
            FrequencyCase { 37, true }, FrequencyCase { 300, true }, FrequencyCase { 2000, true },
            FrequencyCase { 23999, true }, FrequencyCase { 24000, false },
            FrequencyCase { std::numeric_limits<std::uint32_t>::max(), false }),
        [](const testing::TestParamInfo<FrequencyCase>& row) {
            return std::to_string(row.param.hz) + "Hz";
        });

    constexpr std::size_t kPerMs = kToneSampleRate / 1000;

    // The audio server as the sinks see it: what was played, in order, and the ways a server
    // fails. Shared by every sink the tone makes, so that a test sees them all.
    struct FakeServer {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::int16_t> played;
        std::vector<std::string> calls;
        int sinksMade = 0;
        bool refuse = false; // open fails, as without a server
        int writesLeft = -1; // the server goes away after this many writes (-1: never)
        bool stalled = false; // every call waits while this holds, as with a stopped server
        int waiting = 0; // calls now held up by a stall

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

    class FakeSink final : public SoundSink {
    public:
        explicit FakeSink(std::shared_ptr<World> world);
        bool open(std::string& error) override
        {
            if (!enter("open"))
                return false;
            if (m_server.refuse) {
                error = "Connection refused";
                return false;
            }
            return true;
        }
        bool write(std::span<const std::int16_t> samples, std::string& error) override
        {
            {
                std::unique_lock lock(m_server.mutex);
                waitWhileStalled(lock);
                m_server.calls.push_back("write");
                if (m_server.writesLeft == 0) {
                    error = "Connection terminated";
                    m_server.changed.notify_all();
                    return false;
                }
                if (m_server.writesLeft > 0)
                    --m_server.writesLeft;
                m_server.played.insert(m_server.played.end(), samples.begin(), samples.end());
                m_server.changed.notify_all();
            }
            // Paced like a sound card, a little faster than real time.
            std::this_thread::sleep_for(std::chrono::microseconds(samples.size() * 500 / kPerMs));
            return true;
        }
        void drain() override { enter("drain"); }
        void close() override { enter("close"); }

    private:
        bool enter(const char* call)
        {
            std::unique_lock lock(m_server.mutex);
            waitWhileStalled(lock);
            m_server.calls.emplace_back(call);
            m_server.changed.notify_all();
            return true;
        }
        void waitWhileStalled(std::unique_lock<std::mutex>& lock)
        {
            ++m_server.waiting;
            m_server.changed.notify_all();
            m_server.changed.wait(lock, [&] { return !m_server.stalled; });
            --m_server.waiting;
        }

        std::shared_ptr<World> m_world;
        FakeServer& m_server;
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
        TestClock clock;
        std::mutex reportMutex;
        std::vector<std::string> reports;
    };

    FakeSink::FakeSink(std::shared_ptr<World> world)
        : m_world(std::move(world))
        , m_server(m_world->server)
    {
    }

    struct ToneRig {
        std::shared_ptr<World> world = std::make_shared<World>();
        FakeServer& server = world->server;
        TestClock& clock = world->clock;
        std::unique_ptr<ToneGenerator> tone;

        ToneRig()
        {
            ToneThreadOptions options;
            options.now = [world = world] { return world->clock.now(); };
            options.report = [world = world](const std::string& line) {
                const std::lock_guard lock(world->reportMutex);
                world->reports.push_back(line);
            };
            tone = makeToneThread(
                [world = world] {
                    const std::lock_guard lock(world->server.mutex);
                    ++world->server.sinksMade;
                    return std::make_unique<FakeSink>(world);
                },
                std::move(options));
        }
        ~ToneRig()
        {
            // A thread left stuck in a stalled sink finds its way out.
            server.setStalled(false);
            tone.reset();
        }
        bool playedAtLeast(std::size_t ms)
        {
            return server.await([&] { return server.played.size() >= ms * kPerMs; });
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
    // in the wave, fades out at the stop, and leaves the stream closed.
    TEST(ToneThread, RingsFollowsThePitchAndFadesAtBothEnds)
    {
        ToneRig rig;
        rig.tone->play(700);
        ASSERT_TRUE(rig.playedAtLeast(100));
        const std::size_t change = rig.server.samples().size();
        rig.tone->play(1500);
        rig.tone->play(1500);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.played.size() >= change + 9600; }));
        rig.tone->stop();
        ASSERT_TRUE(rig.server.await([&] { return rig.server.calls.back() == "close"; }));

        const auto s = rig.server.samples();
        EXPECT_EQ(rig.server.count("open"), 1u);
        EXPECT_EQ(rig.server.count("drain"), 1u);
        EXPECT_EQ(rig.server.sinksMade, 1);
        // No jump anywhere: not at the start, the change of pitch or the stop.
        EXPECT_EQ(s.front(), 0);
        for (std::size_t i = 1; i < s.size(); ++i)
            ASSERT_LE(std::abs(s[i] - s[i - 1]), maxStep(1500)) << "at sample " << i;
        // The first millisecond is still fading in; then the tone is at full strength.
        EXPECT_LT(peak(s, 0, kPerMs), SineWriter::kAmplitude / 2);
        EXPECT_GT(peak(s, 10 * kPerMs, 30 * kPerMs), SineWriter::kAmplitude * 9 / 10);
        // The stop fades out within its fade time and ends in silence.
        EXPECT_LT(peak(s, s.size() - kPerMs, s.size()), SineWriter::kAmplitude / 2);
        EXPECT_LE(std::abs(s.back()), maxStep(1500));
        // 700 Hz before the change, 1500 Hz from the next piece or two on.
        EXPECT_NEAR(zeroCrossings(s, 20 * kPerMs, 90 * kPerMs), 2 * 700 * 70 / 1000, 3);
        const std::size_t after = change + 3 * kTonePieceMs * kPerMs;
        EXPECT_NEAR(zeroCrossings(s, after, after + 100 * kPerMs), 2 * 1500 * 100 / 1000, 3);
    }

    // A pitch it cannot produce is silence (faded to), and the tone comes back when the pitch
    // becomes playable again.
    TEST(ToneThread, AnUnplayablePitchIsSilent)
    {
        ToneRig rig;
        rig.tone->play(20);
        ASSERT_TRUE(rig.playedAtLeast(50));
        EXPECT_EQ(peak(rig.server.samples(), 0, 50 * kPerMs), 0);
        const std::size_t change = rig.server.samples().size();
        rig.tone->play(440);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.played.size() >= change + 4800; }));
        const std::size_t quiet = rig.server.samples().size();
        rig.tone->play(30000);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.played.size() >= quiet + 4800; }));
        rig.tone->stop();
        ASSERT_TRUE(rig.server.await([&] { return rig.server.calls.back() == "close"; }));
        const auto s = rig.server.samples();
        EXPECT_GT(peak(s, change, change + 4800), SineWriter::kAmplitude * 9 / 10);
        // A few pieces after 30000 Hz was asked, nothing sounds.
        EXPECT_EQ(peak(s, quiet + 3 * kTonePieceMs * kPerMs, s.size()), 0);
        for (std::size_t i = 1; i < s.size(); ++i)
            ASSERT_LE(std::abs(s[i] - s[i - 1]), maxStep(440)) << "at sample " << i;
    }

    // Neither call waits on a server that does not answer; after the stall limit the ringing
    // goes on in silence, said once; a server that answers again is used at the next ringing.
    TEST(ToneThread, AStalledServerNeverHoldsTheCallerAndIsUsedAgainOnceItAnswers)
    {
        ToneRig rig;
        rig.server.setStalled(true);
        rig.tone->play(700);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.waiting == 1; })); // in the connect
        rig.tone->play(800);
        EXPECT_TRUE(rig.reported().empty());
        rig.clock.ms += 1100;
        rig.tone->play(800);
        EXPECT_EQ(rig.reported(),
            std::vector<std::string> { "audio server does not answer: alarms will be silent" });
        rig.tone->stop();

        // The next ringing while the server still does not answer: silent, no second thread
        // stuck beside the first.
        rig.tone->play(700);
        rig.tone->stop();
        EXPECT_EQ(rig.server.sinksMade, 1);

        // The server answers again: the thread given up ends without sounding, and the next
        // ringing connects afresh.
        rig.server.setStalled(false);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.count("close") == 1; }));
        EXPECT_TRUE(rig.server.samples().empty());
        rig.tone->play(700);
        ASSERT_TRUE(rig.playedAtLeast(20));
        EXPECT_EQ(rig.server.sinksMade, 2);

        // A stall in the middle of a ringing: the writes stop, the calls still return.
        rig.server.setStalled(true);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.waiting == 1; }));
        rig.clock.ms += 1100;
        rig.tone->play(900);
        rig.tone->stop();
        EXPECT_EQ(rig.reported().size(), 1u) << "said once per run";
    }

    TEST(ToneThread, WithoutAServerEachRingingTriesAgainAndTheFailureIsSaidOnce)
    {
        ToneRig rig;
        rig.server.refuse = true;
        for (int ringing = 1; ringing <= 2; ++ringing) {
            rig.tone->play(700);
            ASSERT_TRUE(rig.server.await(
                [&] { return rig.server.count("open") == static_cast<std::size_t>(ringing); }));
            rig.tone->stop();
        }
        rig.server.refuse = false;
        rig.tone->play(700);
        ASSERT_TRUE(rig.playedAtLeast(20));
        EXPECT_EQ(rig.reported(),
            std::vector<std::string> {
                "no audio server (Connection refused): alarms will be silent" });
        EXPECT_EQ(rig.server.sinksMade, 1) << "one thread, one sink, reconnected";
    }

    // A server that goes away mid-ringing (killed) silences that ringing; one started again
    // before the next alarm is heard.
    TEST(ToneThread, AServerLostWhileRingingIsUsedAgainAtTheNextRinging)
    {
        ToneRig rig;
        rig.server.writesLeft = 5;
        rig.tone->play(700);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.writesLeft == 0; }));
        ASSERT_TRUE(rig.server.await([&] { return rig.server.count("close") == 1; }));
        rig.tone->play(700);
        rig.tone->stop();
        rig.server.writesLeft = -1;
        const std::size_t before = rig.server.samples().size();
        rig.tone->play(700);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.played.size() >= before + 4800; }));
        EXPECT_TRUE(rig.server.await([&] { return rig.server.count("open") == 2; }));
        EXPECT_EQ(rig.reported(),
            std::vector<std::string> {
                "audio server lost (Connection terminated): alarms will be silent" });
    }

    // An acknowledgement and the next alarm in quick succession: the second ringing sounds even
    // though the thread was still fading out the first.
    TEST(ToneThread, ARingingRightAfterAStopSounds)
    {
        ToneRig rig;
        rig.tone->play(700);
        ASSERT_TRUE(rig.playedAtLeast(20));
        rig.tone->stop();
        rig.tone->play(700);
        const std::size_t before = rig.server.samples().size();
        ASSERT_TRUE(rig.server.await([&] { return rig.server.played.size() >= before + 4800; }));
        EXPECT_TRUE(rig.server.await([&] { return rig.server.count("open") == 2; }));
        EXPECT_GT(peak(rig.server.samples(), before + 2400, before + 4800),
            SineWriter::kAmplitude * 9 / 10);
    }

    // The end of the program does not wait on a server that does not answer.
    TEST(ToneThread, EndsWhileTheServerStalls)
    {
        ToneRig rig;
        rig.tone->play(700);
        ASSERT_TRUE(rig.playedAtLeast(10));
        rig.server.setStalled(true);
        ASSERT_TRUE(rig.server.await([&] { return rig.server.waiting == 1; }));
        rig.tone.reset();
        EXPECT_TRUE(rig.server.await([&] { return rig.server.waiting == 1; }))
            << "the server was still stalled when the tone ended";
    }

    // Points the client library at a server that is not there.
    class NoAudioServer : public testing::Test {
    protected:
        void SetUp() override
        {
            const char* old = std::getenv("PULSE_SERVER");
            if (old)
                m_old = old;
            setenv("PULSE_SERVER", "unix:/nonexistent/vexo-alarm-test/native", 1);
        }
        void TearDown() override
        {
            if (m_old)
                setenv("PULSE_SERVER", m_old->c_str(), 1);
            else
                unsetenv("PULSE_SERVER");
        }

    private:
        std::optional<std::string> m_old;
    };

    TEST_F(NoAudioServer, ThePulseSinkFailsToOpenWithTheReason)
    {
        const auto sink = makePulseSink();
        std::string error;
        EXPECT_FALSE(sink->open(error));
        EXPECT_FALSE(error.empty());
        sink->close();
    }

} // namespace
} // namespace vexo
