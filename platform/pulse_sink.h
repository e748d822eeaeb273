#pragma once

#include "platform/sound_sink.h"

#include <memory>

namespace vexo {

// A stream to the PulseAudio server (or pipewire-pulse) named by the usual client settings. The
// client library is loaded at the first open.
std::unique_ptr<SoundSink> makePulseSink();

} // namespace vexo
