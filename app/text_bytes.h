// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <string>
#include <string_view>

// The character set that text is read and written in: the one the user's locale names for
// characters (LC_CTYPE), as every other program of the session reads the same files. Its
// mapping is lossless both ways: a byte that the set does not give a character (in UTF-8, any
// byte outside a well-formed sequence) becomes the lone surrogate U+DC00 + b, which no valid text
// contains, and goes back to b. So text read from a file in another code page keeps its bytes
// through an edit: only what the user typed changes.
class CodePage {
public:
    // A character set by the name iconv knows it ("UTF-8", "ISO-8859-1", "CP1252"). ASCII (the C
    // locale's) counts as UTF-8, which it is part of; an unknown name as UTF-8 too.
    explicit CodePage(std::string_view codeset);
    // The user's locale's, read from the environment once: Qt sets the process's own LC_CTYPE to
    // UTF-8 whatever the user chose.
    static const CodePage& system();
    // The environment's, read now.
    static CodePage ofEnvironment();

    bool isUtf8() const { return m_utf8; }
    QString decode(std::string_view bytes) const;
    // A character the set has no byte for becomes "?", as a code page program writes it.
    std::string encode(const QString& text) const;

private:
    QString decodeMultiByte(std::string_view bytes) const;
    std::string encodeMultiByte(const QString& text) const;

    std::string m_codeset;
    bool m_utf8 = true;
    bool m_singleByte = false;
    // A single-byte set's character for each byte; 0 for a byte it gives none.
    std::array<char16_t, 256> m_characters {};
    // And the way back.
    QHash<char16_t, char> m_bytes;
};

// The one crossing between the core's bytes and the widgets' text, in the system's code page.
QString toQString(std::string_view bytes);
// In UTF-8 a lone surrogate that is no escaped byte (it cannot come from toQString) becomes
// U+FFFD.
std::string toBytes(const QString& text);
