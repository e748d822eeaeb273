// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// --help and --version answer on stdout and end the program with the exit status returned here
// (0, or 1 when the answer could not be written). Any other argument, such as the file or URL a
// launcher passes for %U, is ignored and the program starts: nullopt.
std::optional<int> answerInformationOptions(int argc, char** argv);
