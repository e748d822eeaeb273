#include "app/font_preload.h"

#include <fontconfig/fontconfig.h>

std::jthread preloadFontConfiguration()
{
    // Loading twice is safe: a second loader that comes while the first is under way loads a
    // copy of its own and keeps whichever was first, so Qt never waits on this thread.
    return std::jthread([] { FcInit(); });
}
