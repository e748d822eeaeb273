# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Sound as the tests hear it: WAV files of the null sink's monitor, read into samples, and what
can be measured in them (onsets, gaps, steps, the pitch)."""

import array
import subprocess
import sys

# The rate of every recording and of the program's tone.
RATE = 48000


def rough_frequency(path, start, duration):
    """sox's estimate of the pitch over a stretch of a recording, in Hz."""
    result = subprocess.run(
        ["sox", path, "-n", "trim", f"{start:.4f}", f"{duration:.4f}", "stat"],
        capture_output=True, text=True, timeout=60)
    for line in result.stderr.splitlines():
        if line.startswith("Rough   frequency:"):
            return float(line.split(":")[1])
    raise AssertionError(f"sox gave no frequency:\n{result.stderr}")


def read_wav(path):
    """The 16-bit samples of a WAV file and the offset of its first sample in the file. The
    chunk sizes in the header are not trusted, since a recorder that is stopped may leave them
    unset."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise AssertionError(f"{path} is no WAV file")
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if chunk == b"fmt ":
            channels = int.from_bytes(data[pos + 10:pos + 12], "little")
            rate = int.from_bytes(data[pos + 12:pos + 16], "little")
            bits = int.from_bytes(data[pos + 22:pos + 24], "little")
            if (channels, rate, bits) != (1, RATE, 16):
                raise AssertionError(f"unexpected WAV format {channels} ch {rate} Hz {bits} bit")
        if chunk == b"data":
            body = data[pos + 8:]
            body = body[:len(body) // 2 * 2]
            samples = array.array("h")
            samples.frombytes(body)
            if sys.byteorder != "little":
                samples.byteswap()
            return samples, pos + 8
        pos += 8 + size + (size & 1)
    raise AssertionError(f"{path} has no data chunk")



class Recording:
    """A mono 16-bit recording of the null sink and the wall-clock time of its first sample.

    parec's first samples do not come when it starts: an idle null sink hands out nothing for up
    to 2 s. So the time of the first sample is worked out afterwards, twice: from the moment the
    recorder was stopped less the file's length, and from the file's growth watched while it
    recorded (each probe: time of the probe less the length written by then). Data reaches the
    file after it was captured, so both figures are upper bounds of the true time, and times of
    sounds computed from them are late if anything (by at most the sink's 10 ms blocks the other
    way). Their difference shows how far the mapping can be trusted."""

    def __init__(self, path, samples, from_stop, from_probes):
        self.path = path
        self.samples = samples
        self.from_stop = from_stop
        self.from_probes = from_probes
        known = [t for t in (from_stop, from_probes) if t is not None]
        self.first_sample_time = min(known)
        self.disagreement = max(known) - min(known)

    def _rms(self, start, size):
        total = 0
        for value in self.samples[start:start + size]:
            total += value * value
        return (total / size) ** 0.5

    def onset(self, threshold=1000.0, after=0.0):
        """Seconds into the file of the first 1 ms block louder than threshold (RMS), at or
        after the offset `after`; None when there is none."""
        size = RATE // 1000
        first = max(0, int(after * RATE)) // size * size
        for start in range(first, len(self.samples) - size + 1, size):
            if self._rms(start, size) > threshold:
                return start / RATE
        return None

    def quiet_blocks(self, start, end, threshold=1000.0):
        """How many of the 1 ms blocks between two offsets are quieter than threshold, and how
        many blocks there are."""
        size = RATE // 1000
        first, last = int(start * RATE), min(int(end * RATE), len(self.samples))
        quiet = total = 0
        for block in range(first, last - size + 1, size):
            total += 1
            quiet += self._rms(block, size) <= threshold
        return quiet, total

    def last_sound(self, threshold=200, after=0.0):
        """Seconds into the file just past the last sample louder than threshold, at or after
        the offset `after`; None when all is quiet there."""
        first = max(0, int(after * RATE))
        for index in range(len(self.samples) - 1, first - 1, -1):
            if abs(self.samples[index]) > threshold:
                return (index + 1) / RATE
        return None

    def first_sound(self, threshold=200, after=0.0):
        """Seconds into the file of the first sample louder than threshold, at or after the
        offset `after`; None when all is quiet there."""
        for index in range(max(0, int(after * RATE)), len(self.samples)):
            if abs(self.samples[index]) > threshold:
                return index / RATE
        return None

    def largest_step(self, start, end):
        """The largest change between two neighbouring samples from one offset to another: a
        wave cut short, or joined out of phase, jumps far more than a whole one moves."""
        first, last = max(1, int(start * RATE)), min(int(end * RATE), len(self.samples))
        return max((abs(self.samples[i] - self.samples[i - 1]) for i in range(first, last)),
                   default=0)

    def peak(self, start, end):
        first, last = max(0, int(start * RATE)), min(int(end * RATE), len(self.samples))
        return max((abs(v) for v in self.samples[first:last]), default=0)

    def has_gap(self, start, end, length=0.003, threshold=200):
        """Whether a stretch of at least length seconds of near silence lies between two
        offsets."""
        first, last = max(0, int(start * RATE)), min(int(end * RATE), len(self.samples))
        run = 0
        for value in self.samples[first:last]:
            run = run + 1 if abs(value) <= threshold else 0
            if run >= length * RATE:
                return True
        return False

    def duration(self):
        return len(self.samples) / RATE

    def wall(self, offset):
        return self.first_sample_time + offset

    def offset(self, wall_time):
        return wall_time - self.first_sample_time

    def rough_frequency(self, start, duration):
        """sox's estimate of the pitch over a stretch of the recording."""
        return rough_frequency(self.path, start, duration)
