#include "platform/tone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace vexo {
namespace {

    using Clock = std::chrono::steady_clock;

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
        [](const testing::TestParamInfo<FrequencyCase>& info) {
            return std::to_string(info.param.hz) + "Hz";
        });

    std::chrono::milliseconds timeToPlay(ToneGenerator& tone, std::uint32_t hz, std::uint32_t ms)
    {
        const auto start = Clock::now();
        tone.play(hz, ms);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }

    int linesAbout(const std::string& output, const std::string& text)
    {
        int count = 0;
        for (std::size_t at = output.find(text); at != std::string::npos;
             at = output.find(text, at + 1))
            ++count;
        return count;
    }

    TEST(SilentTone, WaitsTheDuration)
    {
        const auto tone = makeSilentTone();
        EXPECT_GE(timeToPlay(*tone, 700, 30).count(), 30);
        tone->stop();
        EXPECT_GE(timeToPlay(*tone, 700, 1).count(), 1);
    }

    // A frequency it cannot produce returns at once; the bound is far from the two minutes asked.
    TEST(SilentTone, SkipsAFrequencyItCannotProduce)
    {
        const auto tone = makeSilentTone();
        EXPECT_LT(timeToPlay(*tone, 20, 120'000).count(), 60'000);
    }

    // Points the tone at a server that is not there.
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

    TEST_F(NoAudioServer, WaitsInSilenceAndSaysSoOncePerRinging)
    {
        const auto tone = makeSystemTone();
        testing::internal::CaptureStderr();
        // An unplayable frequency does not even look for the server.
        tone->play(20, 5);
        const std::string before = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesAbout(before, "vexo-alarm:"), 0) << before;

        testing::internal::CaptureStderr();
        auto waited = timeToPlay(*tone, 700, 20);
        for (int pass = 0; pass < 20; ++pass)
            waited += timeToPlay(*tone, 700, 1);
        const std::string first = testing::internal::GetCapturedStderr();
        EXPECT_GE(waited.count(), 40);
        EXPECT_EQ(linesAbout(first, "alarms will be silent\n"), 1) << first;
        EXPECT_EQ(first.rfind("vexo-alarm: no audio server (", 0), 0u) << first;

        // The next ringing looks for the server again, and says so again when it is still missing.
        tone->stop();
        testing::internal::CaptureStderr();
        tone->play(700, 1);
        tone->play(700, 1);
        const std::string second = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesAbout(second, "alarms will be silent\n"), 1) << second;
    }

} // namespace
} // namespace vexo
