// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sound_sink.h"

#include <functional>
#include <memory>

namespace vexo {

// ALSA's default device, for a system where no PulseAudio server answers (plain ALSA, or PipeWire
// without its PulseAudio server, whose ALSA device is PipeWire itself). The library is loaded at
// the first open. underflowed, when given, is called each time the device ran out of samples.
std::unique_ptr<SoundSink> makeAlsaSink(std::function<void()> underflowed = {});

} // namespace vexo
