# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Audio: the servers the program plays into (PulseAudio, PipeWire with pipewire-pulse), a
recorder on the null sink's monitor, and the analysis of what it recorded."""
