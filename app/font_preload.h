#pragma once

#include <thread>

// Starts loading the font configuration (fontconfig's files and caches) on a thread of its own,
// and returns that thread, which joins when it goes. The first font the window measures would
// otherwise load it on the main thread: the longest single step before the window can show, and
// one that needs nothing of what the application object sets up alongside. Call it once the
// environment is settled, since the loading reads it.
std::jthread preloadFontConfiguration();
