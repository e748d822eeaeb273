// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/time_text.h"

#include <string_view>

namespace vexo {

// Derives the six settings from a locale's time patterns (nl_langinfo's T_FMT and T_FMT_AMPM)
// and its AM and PM strings. An empty or unusable pattern gives the fallbacks.
TimeSettings timeSettingsFromPatterns(std::string_view timeFormat, std::string_view ampmFormat,
    std::string_view am, std::string_view pm);

// The settings of the process's current LC_TIME.
TimeSettings readTimeSettings();

} // namespace vexo
