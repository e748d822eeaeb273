# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Rings on a PulseAudio null sink: at rest, with both cores busy at low priority, and with the
server stopped mid-ring; then one on PipeWire (pipewire-pulse)."""

import os
import re

from .ring import ring_once
from .session import log

# The rig's PipeWire now and then loses whole 256-sample quanta from its own recording: a plain
# file that pacat plays through it, recorded by parec, shows the same gaps.
PIPEWIRE_QUANTUM = 256


def recording_gaps(figures):
    """Of a PipeWire ring's gaps, those that are the recording's: whole quanta (give or take the
    quiet samples of a zero crossing at each edge) while the stream reported no underflow. Any
    other gap, or any gap beside an underflow, counts against the tone."""
    if figures.get("underflows") != 0:
        return []
    edge = 4
    return [n for n in figures["dropout_samples"]
            if n >= PIPEWIRE_QUANTUM - edge
            and min(n % PIPEWIRE_QUANTUM, PIPEWIRE_QUANTUM - n % PIPEWIRE_QUANTUM) <= edge]


def sink_latency_ms(path):
    """The null sink's configured latency: it renders up to this far ahead of playout."""
    with open(path) as f:
        match = re.search(r"Latency: \d+ usec, configured (\d+) usec", f.read())
    return int(match.group(1)) / 1000 if match else 0.0


def measure(rig, length):
    log("ringing: an alarm on a PulseAudio null sink, then with both cores busy at low priority, "
        "then with the server stopped mid-ring")
    desk = rig.desk
    desk.audio.start_pulseaudio()
    try:
        lead = length["lead"]
        result = ring_once(rig, "ringing", ring_s=length["ring"], lead_s=lead)
        busy = ring_once(rig, "ringing-busy", ring_s=length["ring_busy"], busy=True, lead_s=lead)
        stalled = ring_once(rig, "ringing-stalled", ring_s=length["ring_stalled"], stall=True,
                            lead_s=lead)
    finally:
        desk.end(desk.process("pulseaudio"))
    result["sink_ahead_ms"] = sink_latency_ms(os.path.join(rig.results, "ringing-sinks.txt"))
    result["busy"] = busy
    result["stalled"] = stalled
    log("ringing on PipeWire (pipewire-pulse)")
    try:
        result["pipewire"] = on_pipewire(rig, length)
    except Exception as e:  # PulseAudio's figures stand without PipeWire's
        result["pipewire_error"] = f"{type(e).__name__}: {e}"
        log(f"PipeWire: {e}")
    finally:
        for name in ("pipewire-pulse", "wireplumber", "pipewire"):
            process = desk.process(name)
            if process:
                desk.end(process)
    return result


def on_pipewire(rig, length):
    rig.desk.audio.start_pipewire()
    pipewire = ring_once(rig, "ringing-pipewire", ring_s=length["ring_busy"],
                         server="pipewire-pulse", lead_s=length["lead"])
    pipewire["sink_ahead_ms"] = sink_latency_ms(
        os.path.join(rig.results, "ringing-pipewire-sinks.txt"))
    return pipewire
