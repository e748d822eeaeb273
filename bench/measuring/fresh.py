# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Rings on a freshly started PulseAudio server whose idle null sink nothing records or plays,
at rest and with eight busy loops on two CPUs, with pacat playing a sine file beside: whether a
late recorder heard the ring, and when the server played its first sample."""

import os
import re
import subprocess
import time

import rig as e2e

from .session import at_normal_priority, log

# Rings per load, by the length of the run, and how long each rings.
FRESH_RINGS = {"full": 10, "quick": 10, "smoke": 1}
FRESH_RING_S = 4.0
# The recorder that tells whether a ring was heard at all starts this long after its moment: one
# started before would wake the idle sink, which is what the phase measures.
FRESH_RECORD_AFTER_S = 2.5
# Two CPUs for the loaded rings: the busy loops, the server and the player share them.
FRESH_CPUS = {0, 1}


def measure(rig, mode):
    log("fresh servers: rings on an idle PulseAudio server that nothing records, no load and "
        "eight busy loops on two CPUs; pacat beside")
    subprocess.run(["sox", "-n", "-r", str(e2e.RATE), "-c", "1", "-b", "16",
                    os.path.join(rig.results, "sine.wav"), "synth", str(FRESH_RING_S), "sine",
                    "700", "gain", "-6"], check=True, capture_output=True)
    result = {}
    for load in (False, True):
        for player in ("ours", "pacat"):
            rings = [fresh_ring(rig, f"fresh-{player}-{'load' if load else 'idle'}-{n}", player,
                                load) for n in range(FRESH_RINGS[mode])]
            result[f"{player}-{'load' if load else 'idle'}"] = rings
            log(f"{player}, {'load 8' if load else 'no load'}: " + ", ".join(
                ("heard" if ring["heard"] else "SILENT")
                + (f" {ring['first_played_ms']:.0f} ms" if ring["first_played_ms"] is not None
                   else "") for ring in rings))
    return result


def fresh_ring(rig, tag, player, load):
    """One ring on a fresh PulseAudio server at normal priority: the tone (vexo-tone-ring,
    readied half a second ahead as the program does) or pacat playing a sine file. load: eight
    busy loops, each in a session of its own, on the two CPUs the server and the player are held
    to. Returns whether a late recorder heard anything, and for the tone when the server played
    its first sample (from the stream's position at the server), in ms after the ring's
    moment."""
    desk = rig.desk
    server_started = time.time()
    desk.audio.start_pulseaudio()
    server = desk.process("pulseaudio")
    busy, recorder = [], None
    try:
        if load:
            start_busy_loops(rig, server, busy)
        out = os.path.join(rig.results, f"{tag}.txt")
        if player == "ours":
            args, moment_after = [rig.tool("vexo-tone-ring"), str(FRESH_RING_S)], 0.5
        else:
            args, moment_after = ["pacat", "--latency-msec=100",
                                  os.path.join(rig.results, "sine.wav")], 0.0
        started = time.time()
        proc = rig.start(args, log=out, env=desk.base_env(), preexec_fn=at_normal_priority)
        if load:
            os.sched_setaffinity(proc.pid, FRESH_CPUS)
        time.sleep(max(0.0, started + moment_after + FRESH_RECORD_AFTER_S - time.time()))
        recorder = desk.audio.start_recorder(os.path.join(rig.results, f"{tag}.wav"))
        proc.wait(timeout=60)
        time.sleep(0.3)
        rec = recorder.stop()
        recorder = None
        with open(out) as f:
            match = re.search(r"^first-played-ms ([0-9.]+)", f.read(), re.MULTILINE)
        played = float(match.group(1)) if match else None
        return {"heard": rec.onset() is not None, "first_played_ms": played,
                # The idle null sink takes a new stream about 2 s after the server started,
                # whoever plays: pacat's tone comes as late.
                "after_server_ms": None if played is None else
                (started + moment_after - server_started) * 1000 + played}
    finally:
        if recorder:
            desk.end(recorder.process)
        for process in busy:
            rig.stop(process)
        desk.end(server)


def start_busy_loops(rig, server, busy):
    """Holds the server to the two CPUs and starts eight busy loops on them, into busy as each
    starts, so that a failed start leaves none running."""
    os.sched_setaffinity(server.pid, FRESH_CPUS)
    cpus = ",".join(map(str, sorted(FRESH_CPUS)))
    for _ in range(8):
        busy.append(rig.start(["taskset", "-c", cpus, "sh", "-c", "while :; do :; done"],
                              preexec_fn=at_normal_priority))
