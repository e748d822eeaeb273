// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// Work the start needs but that needs nothing of the main thread, begun on a thread of its own so
// that it runs beside what the main thread does meanwhile. Each returns its thread, which joins
// when it goes.

// Loads the font configuration (fontconfig's files and caches). The first font the window
// measures would otherwise load it on the main thread: the longest single step before the window
// can show, and one that needs nothing of what the application object sets up alongside. Call it
// once the environment is settled, since the loading reads it.
std::jthread preloadFontConfiguration();

// Connects to the session bus, which the accessibility bridge and the notification area ask for
// while the window is built. Call it once the application object exists, and let the thread go
// before the application object does.
std::jthread preconnectSessionBus();
