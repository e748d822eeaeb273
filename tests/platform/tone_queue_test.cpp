// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone_queue.h"

#include "tests/platform/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <span>
#include <vector>

namespace vexo {
namespace {

    constexpr std::uint64_t kPerMs = kToneSamplesPerMs;

    // A queue and the stream it writes, as an output with no latency of its own would hold it.
    struct QueueRig {
        ToneQueue queue;
        std::vector<std::int16_t> stream;
        std::vector<std::int16_t> samples;

        void extend(std::uint64_t ms)
        {
            queue.extend(ms * kPerMs, samples);
            stream.insert(stream.end(), samples.begin(), samples.end());
        }
        // Changes the plan at replaceable and writes the samples made afresh over the stream, at
        // most `most` of them at first and then the rest up to the old end.
        std::uint64_t rewrite(const TonePlan& plan, std::uint64_t replaceable,
            std::size_t most = std::numeric_limits<std::size_t>::max())
        {
            const std::uint64_t oldEnd = stream.size();
            const std::uint64_t at = queue.rewrite(plan, replaceable, most, samples);
            EXPECT_EQ(samples.size(), std::min<std::uint64_t>(oldEnd - at, most));
            stream.resize(at);
            stream.insert(stream.end(), samples.begin(), samples.end());
            if (stream.size() < oldEnd) {
                queue.extend(oldEnd - stream.size(), samples);
                stream.insert(stream.end(), samples.begin(), samples.end());
            }
            EXPECT_EQ(stream.size(), oldEnd) << "the rewrite ends at the old end";
            return at;
        }
        int peak(std::uint64_t from, std::uint64_t to) const
        {
            int most = 0;
            for (auto i = from; i < std::min<std::uint64_t>(to, stream.size()); ++i)
                most = std::max(most, std::abs(static_cast<int>(stream[i])));
            return most;
        }
        // The largest step between two neighbouring samples.
        int largestStep() const
        {
            int most = 0;
            for (std::size_t i = 1; i < stream.size(); ++i)
                most = std::max(most, std::abs(stream[i] - stream[i - 1]));
            return most;
        }
        int crossings(std::uint64_t from, std::uint64_t to) const
        {
            return test::zeroCrossings(std::span(stream).subspan(from, to - from));
        }
    };

    // The writer rounds each sample, and the fade's gain cuts it to an integer once more.
    int maxStep(std::uint32_t hz)
    {
        return test::sineStep(hz) + 2;
    }

    struct PlanCase {
        const char* name;
        TonePlan now;
        bool ringing;
        std::uint32_t hz;
        TonePlan want;
    };

    void PrintTo(const PlanCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class TonePlanNext : public testing::TestWithParam<PlanCase> { };

    TEST_P(TonePlanNext, FollowsTheRingingAndKeepsThePitchThroughAFade)
    {
        const PlanCase& c = GetParam();
        EXPECT_EQ(c.now.next(c.ringing, c.hz), c.want);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, TonePlanNext,
        testing::Values(PlanCase { "start", {}, true, 700, { true, 700 } },
            PlanCase { "newPitch", { true, 700 }, true, 1500, { true, 1500 } },
            PlanCase { "stop", { true, 700 }, false, 1500, { false, 700 } },
            PlanCase { "unplayable", { true, 700 }, true, 20, { false, 700 } },
            PlanCase { "playableAgain", { false, 700 }, true, 440, { true, 440 } },
            PlanCase { "unplayableFirst", {}, true, 30000, { false, 0 } },
            PlanCase { "readiedSilence", {}, false, 700, { false, 0 } }),
        [](const testing::TestParamInfo<PlanCase>& row) { return std::string(row.param.name); });

    struct RewriteCase {
        std::uint64_t replaceable;
        std::uint64_t at; // where the samples made afresh start
    };

    void PrintTo(const RewriteCase& c, std::ostream* os)
    {
        *os << "replaceable " << c.replaceable;
    }

    class ToneQueueRewrite : public testing::TestWithParam<RewriteCase> { };

    // A rewrite starts at the first millisecond mark at least kToneRewriteMs past the first
    // replaceable sample, never before; when that lies past the queue nothing is rewritten.
    TEST_P(ToneQueueRewrite, StartsAtTheFirstMarkPastTheMargin)
    {
        QueueRig rig;
        rig.rewrite({ true, 700 }, 0);
        rig.extend(100);
        const std::uint64_t at = rig.rewrite({ true, 1500 }, GetParam().replaceable);
        EXPECT_EQ(at, GetParam().at);
        if (!rig.samples.empty()) {
            EXPECT_GE(at, GetParam().replaceable + kToneRewriteMs * kPerMs);
        }
        EXPECT_EQ(rig.queue.end(), 100 * kPerMs);
    }

    INSTANTIATE_TEST_SUITE_P(Margins, ToneQueueRewrite,
        testing::Values(RewriteCase { 0, 2 * kPerMs }, RewriteCase { 1, 3 * kPerMs },
            RewriteCase { kPerMs - 1, 3 * kPerMs }, RewriteCase { kPerMs, 3 * kPerMs },
            RewriteCase { 97 * kPerMs, 99 * kPerMs }, RewriteCase { 97 * kPerMs + 1, 100 * kPerMs },
            RewriteCase { 100 * kPerMs, 100 * kPerMs }),
        [](const testing::TestParamInfo<RewriteCase>& row) {
            return "replaceable" + std::to_string(row.param.replaceable);
        });

    // A ringing from silence: the tone fades in over kToneFadeMs, a new pitch goes on from the
    // phase the wave had, and the stop fades out from the strength it had; no jump anywhere.
    TEST(ToneQueue, FadesInFollowsThePitchAndFadesOutWithoutAJump)
    {
        QueueRig rig;
        rig.rewrite({ true, 700 }, 0);
        rig.extend(100);
        EXPECT_EQ(rig.stream.front(), 0);
        EXPECT_LT(rig.peak(0, kPerMs), SineWriter::kAmplitude / 4);
        EXPECT_LT(rig.peak(2 * kPerMs, 3 * kPerMs), SineWriter::kAmplitude * 8 / 10);
        EXPECT_GT(rig.peak(kToneFadeMs * kPerMs, 10 * kPerMs), SineWriter::kAmplitude * 98 / 100);

        const std::uint64_t change = rig.rewrite({ true, 1500 }, 40 * kPerMs);
        rig.extend(100);
        EXPECT_NEAR(rig.crossings(10 * kPerMs, change), 2 * 700 * (change / kPerMs - 10) / 1000, 2);
        EXPECT_NEAR(rig.crossings(change, change + 100 * kPerMs), 2 * 1500 * 100 / 1000, 2);

        // The stop fades from full strength to silence.
        const std::uint64_t stop = rig.rewrite({ false, 1500 }, 150 * kPerMs);
        rig.extend(100);
        EXPECT_GT(rig.peak(stop, stop + kPerMs), SineWriter::kAmplitude * 3 / 4);
        EXPECT_EQ(rig.peak(stop + kToneFadeMs * kPerMs, rig.stream.size()), 0);
        // The gain's float steps may leave the fade's last sample a hair above silence.
        EXPECT_NEAR(rig.queue.loudEnd(), stop + kToneFadeMs * kPerMs, 1);
        EXPECT_LE(rig.largestStep(), maxStep(1500));
    }

    // A stop that reaches the server after it has taken the first samples of the fade-out is
    // heard from a little way into the fade. The fade leaves full strength without a corner, so
    // that such a start is a small step, not a click: heard up to half a millisecond late (a tenth
    // of the fade), at stops that fall on every part of the wave, the step where the tone the
    // server took meets the fade differs from the tone's own step there by at most a twentieth of
    // full strength. A straight fade differs by a tenth of the wave's height there.
    TEST(ToneQueue, AStopHeardFromALittleWayIntoItsFadeStepsLittle)
    {
        for (std::uint64_t at = 30; at != 40; ++at)
            for (const std::uint64_t late : { kPerMs / 4, kPerMs / 2 }) {
                QueueRig rig;
                rig.rewrite({ true, 700 }, 0);
                rig.extend(60);
                const std::vector<std::int16_t> ringing = rig.stream;
                const std::uint64_t meet = rig.rewrite({ false, 700 }, at * kPerMs) + late;
                const int own = std::abs(ringing[meet] - ringing[meet - 1]);
                const int step = std::abs(rig.stream[meet] - ringing[meet - 1]);
                EXPECT_LE(std::abs(step - own), SineWriter::kAmplitude / 20)
                    << "the stop at " << at << " ms heard " << late << " samples late";
            }
    }

    // A rewrite sent as a short first piece and the rest gives the same samples as one made
    // whole: the rest goes on from the wave's state where the piece ended.
    TEST(ToneQueue, ARewriteInTwoPiecesIsTheSameAsOneWhole)
    {
        for (const TonePlan plan : { TonePlan { true, 1500 }, TonePlan { false, 700 } }) {
            QueueRig whole;
            QueueRig pieces;
            for (QueueRig* rig : { &whole, &pieces }) {
                rig->rewrite({ true, 700 }, 0);
                rig->extend(100);
            }
            EXPECT_EQ(whole.rewrite(plan, 30 * kPerMs), 32 * kPerMs);
            EXPECT_EQ(pieces.rewrite(plan, 30 * kPerMs, 3 * kPerMs + 7), 32 * kPerMs);
            EXPECT_EQ(pieces.stream, whole.stream) << "to " << plan.hz << " Hz";
            EXPECT_EQ(pieces.queue.loudEnd(), whole.queue.loudEnd());
        }
    }

    // A change during a fade goes on from the strength the wave had there, not from full or none.
    TEST(ToneQueue, AChangeMidFadeGoesOnFromTheStrengthReached)
    {
        QueueRig rig;
        rig.rewrite({ true, 700 }, 0);
        rig.extend(50);
        EXPECT_EQ(rig.rewrite({ false, 700 }, 20 * kPerMs), 22 * kPerMs);
        // Two milliseconds into the fade-out, its gain at 60% and the wave at about 65% of full
        // strength (the fade's raised cosine).
        const std::uint64_t back = rig.rewrite({ true, 700 }, 22 * kPerMs);
        EXPECT_EQ(back, 24 * kPerMs);
        EXPECT_LE(rig.largestStep(), maxStep(700));
        EXPECT_LT(
            rig.peak(back - kPerMs / 4, back + kPerMs / 4), SineWriter::kAmplitude * 75 / 100);
        EXPECT_GT(
            rig.peak(back + kToneFadeMs * kPerMs, 50 * kPerMs), SineWriter::kAmplitude * 98 / 100);
    }

    // The stream may close once the close delay after the fade's last sample has been heard.
    TEST(ToneQueue, IsHeardOutTheCloseDelayAfterTheFade)
    {
        QueueRig rig;
        rig.rewrite({ true, 700 }, 0);
        rig.extend(20);
        rig.rewrite({ false, 700 }, 8 * kPerMs);
        rig.extend(100);
        const std::uint64_t loudEnd = rig.queue.loudEnd();
        EXPECT_NEAR(loudEnd, 10 * kPerMs + kToneFadeMs * kPerMs, 1);
        EXPECT_FALSE(rig.queue.heardOut(loudEnd));
        EXPECT_FALSE(rig.queue.heardOut(loudEnd + kToneCloseAfterMs * kPerMs - 1));
        EXPECT_TRUE(rig.queue.heardOut(loudEnd + kToneCloseAfterMs * kPerMs));
    }

    // A tone set to begin at a later sample starts there, faded in. Beyond the end of the queue it
    // is taken up without making anything afresh; inside the queue, or once a tone is on, it is
    // a rewrite's business.
    TEST(ToneQueue, ATonePlannedFromALaterSampleStartsThere)
    {
        QueueRig rig;
        rig.extend(20);
        EXPECT_FALSE(rig.queue.adopt({ true, 700, 10 * kPerMs })) << "inside the queue";
        EXPECT_TRUE(rig.queue.adopt({ true, 700, 30 * kPerMs }));
        rig.extend(60);
        EXPECT_EQ(rig.peak(0, 30 * kPerMs), 0);
        EXPECT_LT(rig.peak(30 * kPerMs, 31 * kPerMs), SineWriter::kAmplitude / 4);
        EXPECT_GT(rig.peak(36 * kPerMs, 40 * kPerMs), SineWriter::kAmplitude * 98 / 100);
        EXPECT_LE(rig.largestStep(), maxStep(700));
        EXPECT_FALSE(rig.queue.adopt({ true, 700, 200 * kPerMs })) << "a tone is on";
    }

    // Marks of samples heard are forgotten, but a rewrite can still start anywhere ahead of them.
    TEST(ToneQueue, ForgetsWhatWasHeardAndStillRewritesAhead)
    {
        QueueRig rig;
        rig.rewrite({ true, 700 }, 0);
        rig.extend(100);
        rig.queue.heard(60 * kPerMs + 5);
        EXPECT_EQ(rig.rewrite({ true, 900 }, 61 * kPerMs), 63 * kPerMs);
        EXPECT_LE(rig.largestStep(), maxStep(900));
    }

} // namespace
} // namespace vexo
