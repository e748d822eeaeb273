#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one crossing between the core's bytes and the widgets' text.
QString toQString(std::string_view bytes);
std::string toBytes(const QString& text);
