// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vexo {

// The full path of the running executable (/proc/self/exe).
std::string executablePath();

} // namespace vexo
