// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: over any file that was there before, a written value reads back equal (cut to
// the longest value a read returns), every other line stays byte for byte, a value under another
// name reads as before, and writing the same value again changes no byte. The deferred mode that
// the close uses leaves the file untouched until its flush, reads its own writes meanwhile, and
// then leaves exactly the bytes that the immediate writes left, also for several keys at once.
//
// Input: the section, key and value and another section and key, each as a string that a
// backslash followed by another byte ends ("\\" is one backslash), then the old file's bytes; the
// last byte says whether there is an old file at all.

#include "fuzz_support.h"
#include "settings/profile_file.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool hasAny(std::string_view text, std::string_view bytes)
{
    return text.find_first_of(bytes) != std::string_view::npos;
}

// Names and values as the program writes them: one line each, nothing that reads trims at either
// end, no NUL (the profile functions take C strings), a section name without "]", a key without
// "=" that does not read as a section line.
bool isWritable(std::string_view text)
{
    using namespace std::string_view_literals;
    return !hasAny(text, "\r\n\0"sv)
        && (text.empty() || (!isSpace(text.front()) && !isSpace(text.back())));
}
bool isSectionName(std::string_view text)
{
    return isWritable(text) && !hasAny(text, "]");
}
bool isKeyName(std::string_view text)
{
    return isWritable(text) && !hasAny(text, "=") && !text.starts_with('[');
}

// A line with its end, as the bytes hold them: CR LF, LF and a lone CR end a line.
std::vector<std::string_view> linesWithEnds(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.push_back(bytes.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

std::string_view withoutEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

// The old file's lines are all in the new one, in order and byte for byte, except: one line may be
// the updated key's line, a last line without an end may have gained one, and at most the section
// line and the key line are new.
void checkOtherLinesKept(std::string_view before, std::string_view after, std::string_view key)
{
    const auto old = linesWithEnds(before);
    const auto now = linesWithEnds(after);
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix
        && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const std::size_t oldChanged = old.size() - prefix - suffix;
    const std::size_t newChanged = now.size() - prefix - suffix;
    if (oldChanged > 1 || newChanged > 3)
        fail("lines other than the key's changed");
    if (oldChanged == 0)
        return;
    const std::string_view line = old[prefix];
    const bool unterminated = prefix + 1 == old.size() && line == withoutEnd(line);
    if (unterminated && newChanged >= 2 && now[prefix] == std::string(line) + "\r\n")
        return;
    const std::size_t eq = line.find('=');
    std::string_view name = line.substr(0, eq == line.npos ? 0 : eq);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    if (eq == line.npos || !vexo::sameProfileName(name, key) || newChanged != 1)
        fail("a line that is not the key's line changed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scratch scratch("profile", "vexo-alarm.INI");
    FuzzedDataProvider input(data, size);
    const bool fileExists = input.ConsumeIntegral<std::uint8_t>() % 8 != 0;
    const std::string section = input.ConsumeRandomLengthString(64);
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string value = input.ConsumeRandomLengthString(4096);
    const std::string otherSection = input.ConsumeRandomLengthString(64);
    const std::string otherKey = input.ConsumeRandomLengthString(64);
    const std::string before = fileExists ? input.ConsumeRemainingBytesAsString() : std::string();
    if (!isSectionName(section) || !isKeyName(key) || !isWritable(value))
        return 0;

    vexo::ProfileFile file(scratch.file);
    if (fileExists)
        writeRaw(scratch.file, before);
    else
        ::unlink(scratch.file.c_str());
    const std::string_view fallback = "\n"; // no value read from a line can hold a line end
    const std::string otherBefore = file.readString(otherSection, otherKey, fallback);

    try {
        file.writeString(section, key, value);
    } catch (const vexo::EIniFileException& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fail("a write to a writable file failed");
    }
    const std::string after = readRaw(scratch.file);

    if (file.readString(section, key, fallback) != value.substr(0, vexo::ProfileFile::kMaxValue))
        fail("the written value does not read back");
    checkOtherLinesKept(before, after, key);
    const bool sameKey
        = vexo::sameProfileName(otherSection, section) && vexo::sameProfileName(otherKey, key);
    if (!sameKey && file.readString(otherSection, otherKey, fallback) != otherBefore)
        fail("the value under another name changed");

    file.writeString(section, key, value);
    if (readRaw(scratch.file) != after)
        fail("writing the same value again changed the file");

    if (fileExists)
        writeRaw(scratch.file, before);
    else
        ::unlink(scratch.file.c_str());
    vexo::ProfileFile deferred(scratch.file, vexo::ProfileFile::Writes::OnFlush);
    try {
        deferred.writeString(section, key, value);
        deferred.writeString(section, key, value);
        const bool untouched = fileExists ? readRaw(scratch.file) == before
                                          : ::access(scratch.file.c_str(), F_OK) != 0;
        if (!untouched)
            fail("a deferred write reached the file before the flush");
        if (deferred.readString(section, key, fallback)
            != value.substr(0, vexo::ProfileFile::kMaxValue))
            fail("a deferred write does not read back before the flush");
        if (!sameKey && deferred.readString(otherSection, otherKey, fallback) != otherBefore)
            fail("a deferred write changed the value under another name");
        deferred.flush();
    } catch (const vexo::EIniFileException& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fail("a deferred write or its flush to a writable file failed");
    }
    if (readRaw(scratch.file) != after)
        fail("the flushed file differs from what the immediate writes left");

    // Several keys in one flush, as the close writes them: the same bytes as the writes one by
    // one, whichever of them are new, updated, repeated or in a section of their own.
    if (!isSectionName(otherSection) || !isKeyName(otherKey))
        return 0;
    const std::string otherValue = value.substr(value.size() / 2);
    auto writeAll = [&](vexo::ProfileFile& into) {
        into.writeString(section, key, value);
        into.writeString(otherSection, otherKey, otherValue);
        into.writeString(section, key, otherValue);
    };
    std::string oneByOne;
    std::string together;
    try {
        for (const bool collected : { false, true }) {
            if (fileExists)
                writeRaw(scratch.file, before);
            else
                ::unlink(scratch.file.c_str());
            vexo::ProfileFile into(scratch.file,
                collected ? vexo::ProfileFile::Writes::OnFlush
                          : vexo::ProfileFile::Writes::Immediate);
            writeAll(into);
            into.flush();
            (collected ? together : oneByOne) = readRaw(scratch.file);
        }
    } catch (const vexo::EIniFileException& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fail("a write of several keys to a writable file failed");
    }
    if (together != oneByOne)
        fail("keys flushed together differ from the same writes one by one");
    return 0;
}
