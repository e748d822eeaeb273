// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/run_entry.h"

#include "fake_run_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vexo {
namespace {

    constexpr std::string_view kExe = "/opt/vexo alarm/vexo-alarm";
    // The handler is given kExe without quotes, so the quotes expected here, needed around a path
    // with a space, must come from the code under test.
    const std::string kQuotedExe = "\"/opt/vexo alarm/vexo-alarm\"";
    // Compared letter for letter with the text the handler passes on, so a change of wording on
    // one side fails the tests.
    const std::string kWriteFailed = "Cann't write to registry";

    // The check box with its click handler, as the window wires them: a change of state runs the
    // handler at once; setting the state it already has runs nothing.
    struct CheckBox2 {
        // An initial state is stored without running the handler, so a box can start checked and
        // leave the key untouched.
        explicit CheckBox2(FakeRunKey& runKey, bool initial = false)
            : key(runKey)
            , checked(initial)
        {
        }

        // Held by reference: the test reads its results from the same fake, which must outlive the
        // box.
        FakeRunKey& key;
        bool checked;
        std::vector<std::string> messages;

        void setChecked(bool state)
        {
            if (state == checked)
                return;
            // The state changes before the handler runs and is not taken back on failure, so a
            // refused write leaves the box checked.
            checked = state;
            runEntryClick(key.factory(), checked, kExe,
                [this](const std::string& text) { messages.push_back(text); });
        }
        void probe()
        {
            probeRunEntry(key.factory(), [this] { setChecked(true); });
        }
    };

    struct ProbeCase {
        const char* name;
        bool keyExists;
        bool fullAccess;
        // No value means there is no entry, while an empty string is an entry with empty data. The
        // probe treats them differently: "NoEntry" leaves the box unchecked, "EmptyEntryRewritten"
        // checks it.
        std::optional<std::string> entry; // the entry's data before the start
        bool writeFails;
        bool wantChecked;
        std::optional<std::string> wantEntry;
        bool wantMessage;
    };

    void PrintTo(const ProbeCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class ProbeRunEntry : public testing::TestWithParam<ProbeCase> { };

    TEST_P(ProbeRunEntry, ChecksTheBoxOnlyForAnEntryItCanRewrite)
    {
        const ProbeCase& c = GetParam();
        FakeRunKey key;
        key.exists = c.keyExists;
        key.fullAccess = c.fullAccess;
        key.writeFails = c.writeFails;
        if (c.entry)
            key.values[std::string(kRunValueName)] = *c.entry;
        CheckBox2 box { key };

        box.probe();

        EXPECT_EQ(box.checked, c.wantChecked);
        auto it = key.values.find(kRunValueName);
        // A missing entry becomes nullopt, so one comparison catches an absent entry, an
        // unexpected one and wrong data.
        EXPECT_EQ(it == key.values.end() ? std::nullopt : std::optional(it->second), c.wantEntry);
        EXPECT_EQ(box.messages,
            c.wantMessage ? std::vector<std::string> { kWriteFailed }
                          : std::vector<std::string> {});
        // The counters also include what the click handler did inside the probe, so the rewrite
        // has to go through the existing key.
        EXPECT_EQ(key.creates, 0) << "the probe never creates the key";
        EXPECT_EQ(key.deletes, 0) << "the probe never removes the entry";
        EXPECT_EQ(key.objects, 0) << "every registry object is released";
        EXPECT_EQ(key.openKeys, 0) << "every key is closed";
    }

    // In "EntryRewrittenQuoted" the probe finds the old path, the box becomes checked and the
    // handler replaces the data with kQuotedExe. Without full access the box stays unchecked, the
    // data stays as it was and no message appears.
    INSTANTIATE_TEST_SUITE_P(Start, ProbeRunEntry,
        testing::Values(
            ProbeCase { "NoKey", false, true, std::nullopt, false, false, std::nullopt, false },
            ProbeCase { "NoEntry", true, true, std::nullopt, false, false, std::nullopt, false },
            ProbeCase { "EntryRewrittenQuoted", true, true, "/old/place/vexo-alarm", false, true,
                kQuotedExe, false },
            ProbeCase { "EmptyEntryRewritten", true, true, "", false, true, kQuotedExe, false },
            ProbeCase { "EntryWithoutFullAccess", true, false, "\"/old\"", false, false, "\"/old\"",
                false },
            ProbeCase { "RewriteRefused", true, true, "/old", true, true, "/old", true }));

    TEST(ProbeRunEntryNesting, TheHandlerRunsWhileTheProbeHoldsItsKeyOpen)
    {
        FakeRunKey key;
        key.values[std::string(kRunValueName)] = "x";
        CheckBox2 box { key };

        box.probe();

        // One key is the probe's own, the other is opened by the handler that its callback starts.
        // A probe that closed its key before the callback would give 1.
        EXPECT_EQ(key.mostOpenKeys, 2);
        EXPECT_EQ(key.writes, 1);
    }

    TEST(ProbeRunEntryNesting, AnAlreadyCheckedBoxIsNotWrittenAgain)
    {
        FakeRunKey key;
        key.values[std::string(kRunValueName)] = "x";
        // The probe still finds an entry, but setChecked(true) returns early on a checked box, so
        // "x" is not replaced.
        CheckBox2 box { key, true };

        box.probe();

        EXPECT_TRUE(box.checked);
        EXPECT_EQ(key.writes, 0);
    }

    struct ClickCase {
        const char* name;
        // The state of the box after the click: true writes the entry, false deletes it.
        bool checked;
        bool keyExists;
        bool fullAccess;
        bool createAllowed;
        bool writeFails;
        std::optional<std::string> entry;
        std::optional<std::string> wantEntry;
        bool wantKeyExists;
        bool wantMessage;
    };

    void PrintTo(const ClickCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class RunEntryClick : public testing::TestWithParam<ClickCase> { };

    TEST_P(RunEntryClick, WritesOrDeletesTheEntry)
    {
        const ClickCase& c = GetParam();
        FakeRunKey key;
        key.exists = c.keyExists;
        key.fullAccess = c.fullAccess;
        key.createAllowed = c.createAllowed;
        key.writeFails = c.writeFails;
        if (c.entry)
            key.values[std::string(kRunValueName)] = *c.entry;
        std::vector<std::string> messages;
        // Stays at -1 if the callback never runs, so it cannot pass for the wanted count of 0.
        int objectsAtMessage = -1;

        runEntryClick(key.factory(), c.checked, kExe, [&](const std::string& text) {
            messages.push_back(text);
            // Sampled inside the callback, because a count taken after the return could not show
            // whether the release came before the message.
            objectsAtMessage = key.objects;
        });

        auto it = key.values.find(kRunValueName);
        EXPECT_EQ(it == key.values.end() ? std::nullopt : std::optional(it->second), c.wantEntry);
        EXPECT_EQ(key.exists, c.wantKeyExists);
        EXPECT_EQ(messages,
            c.wantMessage ? std::vector<std::string> { kWriteFailed }
                          : std::vector<std::string> {});
        if (c.wantMessage) {
            EXPECT_EQ(objectsAtMessage, 0) << "the registry object is released before the message";
        }
        EXPECT_EQ(key.objects, 0);
        EXPECT_EQ(key.openKeys, 0);
    }

    // Unchecking with no key still creates one, so "UncheckCreatesMissingKeyEmpty" ends with a key
    // and no entry. Missing access and a failed creation pass silently; in this table only the
    // refused write gives a message.
    INSTANTIATE_TEST_SUITE_P(Clicks, RunEntryClick,
        testing::Values(ClickCase { "CheckWrites", true, true, true, true, false, std::nullopt,
                            kQuotedExe, true, false },
            ClickCase { "CheckReplacesUnquoted", true, true, true, true, false,
                "/opt/vexo alarm/vexo-alarm", kQuotedExe, true, false },
            ClickCase { "CheckCreatesMissingKey", true, false, true, true, false, std::nullopt,
                kQuotedExe, true, false },
            ClickCase { "UncheckDeletes", false, true, true, true, false, kQuotedExe, std::nullopt,
                true, false },
            ClickCase { "UncheckWithoutEntry", false, true, true, true, false, std::nullopt,
                std::nullopt, true, false },
            ClickCase { "UncheckCreatesMissingKeyEmpty", false, false, true, true, false,
                std::nullopt, std::nullopt, true, false },
            ClickCase { "CheckWithoutFullAccess", true, true, false, true, false, std::nullopt,
                std::nullopt, true, false },
            ClickCase { "UncheckWithoutFullAccess", false, true, false, true, false, kQuotedExe,
                kQuotedExe, true, false },
            ClickCase { "CheckCannotCreateKey", true, false, true, false, false, std::nullopt,
                std::nullopt, false, false },
            ClickCase { "UncheckCannotCreateKey", false, false, true, false, false, std::nullopt,
                std::nullopt, false, false },
            ClickCase {
                "WriteRefused", true, true, true, true, true, "/old", "/old", true, true }));

    TEST(RunEntryClickErrors, AnyErrorOfTheRegistryShowsTheMessage)
    {
        std::vector<std::string> messages;
        // The return type is spelled out because a lambda that only throws would otherwise be
        // deduced to return void. The error comes from the factory itself, before there is any
        // registry object.
        RunRegistryFactory failing
            = []() -> std::unique_ptr<RunRegistry> { throw std::runtime_error("no registry"); };

        runEntryClick(
            failing, true, kExe, [&](const std::string& text) { messages.push_back(text); });

        EXPECT_EQ(messages, std::vector<std::string> { kWriteFailed });
    }

} // namespace
} // namespace vexo
