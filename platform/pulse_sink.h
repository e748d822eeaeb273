// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sound_sink.h"

#include <functional>
#include <memory>

namespace vexo {

// A stream to the PulseAudio server (or pipewire-pulse) named by the usual client settings. The
// client library is loaded at the first open. underflowed, when given, is called on the sound
// thread each time the server runs out of samples to play: each time the tone breaks up.
std::unique_ptr<SoundSink> makePulseSink(std::function<void()> underflowed = {});

} // namespace vexo
