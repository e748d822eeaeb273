// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// The window's font: pixel size 11, in the face the layout was made for where there is one.
QFont windowFont();
