# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The audio servers a test starts, each with a null sink whose monitor the recorder hears."""

import os

from ..waits import wait_until
from .recorder import Recorder
from .wav import RATE


class AudioServers:
    """The rig that mixes this in gives `runtime`, `pulse_socket`, `run()`, `spawn()` and
    `base_env()`; programs started after a server reach it through PULSE_SERVER."""

    def start_audio(self):
        """A PulseAudio server of our own with a null sink whose monitor the tests record."""
        env = self.base_env()
        self.spawn("pulseaudio", [
            "pulseaudio", "-n", "--daemonize=no", "--system=no", "--use-pid-file=no",
            "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr",
            "--load=module-null-sink sink_name=null",
            "--load=module-native-protocol-unix auth-anonymous=1",
        ], env=env)
        socket_path = os.path.join(self.runtime, "pulse", "native")
        self.pulse_socket = socket_path
        self._wait_pulse_answers("the audio server to answer")

    def start_pipewire(self):
        """PipeWire with its session manager and its PulseAudio server, with a null sink made
        the default sink (PipeWire's own default is a dummy one that no recorder can hear).
        WirePlumber needs a session bus: one is started unless the test has one."""
        if not self.bus_address:
            self.start_session_bus()
        env = self.base_env()
        for name in ("pipewire", "wireplumber", "pipewire-pulse"):
            self.spawn(name, [name], env=env)
            if name == "pipewire":
                wait_until(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")), 45,
                           "PipeWire to serve")
        self.pulse_socket = os.path.join(self.runtime, "pulse", "native")
        self._wait_pulse_answers("pipewire-pulse to answer")
        result = self.run(["pactl", "load-module", "module-null-sink", "sink_name=null"])
        if result.returncode != 0:
            raise AssertionError(f"pactl load-module module-null-sink: {result.stderr}")
        # PipeWire makes the sink a moment after the module is loaded, and refuses it as the
        # default until then ("Not supported").
        wait_until(lambda: self.run(["pactl", "set-default-sink", "null"]).returncode == 0
                   and "Default Sink: null" in self.run(["pactl", "info"]).stdout, 30,
                   "the null sink to be the default sink")

    def _wait_pulse_answers(self, what):
        wait_until(lambda: os.path.exists(self.pulse_socket)
                   and self.run(["pactl", "info"]).returncode == 0, 45, what)

    def start_recorder(self, path):
        """Starts parec on the null sink's monitor; see Recording for what its times mean."""
        process = self.spawn("parec", [
            "parec", "-d", "null.monitor", "--latency-msec=10", f"--rate={RATE}",
            "--channels=1", "--format=s16le", "--file-format=wav", path], env=self.base_env())
        return Recorder(process, path)
