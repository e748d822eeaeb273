// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pulse_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vexo {
namespace {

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

    // No server there is absent, so that another output may serve; never one started for us.
    TEST_F(NoAudioServer, ThePulseSinkFindsNoServerWithTheReason)
    {
        const auto sink = makePulseSink();
        std::string error;
        EXPECT_EQ(sink->open(error), SinkOpen::absent);
        EXPECT_EQ(error, "Connection refused");
        sink->close();
    }

} // namespace
} // namespace vexo
