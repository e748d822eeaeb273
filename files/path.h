// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace vexo {

// The folder part of path, including its final "/" ("/opt/vexo/" for /opt/vexo/vexo-alarm, "/"
// for /vexo-alarm); empty for a bare name. Only "/" separates folders.
std::string folderOf(std::string_view path);

// The part of path after its last "/": the whole path for a bare name.
std::string_view nameOf(std::string_view path);

// path without the "/" at its end, except that "/" itself stays.
std::string withoutTrailingSlashes(std::string_view path);

} // namespace vexo
