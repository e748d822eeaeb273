// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/profile_file.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vexo {
namespace {

    namespace fs = std::filesystem;

    using test::readFile;
    using test::TempDir;
    using test::writeFile;

    // --- Reads -----------------------------------------------------------------------------------

    struct ReadCase {
        const char* name;
        std::optional<std::string> file; // nullopt: there is no file
        std::string section;
        std::string key;
        std::string want;
    };

    // Prints the label only, as the fields hold raw line ends and values of 3000 bytes.
    void PrintTo(const ReadCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class ProfileRead : public testing::TestWithParam<ReadCase> { };

    TEST_P(ProfileRead, FindsTheValue)
    {
        const ReadCase& c = GetParam();
        TempDir dir;
        const std::string path = dir.file("vexo.INI");
        // With nullopt the path is never created, so the read meets a missing file, while "" makes
        // a file of no bytes. Both must end in the fallback.
        if (c.file)
            writeFile(path, *c.file);
        EXPECT_EQ(ProfileFile(path).readString(c.section, c.key, "fallback"), c.want);
    }

    // Longer than the 2047 bytes a read returns at most, so that the cut shows. In CutAfterTrim
    // the three blanks before it must not use up any of that limit: cutting first and trimming
    // afterwards would leave only 2044.
    const std::string kLong(3000, 'x');

    // The fallback stands for a key that was not found, not for an empty value: EmptyValue wants
    // "" back. The search ends with the first section of the name, so in FirstSectionWins the
    // BeepTone=2 under the second [settings] is not reached. A lone CR ends a line just as LF and
    // CRLF do, and a value starts after the first equals sign, which leaves "a = b=c" whole.
    INSTANTIATE_TEST_SUITE_P(Files, ProfileRead,
        testing::Values(ReadCase { "NoFile", std::nullopt, "Settings", "BeepTone", "fallback" },
            ReadCase { "EmptyFile", "", "Settings", "BeepTone", "fallback" },
            ReadCase { "CrLf", "[Settings]\r\nFormTop=5\r\nBeepTone=800\r\n", "Settings",
                "BeepTone", "800" },
            ReadCase { "LfOnly", "[Settings]\nBeepTone=800\n", "Settings", "BeepTone", "800" },
            ReadCase {
                "CrOnly", "[Settings]\rFormTop=1\rBeepTone=800", "Settings", "BeepTone", "800" },
            ReadCase { "SectionInOtherCase", "[SETTINGS]\r\nBeepTone=800\r\n", "Settings",
                "BeepTone", "800" },
            ReadCase {
                "KeyInOtherCase", "[Settings]\r\nbeeptone=800\r\n", "Settings", "BeepTone", "800" },
            ReadCase { "AskedInOtherCase", "[Settings]\r\nBeepTone=800\r\n", "settings", "BEEPTONE",
                "800" },
            ReadCase { "ValueTrimmed", "[Settings]\r\nLastMessage= \t Wake up \t \r\n", "Settings",
                "LastMessage", "Wake up" },
            ReadCase { "KeyTrimmed", "[Settings]\r\n \tBeepTone \t= 800\r\n", "Settings",
                "BeepTone", "800" },
            ReadCase { "SectionLineTrimmed", "  [ Settings ]  ; main\r\nBeepTone=800\r\n",
                "Settings", "BeepTone", "800" },
            ReadCase { "FirstEqualsSplits", "[Settings]\r\nLastMessage=a = b=c\r\n", "Settings",
                "LastMessage", "a = b=c" },
            ReadCase { "QuotesKept", "[Settings]\r\nLastMessage=\"hi\"\r\n", "Settings",
                "LastMessage", "\"hi\"" },
            ReadCase {
                "EmptyValue", "[Settings]\r\nLastMessage=\r\n", "Settings", "LastMessage", "" },
            ReadCase { "MissingSection", "[Other]\r\nBeepTone=800\r\n", "Settings", "BeepTone",
                "fallback" },
            ReadCase {
                "MissingKey", "[Settings]\r\nFormTop=1\r\n", "Settings", "BeepTone", "fallback" },
            ReadCase { "KeyOfTheNextSection",
                "[Settings]\r\nFormTop=1\r\n[Other]\r\nBeepTone=9\r\n", "Settings", "BeepTone",
                "fallback" },
            ReadCase { "KeyBeforeAnySection", "BeepTone=9\r\n[Settings]\r\n", "Settings",
                "BeepTone", "fallback" },
            ReadCase { "LineWithoutEquals", "[Settings]\r\nBeepTone\r\n", "Settings", "BeepTone",
                "fallback" },
            ReadCase { "CommentIsNoKey", "[Settings]\r\n;BeepTone=9\r\n", "Settings", "BeepTone",
                "fallback" },
            ReadCase { "FirstKeyWins", "[Settings]\r\nBeepTone=1\r\nBEEPTONE=2\r\n", "Settings",
                "BeepTone", "1" },
            ReadCase { "FirstSectionWins",
                "[Settings]\r\nFormTop=1\r\n[settings]\r\nBeepTone=2\r\n", "Settings", "BeepTone",
                "fallback" },
            ReadCase { "LongValueCut", "[Settings]\r\nLastMessage=" + kLong + "\r\n", "Settings",
                "LastMessage", kLong.substr(0, 2047) },
            ReadCase { "CutAfterTrim", "[Settings]\r\nLastMessage=   " + kLong + "\r\n", "Settings",
                "LastMessage", kLong.substr(0, 2047) }));

    TEST(ProfileReadFailure, AFolderInPlaceOfTheFileGivesTheFallback)
    {
        TempDir dir;
        // The name exists but cannot be read as a file. A read has to treat this like a missing
        // file and not throw, unlike a write to the same place.
        fs::create_directory(dir.file("vexo.INI"));
        EXPECT_EQ(ProfileFile(dir.file("vexo.INI")).readString("Settings", "Key", "dflt"), "dflt");
    }

    struct NumberCase {
        const char* value; // nullptr: the key is missing
        std::int32_t want; // fallback 700
        // The key is read with both fallbacks, which tells a stored value from a default: a real
        // number gives the same answer twice, while text that is no number gives true and then
        // false.
        bool wantBool; // fallback true
        bool wantBoolFalse; // fallback false
    };

    // A missing key is a null pointer here, and streaming a null char pointer is undefined, so a
    // fixed text takes its place.
    void PrintTo(const NumberCase& c, std::ostream* os)
    {
        *os << (c.value ? c.value : "(missing)");
    }

    class ProfileReadNumber : public testing::TestWithParam<NumberCase> { };

    TEST_P(ProfileReadNumber, ConvertsOrFallsBack)
    {
        const NumberCase& c = GetParam();
        TempDir dir;
        const std::string path = dir.file("vexo.INI");
        // The section header is written in either case, so a null value tests a missing key and
        // not a missing section.
        writeFile(path,
            std::string("[Settings]\r\n")
                + (c.value ? std::string("Key=") + c.value + "\r\n" : ""));
        ProfileFile file(path);
        EXPECT_EQ(file.readInteger("Settings", "Key", 700), c.want);
        EXPECT_EQ(file.readBool("Settings", "Key", true), c.wantBool);
        EXPECT_EQ(file.readBool("Settings", "Key", false), c.wantBoolFalse);
    }

    // Booleans follow the integer reading: zero is false and any other number, such as 2 or -20,
    // is true. Words are no numbers, so "false" with a fallback of true still reads as true. "  12
    // " is accepted although parseIntText refuses a space after the digits, because the blanks
    // around a value are dropped before it is converted. An empty value counts as no number and
    // gives 700.
    INSTANTIATE_TEST_SUITE_P(Values, ProfileReadNumber,
        testing::Values(NumberCase { nullptr, 700, true, false },
            NumberCase { "", 700, true, false }, NumberCase { "100", 100, true, true },
            NumberCase { "0x3E8", 1000, true, true }, NumberCase { "$3E8", 1000, true, true },
            NumberCase { "abc", 700, true, false }, NumberCase { "12abc", 700, true, false },
            NumberCase { "  12  ", 12, true, true }, NumberCase { "-20", -20, true, true },
            NumberCase { "2147483648", 700, true, false },
            NumberCase { "-2147483648", INT32_MIN, true, true },
            NumberCase { "$FFFFFFFF", -1, true, true }, NumberCase { "0", 0, false, false },
            NumberCase { "2", 2, true, true }, NumberCase { "false", 700, true, false },
            NumberCase { "yes", 700, true, false }));

    // --- Writes ----------------------------------------------------------------------------------

    class ProfileWrite : public testing::Test {
    protected:
        // Must stay above path, whose initializer calls dir.file(): members are initialized in the
        // order they are declared. GoogleTest builds a new fixture for each test, so no test sees
        // the files of another.
        TempDir dir;
        std::string path = dir.file("vexo.INI");
    };

    TEST_F(ProfileWrite, ANewFileHoldsTheSectionAndTheKeysInWriteOrder)
    {
        // Without a second argument each write goes to disk at once, which is why the bytes can be
        // checked below while the object is alive and without a flush.
        ProfileFile file(path);
        file.writeBool("Settings", "Message", true);
        file.writeInteger("Settings", "FormTop", 10);
        file.writeInteger("Settings", "FormLeft", -20);
        file.writeInteger("Settings", "BeepTone", 700);
        file.writeString("Settings", "LastMessage", "");

        // The first write creates both the file and the header; the later ones add their lines
        // below it. LastMessage keeps its line although the value is empty.
        EXPECT_EQ(readFile(path),
            "[Settings]\r\nMessage=1\r\nFormTop=10\r\nFormLeft=-20\r\nBeepTone=700\r\nLastMessage="
            "\r\n");
    }

    TEST_F(ProfileWrite, IntegersArePlainDecimalAndBooleansOneOrZero)
    {
        ProfileFile file(path);
        // The smallest value has no positive counterpart in 32 bits, so a conversion that negates
        // first and then prints the digits would overflow on it.
        file.writeInteger("S", "Min", INT32_MIN);
        file.writeInteger("S", "Max", INT32_MAX);
        file.writeBool("S", "No", false);
        EXPECT_EQ(readFile(path), "[S]\r\nMin=-2147483648\r\nMax=2147483647\r\nNo=0\r\n");
    }

    struct WriteCase {
        const char* name;
        std::string before;
        std::string section;
        std::string key;
        std::string value;
        // The complete file after the write, not just the changed line, so a stray change anywhere
        // else fails the case.
        std::string after;
    };

    void PrintTo(const WriteCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class ProfileWriteInto : public testing::TestWithParam<WriteCase> { };

    TEST_P(ProfileWriteInto, ChangesOnlyWhatItMust)
    {
        const WriteCase& c = GetParam();
        TempDir dir;
        const std::string path = dir.file("vexo.INI");
        writeFile(path, c.before);
        // This object is gone before the read below, where a second one opens the path. The value
        // must therefore come from the disk and not from anything kept in memory.
        ProfileFile(path).writeString(c.section, c.key, c.value);
        EXPECT_EQ(readFile(path), c.after);
        // And the next start reads it back, less the blanks at its ends.
        std::string_view value = c.value;
        // Stripping spaces alone is enough, since no value in the table begins or ends with a tab.
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        while (!value.empty() && value.back() == ' ')
            value.remove_suffix(1);
        // The fallback differs from every value in the table, so a lost key cannot pass for an
        // empty value.
        EXPECT_EQ(ProfileFile(path).readString(c.section, c.key, "<none>"), value);
    }

    // Comments, LF-only lines, blank lines and other sections stay byte for byte.
    const std::string kMixed = "; vexo\n"
                               "[Other]\r\n"
                               "BeepTone=1\n"
                               "\r\n"
                               "[settings]\r\n"
                               "  beeptone = 5 \n"
                               "; keep me\r"
                               "FormTop=3\r\n"
                               "\r\n"
                               "\n"
                               "[Last]\r\n"
                               "x=y";

    // An updated line is written anew as key=value with CRLF: "  beeptone = 5 " followed by LF
    // turns into "beeptone=700", losing its blanks but keeping the spelling of the file. A new key
    // goes below the last line of its section that is not blank, so LastMessage follows FormTop=3
    // and the blank lines still close the section. An unended last line first gets its line end;
    // otherwise x=y and a=b would run together as "x=ya=b". A section that does not exist yet is
    // added at the end of the file.
    INSTANTIATE_TEST_SUITE_P(Files, ProfileWriteInto,
        testing::Values(
            WriteCase { "KeyUpdatedInPlace", kMixed, "Settings", "BeepTone", "700",
                "; vexo\n[Other]\r\nBeepTone=1\n\r\n[settings]\r\nbeeptone=700\r\n; keep me\r"
                "FormTop=3\r\n\r\n\n[Last]\r\nx=y" },
            WriteCase { "NewKeyAfterTheLastFilledLine", kMixed, "SETTINGS", "LastMessage", "Hi",
                "; vexo\n[Other]\r\nBeepTone=1\n\r\n[settings]\r\n  beeptone = 5 \n; keep me\r"
                "FormTop=3\r\nLastMessage=Hi\r\n\r\n\n[Last]\r\nx=y" },
            WriteCase { "NewKeyInTheLastSectionWithoutLineEnd", kMixed, "Last", "a", "b",
                "; vexo\n[Other]\r\nBeepTone=1\n\r\n[settings]\r\n  beeptone = 5 \n; keep me\r"
                "FormTop=3\r\n\r\n\n[Last]\r\nx=y\r\na=b\r\n" },
            WriteCase { "LastLineWithoutEndUpdated", kMixed, "Last", "X", "z",
                "; vexo\n[Other]\r\nBeepTone=1\n\r\n[settings]\r\n  beeptone = 5 \n; keep me\r"
                "FormTop=3\r\n\r\n\n[Last]\r\nx=z\r\n" },
            WriteCase { "NewSectionAfterAMissingLineEnd", kMixed, "Settings2", "k", "v",
                kMixed + "\r\n[Settings2]\r\nk=v\r\n" },
            WriteCase { "NewSectionAfterALineEnd", "[A]\nk=1\n", "Settings", "Message", "1",
                "[A]\nk=1\n[Settings]\r\nMessage=1\r\n" },
            WriteCase { "SectionHeaderWithoutLineEnd", "[Settings]", "Settings", "BeepTone", "700",
                "[Settings]\r\nBeepTone=700\r\n" },
            WriteCase { "EmptySectionGetsItsFirstKey", "[Settings]\r\n\r\n[B]\r\n", "Settings",
                "Message", "1", "[Settings]\r\nMessage=1\r\n\r\n[B]\r\n" },
            WriteCase { "FirstSectionAndFirstKeyWin", "[S]\r\nk=1\r\nK=2\r\n[s]\r\nk=3\r\n", "s",
                "k", "9", "[S]\r\nk=9\r\nK=2\r\n[s]\r\nk=3\r\n" },
            WriteCase { "ValueWithBlanksWrittenAsIs", "[S]\r\nk=1\r\n", "S", "k", " a b ",
                "[S]\r\nk= a b \r\n" },
            WriteCase {
                "EmptyValueKeepsTheKey", "[S]\r\nk=1\r\n", "S", "k", "", "[S]\r\nk=\r\n" }));

    TEST_F(ProfileWrite, SectionAndKeyNamesMatchInAnyCase)
    {
        writeFile(path, "[SETTINGS]\r\nbeeptone=5\r\n");
        ProfileFile file(path);
        EXPECT_EQ(file.readInteger("Settings", "BeepTone", 700), 5);
        // The key is found as beeptone, so its line is replaced and keeps that spelling; no second
        // line BeepTone is added.
        file.writeInteger("Settings", "BeepTone", 1200);
        EXPECT_EQ(readFile(path), "[SETTINGS]\r\nbeeptone=1200\r\n");
    }

    // --- Write failures --------------------------------------------------------------------------

    void expectUnableToWrite(const std::string& path, const std::string& value)
    {
        try {
            // This object writes at once, so the exception has to come out of writeString itself.
            ProfileFile(path).writeString("Settings", "BeepTone", value);
            // FAIL records the failure and returns from this function only. The caller goes on,
            // which matters where it still has permissions to restore.
            FAIL() << "the write to " << path << " succeeded";
        } catch (const EIniFileException& e) {
            EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
        }
    }

    TEST_F(ProfileWrite, AMissingFolderFails)
    {
        expectUnableToWrite(dir.file("missing/vexo.INI"), "700");
        // The write must not create the folder on its own in order to succeed.
        EXPECT_FALSE(fs::exists(dir.file("missing")));
    }

    TEST_F(ProfileWrite, AFolderInPlaceOfTheFileFails)
    {
        fs::create_directory(path);
        expectUnableToWrite(path, "700");
    }

    // A file or folder without write permission refuses the write even for the superuser, as the
    // read-only attribute does on Windows.
    TEST_F(ProfileWrite, AReadOnlyFileFailsAndKeepsItsBytes)
    {
        const std::string before = "[Settings]\r\nBeepTone=800\r\n";
        writeFile(path, before);
        // Takes write permission from owner, group and others alike, while the file stays readable
        // for the comparison at the end.
        fs::permissions(
            path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        expectUnableToWrite(path, "700");
        EXPECT_EQ(readFile(path), before);
    }

    TEST_F(ProfileWrite, AReadOnlyFolderFailsAndCreatesNothing)
    {
        // Read and execute still allow listing and entering the folder, but without write
        // permission no entry can be created, renamed or removed in it.
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        expectUnableToWrite(path, "700");
        // Restored before the checks, because entries of a folder without write permission cannot
        // be deleted when the test is over.
        fs::permissions(dir.path(), fs::perms::owner_all);
        // Looks at the whole folder and not just at path, so a file left under some other name
        // fails too.
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }

    TEST_F(ProfileWrite, AReadOnlyFolderKeepsAnExistingFile)
    {
        const std::string before = "[Settings]\r\nBeepTone=800\r\n";
        writeFile(path, before);
        // Only the mode of the folder changes, not that of the file. The write must be refused
        // even so, which shows that a read-only folder is enough by itself.
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        expectUnableToWrite(path, "700");
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_EQ(readFile(path), before);
        // One entry means the old file alone; anything a failed write left beside it would raise
        // the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }

    // --- Round trip ------------------------------------------------------------------------------

    std::string trimmed(std::string text)
    {
        const char* blanks = " \t";
        // Text made of blanks only has no first other character, so npos is replaced by the full
        // size and everything is erased.
        text.erase(0,
            text.find_first_not_of(blanks) == std::string::npos ? text.size()
                                                                : text.find_first_not_of(blanks));
        // On empty text the search gives npos, and adding 1 wraps it to 0, so erase(0) has nothing
        // to remove. For "a b " the last other character is at 2 and the erase starts at 3.
        text.erase(text.find_last_not_of(blanks) + 1);
        return text;
    }

    // Whatever a run wrote reads back the same, within trimming and the length limit; any byte but
    // a line end may stand in a value.
    TEST_F(ProfileWrite, WhatIsWrittenReadsBack)
    {
        // The fixed seed makes the same build draw the same writes on each run, so a failure can
        // be repeated.
        std::mt19937 random(20240607);
        const std::vector<std::string> sections { "Settings", "Other", "x" };
        const std::vector<std::string> keys { "Message", "FormTop", "FormLeft", "BeepTone",
            "LastMessage", "k" };
        // A plain model of the file, with one cell for each pair of section and key. Its start
        // value is also the fallback of the final reads, so a pair that was never written compares
        // equal.
        std::vector<std::vector<std::string>> expected(
            sections.size(), std::vector<std::string>(keys.size(), "<missing>"));
        ProfileFile file(path);

        for (int round = 0; round < 300; ++round) {
            const std::size_t s = random() % sections.size();
            const std::size_t k = random() % keys.size();
            // Letters in any case reach the same key.
            std::string section = sections[s];
            std::string key = keys[k];
            // About half of the rounds use the key in capitals. The model is indexed by k, so both
            // spellings share one cell, just as they must share one line in the file.
            if (random() % 2)
                for (char& c : key)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (random() % 3 == 0) {
                // Draws from 2147483648 up turn negative in the cast, so both signs occur.
                const auto n = static_cast<std::int32_t>(random());
                file.writeInteger(section, key, n);
                expected[s][k] = std::to_string(n);
                continue;
            }
            // Most values have at most 39 bytes; about one in eight is drawn from lengths up to
            // 2599, which reaches past the read limit. Length 0 can occur as well.
            std::string value(random() % (random() % 8 == 0 ? 2600 : 40), ' ');
            for (char& c : value) {
                // Draws again until the byte is no line end, as CR or LF would split the value
                // over two lines. NUL, tabs, equals signs and bytes above 127 stay in.
                do
                    c = static_cast<char>(random() % 256);
                while (c == '\r' || c == '\n');
            }
            file.writeString(section, key, value);
            // Trimmed first and cut second, in the order that the CutAfterTrim case asks of a
            // read. The other way round, leading blanks would shorten the expected text.
            expected[s][k] = trimmed(value).substr(0, ProfileFile::kMaxValue);
        }

        for (std::size_t s = 0; s < sections.size(); ++s) {
            for (std::size_t k = 0; k < keys.size(); ++k) {
                // Asks with the spelling from the lists, though the key may have been written in
                // capitals.
                EXPECT_EQ(file.readString(sections[s], keys[k], "<missing>"), expected[s][k])
                    << sections[s] << "/" << keys[k];
            }
        }
    }

    // Writes collected for one flush: the file changes once, with every key, or not at all.
    TEST_F(ProfileWrite, CollectedWritesReachTheFileTogether)
    {
        const std::string before = "; kept\r\n[Settings]\r\nBeepTone=800\r\n";
        writeFile(path, before);
        ProfileFile file(path, ProfileFile::Writes::OnFlush);
        // From here to the flush the two changes exist only in the object.
        file.writeInteger("Settings", "BeepTone", 700);
        file.writeString("Settings", "LastMessage", "hi");
        // The disk still has the old bytes, so another reader would see 800 at this point.
        EXPECT_EQ(readFile(path), before);
        // Reads through the same object already include the collected writes, and find them under
        // names in another case.
        EXPECT_EQ(file.readString("settings", "beeptone", ""), "700");
        file.flush();
        EXPECT_EQ(readFile(path), "; kept\r\n[Settings]\r\nBeepTone=700\r\nLastMessage=hi\r\n");
    }

    // Writes collected for one flush leave exactly the bytes that the same writes one by one
    // leave, where keys are new, updated, written twice or spelt in another case.
    struct Write {
        std::string section;
        std::string key;
        std::string value;
    };

    struct BatchCase {
        const char* name;
        std::string before;
        // Applied in this order to both files. It must not be empty, as the test takes its last
        // element.
        std::vector<Write> writes;
        std::string after;
    };

    void PrintTo(const BatchCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class ProfileWriteBatch : public testing::TestWithParam<BatchCase> { };

    TEST_P(ProfileWriteBatch, CollectedAndImmediateWritesLeaveTheSameBytes)
    {
        const BatchCase& c = GetParam();
        TempDir dir;
        const std::string one = dir.file("one.INI");
        const std::string all = dir.file("all.INI");
        writeFile(one, c.before);
        writeFile(all, c.before);
        // Two separate files that start with the same bytes: one object changes its file with each
        // write, the other only at the flush.
        ProfileFile immediate(one);
        ProfileFile collected(all, ProfileFile::Writes::OnFlush);
        for (const Write& w : c.writes) {
            immediate.writeString(w.section, w.key, w.value);
            collected.writeString(w.section, w.key, w.value);
        }
        EXPECT_EQ(readFile(one), c.after);
        // Checked before the flush, to show that none of the collected writes has leaked to the
        // disk.
        EXPECT_EQ(readFile(all), c.before);
        const Write& last = c.writes.back();
        // Compared without trimming or cutting, so the last value of a case has to be short and
        // free of blanks at its ends.
        EXPECT_EQ(collected.readString(last.section, last.key, "<missing>"), last.value);
        collected.flush();
        EXPECT_EQ(readFile(all), c.after);
    }

    // In the first case, adding a=x ends the line b=1 and goes below it. Then B=2 rewrites the b
    // line in place and A=y the new one, which leaves b=2 above a=y. A key written twice keeps the
    // spelling of its first write and the value of its last: Key=1, KEY= and key=3 end as Key=3. A
    // line of space and tab counts as blank, so new keys go above it. K2 joins its section [T]
    // although [S] has been added in between.
    INSTANTIATE_TEST_SUITE_P(Files, ProfileWriteBatch,
        testing::Values(BatchCase { "NewKeyAfterAnUnendedLineThenThatLineUpdated", "[S]\r\nb=1",
                            { { "S", "a", "x" }, { "S", "B", "2" }, { "s", "A", "y" } },
                            "[S]\r\nb=2\r\na=y\r\n" },
            BatchCase { "NewSectionsInWriteOrderWithKeysAddedLater", "x",
                { { "T", "k", "1" }, { "S", "a", "2" }, { "t", "K2", "3" } },
                "x\r\n[T]\r\nk=1\r\nK2=3\r\n[S]\r\na=2\r\n" },
            BatchCase { "NewKeysBeforeBlankLinesOnlyInTheFirstSection",
                "[S]\r\nk=1\n \t\r\n\r[s]\r\nk=2\r\n",
                { { "S", "n", "a" }, { "S", "k", "b" }, { "S", "m", "c" } },
                "[S]\r\nk=b\r\nn=a\r\nm=c\r\n \t\r\n\r[s]\r\nk=2\r\n" },
            BatchCase { "NewKeyOfAnEarlierSectionAfterANewSection", "[A]\r\nx=y",
                { { "B", "b", "1" }, { "A", "a", "2" } }, "[A]\r\nx=y\r\na=2\r\n[B]\r\nb=1\r\n" },
            BatchCase { "SameKeyTwiceLastValueFirstSpelling", "; top\r",
                { { "S", "Key", "1" }, { "s", "KEY", "" }, { "S", "key", "3" } },
                "; top\r[S]\r\nKey=3\r\n" }));

    // What is written reads back: a value longer than a read returns is written as its start,
    // ended on a whole character; bytes that are no UTF-8 are cut where the limit falls.
    TEST_F(ProfileWrite, ALongValueIsWrittenAsWhatAReadReturns)
    {
        struct Case {
            std::string value;
            // Number of bytes from the start of the value that must survive.
            std::size_t kept;
        };
        const std::string e = "\xC3\xA9"; // é
        std::string accents;
        // Ends at exactly 3145728 bytes, far above the limit, so the value has to be shortened
        // before it is stored.
        while (accents.size() < (3u << 20))
            accents += e;
        // Each accent takes two bytes. In the first value, byte 2047 is the first half of the
        // 1024th, so the cut moves back to 2046, which is 1023 whole ones. The leading "a" shifts
        // them by one, and 1 + 2 * 1023 = 2047 fits exactly. A run of \xE9 alone is no UTF-8, so
        // it is cut at the limit itself, and 2047 plain letters pass uncut.
        for (const Case& c :
            { Case { accents, 2046 }, Case { "a" + accents, 2047 },
                Case { std::string(5000, '\xE9'), 2047 }, Case { std::string(2047, 'x'), 2047 } }) {
            ProfileFile file(path);
            // The passes share one path, so from the second on this replaces the line left by the
            // pass before.
            file.writeString("Settings", "LastMessage", c.value);
            const std::string read = file.readString("Settings", "LastMessage", "");
            EXPECT_EQ(read, c.value.substr(0, c.kept));
            // Compares the file itself, to show that the value was shortened when written and not
            // merely when read.
            EXPECT_EQ(readFile(path), "[Settings]\r\nLastMessage=" + read + "\r\n");
        }
    }

    TEST_F(ProfileWrite, ARefusedFlushKeepsTheOldFileAndSaysWhy)
    {
        const std::string before = "[Settings]\r\nBeepTone=800\r\n";
        writeFile(path, before);
        fs::permissions(
            path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        ProfileFile file(path, ProfileFile::Writes::OnFlush);
        // Throws nothing although the file is read-only, because a collected write does not touch
        // the disk. The refusal comes out of flush.
        file.writeInteger("Settings", "BeepTone", 700);
        try {
            file.flush();
            FAIL() << "a read-only file was written";
        } catch (const EIniFileException& e) {
            EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
            // The message of the exception is fixed text with the path; the cause given by the
            // system is kept apart in reason().
            EXPECT_NE(e.reason().find("Permission denied"), std::string::npos) << e.reason();
        }
        EXPECT_EQ(readFile(path), before);
    }

} // namespace
} // namespace vexo
