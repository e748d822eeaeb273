// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_bytes.h"

#include "engine/utf8.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <strings.h>
#include <vector>

namespace {

// The unit for an escaped byte b is this base plus b, so byte 0xE9 becomes U+DCE9. Decoding and
// encoding must use the same base, or bytes kept from a file would not come back.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char kUnwritable = '?';

QChar escapeOf(unsigned char byte)
{
    return QChar(static_cast<char16_t>(kEscapeBase + byte));
}

bool isUtf8Name(std::string_view name)
{
    // The lengths are compared as well because strncasecmp stops after name.size() characters:
    // "UTF" alone would otherwise match "UTF-8".
    for (const char* same : { "UTF-8", "UTF8", "ANSI_X3.4-1968", "ASCII", "US-ASCII" })
        if (name.size() == std::char_traits<char>::length(same)
            && strncasecmp(name.data(), same, name.size()) == 0)
            return true;
    return false;
}

// An iconv conversion, closed with its owner.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : m_cd(iconv_open(to.c_str(), from.c_str()))
    {
    }
    ~Converter()
    {
        // iconv_open reports failure as -1, which is no descriptor to close.
        if (valid())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts as much of in as it can; in and out move past what was done. 0, or the errno
    // that stopped it.
    int run(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft)
    {
        // iconv's signature wants a pointer to non-const input, though it only reads the bytes.
        char* input = const_cast<char*>(in);
        const std::size_t done = iconv(m_cd, &input, &inLeft, &out, &outLeft);
        in = input;
        // A count other than -1 is success. E2BIG means the output is full, EILSEQ an invalid
        // sequence, EINVAL a character cut off at the end of the input.
        return done == static_cast<std::size_t>(-1) ? errno : 0;
    }
    // Puts the descriptor back in its initial state, so that nothing left from one conversion
    // affects the next.
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

QString decodeUtf8(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        std::size_t length = vexo::decodeUtf8(bytes, codePoint);
        // A malformed sequence gives up only its first byte, and decoding tries again at the next
        // one: 0xE9 followed by "a" becomes U+DCE9 and then "a".
        if (length == 0) {
            text += escapeOf(static_cast<unsigned char>(bytes[0]));
            length = 1;
        } else if (codePoint >= 0x10000) {
            text += QChar(QChar::highSurrogate(codePoint));
            text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            text += QChar(static_cast<char16_t>(codePoint));
        }
        bytes.remove_prefix(length);
    }
    return text;
}

std::string encodeUtf8(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Pairs are tested before escapes, since a pair's second unit can look like an escaped
        // byte: U+10080 is D800 DC80, and DC80 alone would be written as the byte 0x80.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            vexo::appendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            // The range starts at 0x80 because a byte below that is always a character in UTF-8
            // and is never escaped.
            bytes += static_cast<char>(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            vexo::appendUtf8(bytes, 0xFFFD);
        } else {
            vexo::appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

} // namespace

CodePage::CodePage(std::string_view codeset)
    : m_codeset(codeset)
{
    m_utf8 = isUtf8Name(codeset);
    if (m_utf8)
        return;
    // The byte order is named so that iconv writes no byte order mark ahead of the character,
    // which would upset the count of units below.
    Converter one("UTF-16LE", m_codeset);
    if (!one.valid()) {
        m_utf8 = true;
        return;
    }
    // Each byte alone: a set in which some byte only starts a character is no single-byte set.
    m_singleByte = true;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const char* in = &byte;
        std::size_t inLeft = 1;
        char16_t units[4] = {};
        char* out = reinterpret_cast<char*>(units);
        std::size_t outLeft = sizeof units;
        const int error = one.run(in, inLeft, out, outLeft);
        one.reset();
        // The tables may be partly filled by now, but with m_singleByte false neither decode nor
        // encode looks at them.
        if (error == EINVAL) {
            m_singleByte = false;
            return;
        }
        // Only a byte that makes exactly one unit is mapped: 2 of the 8 bytes of output used, 6
        // left. Zero is accepted for byte 0 alone, because elsewhere in m_characters it marks a
        // byte without a character.
        if (error == 0 && outLeft == sizeof units - sizeof(char16_t)
            && !QChar::isSurrogate(units[0]) && (units[0] || b == 0)) {
            m_characters[static_cast<std::size_t>(b)] = units[0];
            m_bytes.insert(units[0], byte);
        }
    }
}

const CodePage& CodePage::system()
{
    static const CodePage page = ofEnvironment();
    return page;
}

CodePage CodePage::ofEnvironment()
{
    // The empty name takes the locale from the environment, and newlocale leaves the process's own
    // locale as it is. It gives null when that locale is not installed.
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!user)
        return CodePage("UTF-8");
    // The constructor copies the name, which belongs to the locale object, so the locale may be
    // freed only afterwards.
    CodePage page(nl_langinfo_l(CODESET, user));
    freelocale(user);
    return page;
}

QString CodePage::decode(std::string_view bytes) const
{
    if (m_utf8)
        return decodeUtf8(bytes);
    if (!m_singleByte)
        return decodeMultiByte(bytes);
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char16_t character = m_characters[byte];
        // A zero entry means an escape, except for byte 0, which is the NUL character itself.
        text[static_cast<qsizetype>(i)] = character || !byte ? QChar(character) : escapeOf(byte);
    }
    return text;
}

std::string CodePage::encode(const QString& text) const
{
    if (m_utf8)
        return encodeUtf8(text);
    if (!m_singleByte)
        return encodeMultiByte(text);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // The whole range 0x00 to 0xFF counts here, unlike in UTF-8, as a set may leave any byte
        // without a character.
        if (unit >= kEscapeBase && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase);
            continue;
        }
        bytes += m_bytes.value(unit, kUnwritable);
        // A pair of surrogates is one character, and one "?".
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
    }
    return bytes;
}

QString CodePage::decodeMultiByte(std::string_view bytes) const
{
    Converter convert("UTF-16LE", m_codeset);
    QString text;
    std::vector<char16_t> units(bytes.size() * 2 + 4);
    const char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* out = reinterpret_cast<char*>(units.data());
        std::size_t outLeft = units.size() * sizeof(char16_t);
        const int error = convert.run(in, inLeft, out, outLeft);
        // What was converted before an error is valid text and is added before the error is dealt
        // with.
        const auto made = static_cast<qsizetype>(
            (units.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t));
        text += QStringView(units.data(), made);
        // The input has already moved past the converted part, so the next turn goes on from there
        // with the buffer empty again.
        if (error == E2BIG)
            continue;
        if (error != 0) {
            // A byte that starts no character here (or a character cut off at the end).
            text += escapeOf(static_cast<unsigned char>(*in));
            // Skipping one byte after each error guarantees that the loop ends.
            ++in;
            --inLeft;
            convert.reset();
        }
    }
    return text;
}

std::string CodePage::encodeMultiByte(const QString& text) const
{
    Converter convert(m_codeset, "UTF-16LE");
    std::string bytes;
    std::vector<char> buffer(16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= kEscapeBase && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase);
            continue;
        }
        // Characters are converted one at a time, so one that the set lacks costs a single "?" and
        // leaves its neighbours alone.
        const qsizetype length = QChar::isHighSurrogate(unit) && i + 1 < text.size()
                && QChar::isLowSurrogate(text[i + 1].unicode())
            ? 2
            : 1;
        const char* in = reinterpret_cast<const char*>(text.constData() + i);
        std::size_t inLeft = static_cast<std::size_t>(length) * sizeof(char16_t);
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        if (convert.run(in, inLeft, out, outLeft) == 0)
            bytes.append(buffer.data(), buffer.size() - outLeft);
        else
            bytes += kUnwritable;
        convert.reset();
        // The loop adds the other one, so a surrogate pair moves i by two.
        i += length - 1;
    }
    return bytes;
}

QString toQString(std::string_view bytes)
{
    return CodePage::system().decode(bytes);
}

std::string toBytes(const QString& text)
{
    return CodePage::system().encode(text);
}
