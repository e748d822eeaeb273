// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexo {

// The length of the well-formed UTF-8 sequence at the start of bytes, and its code point in
// codePoint; 0 when the first byte starts none. Overlong forms, surrogates, code points above
// U+10FFFF and sequences cut short are not well formed.
std::size_t decodeUtf8(std::string_view bytes, char32_t& codePoint);

// True when bytes are well-formed UTF-8 throughout.
bool isValidUtf8(std::string_view bytes);

// Where a cut at byte `at` of text must fall so that it splits no well-formed UTF-8 sequence of
// text: at itself when it splits none, else the start of the sequence it splits (sequenceStart)
// or its end (sequenceEnd). Bytes that are not well-formed UTF-8 are characters of one byte each,
// so text in another code page is cut where asked.
std::size_t wholeCharacterStart(std::string_view text, std::size_t at);
std::size_t wholeCharacterEnd(std::string_view text, std::size_t at);

// Appends the UTF-8 form of a code point (no surrogate, at most U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace vexo
