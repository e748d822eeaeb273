# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A screenshot of KWin's screen on Wayland through its ScreenShot2 interface, as a PPM file.
Run with Debian's Python (python3-gi). Usage: kwin_shot.py OUTPUT.ppm"""
import os
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
read_end, write_end = os.pipe()
fds = Gio.UnixFDList.new()
fds.append(write_end)
os.close(write_end)
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureScreen",
    GLib.Variant("(sa{sv}h)", ("Virtual-0", {"native-resolution": GLib.Variant("b", True)}, 0)),
    GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 30000, fds, None)
info = reply.unpack()[0]
# The list keeps a copy of the write end open: read the image's size, not up to the end.
del fds
width, height, stride = info["width"], info["height"], info["stride"]
data = b""
while len(data) < stride * height:
    chunk = os.read(read_end, stride * height - len(data))
    if not chunk:
        break
    data += chunk
# QImage::Format_ARGB32_Premultiplied or RGB32: B, G, R, A bytes in memory on little-endian.
out = bytearray()
for y in range(height):
    row = data[y * stride:y * stride + width * 4]
    for x in range(0, width * 4, 4):
        out += bytes((row[x + 2], row[x + 1], row[x]))
with open(sys.argv[1], "wb") as file:
    file.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(out))
print(info)
