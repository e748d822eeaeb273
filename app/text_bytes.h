#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one crossing between the core's bytes and the widgets' text, lossless both ways. Valid
// UTF-8 becomes the characters it encodes; any other byte b becomes the lone surrogate
// U+DC00 + b, which no valid text contains, and goes back to b. So text read from a file in
// another code page keeps its bytes through an edit: only what the user typed changes.
QString toQString(std::string_view bytes);
// A lone surrogate that is no escaped byte (it cannot come from toQString) becomes U+FFFD.
std::string toBytes(const QString& text);
