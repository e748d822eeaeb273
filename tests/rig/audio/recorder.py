# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""parec on the null sink's monitor, and when its samples were taken."""

import os
import signal
import time

from ..waits import wait_until
from .wav import RATE, Recording, read_wav


class Recorder:
    """parec on the null sink's monitor, writing a WAV file."""

    def __init__(self, process, path):
        self.process = process
        self.path = path
        self._probes = []  # (wall time, file size)

    def _size(self):
        try:
            return os.path.getsize(self.path)
        except OSError:
            return 0

    def probe(self):
        """Notes how far the file has grown by now; call it often while waiting."""
        self._probes.append((time.time(), self._size()))

    def wait_flowing(self, timeout=20.0):
        """Waits until samples arrive in real time (the idle sink's stall is over)."""
        def flowing():
            self.probe()
            return self._size() > 16384
        wait_until(flowing, timeout, "the recorder to receive samples", interval=0.02)

    def sleep_until(self, wall_time):
        """Sleeps until wall_time, probing the file meanwhile."""
        while time.time() < wall_time:
            self.probe()
            time.sleep(min(0.02, max(0.0, wall_time - time.time())))

    def stop(self):
        stopped = time.time()
        self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=30)
        samples, data_offset = read_wav(self.path)
        from_stop = stopped - len(samples) / RATE
        # Probes taken before the first sample arrived say nothing.
        flowing = [(t, size) for t, size in self._probes if size > data_offset + 4096]
        from_probes = (min(t - (size - data_offset) / 2 / RATE for t, size in flowing)
                       if flowing else None)
        return Recording(self.path, samples, from_stop, from_probes)

