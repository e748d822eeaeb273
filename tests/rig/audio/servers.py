# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The audio servers a test starts, each with a null sink whose monitor the recorder hears."""

import os

from ..waits import wait_until
from .recorder import Recorder
from .wav import RATE


class AudioServer:
    """A rig's audio server (`rig.audio`): none until one is started; the programs started after
    it reach it through PULSE_SERVER at `socket`."""

    def __init__(self, rig):
        self.rig = rig
        self.socket = None

    def start_pulseaudio(self):
        """A PulseAudio server of our own with a null sink whose monitor the tests record."""
        env = self.rig.base_env()
        self.rig.spawn("pulseaudio", [
            "pulseaudio", "-n", "--daemonize=no", "--system=no", "--use-pid-file=no",
            "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr",
            "--load=module-null-sink sink_name=null",
            "--load=module-native-protocol-unix auth-anonymous=1",
        ], env=env)
        self.socket = os.path.join(self.rig.runtime, "pulse", "native")
        self.wait_answers("the audio server to answer")

    def start_pipewire(self):
        """PipeWire with its session manager and its PulseAudio server, with a null sink made
        the default sink (PipeWire's own default is a dummy one that no recorder can hear).
        WirePlumber needs a session bus: one is started unless the test has one."""
        if not self.rig.bus.address:
            self.rig.bus.start()
        env = self.rig.base_env()
        for name in ("pipewire", "wireplumber", "pipewire-pulse"):
            self.rig.spawn(name, [name], env=env)
            if name == "pipewire":
                wait_until(lambda: os.path.exists(os.path.join(self.rig.runtime, "pipewire-0")),
                           45, "PipeWire to serve")
        self.socket = os.path.join(self.rig.runtime, "pulse", "native")
        self.wait_answers("pipewire-pulse to answer")
        result = self.rig.run(["pactl", "load-module", "module-null-sink", "sink_name=null"])
        if result.returncode != 0:
            raise AssertionError(f"pactl load-module module-null-sink: {result.stderr}")
        # PipeWire makes the sink a moment after the module is loaded, and refuses it as the
        # default until then ("Not supported").
        wait_until(lambda: self.rig.run(["pactl", "set-default-sink", "null"]).returncode == 0
                   and "Default Sink: null" in self.rig.run(["pactl", "info"]).stdout, 30,
                   "the null sink to be the default sink")

    def wait_answers(self, what):
        """Waits until the server answers on its socket (after a start, or a restart of its
        PulseAudio side)."""
        wait_until(lambda: os.path.exists(self.socket)
                   and self.rig.run(["pactl", "info"]).returncode == 0, 45, what)

    def start_recorder(self, path):
        """Starts parec on the null sink's monitor; see Recording for what its times mean."""
        process = self.rig.spawn("parec", [
            "parec", "-d", "null.monitor", "--latency-msec=10", f"--rate={RATE}",
            "--channels=1", "--format=s16le", "--file-format=wav", path], env=self.rig.base_env())
        return Recorder(process, path)
