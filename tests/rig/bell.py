# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The bell as a panel draws it on the screen: where it is, how big, in which colours."""

import subprocess

from .x11 import BLACK, DARK_RED, OLIVE, RED, YELLOW, bell_colour

# Every colour of the bells' pixel art.
ART_COLOURS = {BLACK, YELLOW, OLIVE, RED, DARK_RED}


class Bell:
    """The bell found on the screen: its box (x, y, width, height) around its bright pixels,
    its colour ('yellow', 'red' or what it shows instead), and the colours in its box that are
    neither the art's nor the panel's around it (a scaled bell blends its pixels into new ones)."""

    def __init__(self, box, colour, foreign):
        self.box, self.colour, self.foreign = box, colour, foreign
        self.centre = (box[0] + box[2] // 2, box[1] + box[3] // 2)

    def __repr__(self):
        x, y, width, height = self.box
        return (f"<{self.colour} bell {width}x{height}+{x}+{y}, "
                f"{len(self.foreign)} colours not the art's>")


def parse_txt(text):
    """ImageMagick's txt: output as {(x, y): '#RRGGBB'}."""
    pixels = {}
    for line in text.splitlines()[1:]:
        head, _, rest = line.partition(":")
        fields = rest.split()
        if len(fields) > 1 and fields[1].startswith("#"):
            x, y = head.split(",")
            pixels[(int(x), int(y))] = fields[1][:7].upper()
    return pixels


def find_bell(pixels):
    """The bell among the pixels of an area ({(x, y): colour}), or None."""
    bright = [p for p, c in pixels.items() if c in (YELLOW, RED)]
    if len(bright) < 20:
        return None
    x0, x1 = min(p[0] for p in bright), max(p[0] for p in bright)
    y0, y1 = min(p[1] for p in bright), max(p[1] for p in bright)
    inside, frame = {}, set()
    for (x, y), colour in pixels.items():
        if x0 - 1 <= x <= x1 + 1 and y0 - 1 <= y <= y1 + 1:
            inside[colour] = inside.get(colour, 0) + 1
        elif x0 - 3 <= x <= x1 + 3 and y0 - 3 <= y <= y1 + 3:
            frame.add(colour)
    foreign = {c: n for c, n in inside.items() if c not in ART_COLOURS and c not in frame}
    return Bell((x0, y0, x1 - x0 + 1, y1 - y0 + 1), bell_colour(inside), foreign)


class BellOnScreen:
    """The rig that mixes this in gives `run()` and `base_env()`, and `kwin_screen()` on a KWin
    Wayland session (an X screenshot there shows XWayland's windows only)."""

    def screen_pixels(self, area):
        """The colours of an area (x, y, width, height) of the screen as it shows."""
        x, y, width, height = area
        crop = f"{width}x{height}+{x}+{y}"
        if getattr(self, "kwin_shot", None):
            argv = ["convert", self.kwin_screen(), "-crop", crop, "-depth", "8", "txt:-"]
        else:
            argv = ["import", "-window", "root", "-crop", crop, "-depth", "8", "txt:-"]
        result = subprocess.run(argv, env=self.base_env(), capture_output=True, text=True,
                                timeout=60)
        if result.returncode != 0:
            raise AssertionError(f"screenshot failed: {result.stderr}")
        # Both give the crop's own coordinates, from 0.
        return {(px + x, py + y): c for (px, py), c in parse_txt(result.stdout).items()}

    def bell_on_screen(self, area):
        """The bell in that area of the screen, or None."""
        return find_bell(self.screen_pixels(area))

    def save_zoomed(self, bell, path, factor=8, margin=6):
        """A zoomed picture of the bell and the panel around it, for a person to look at."""
        x, y, width, height = bell.box
        crop = f"{width + 2 * margin}x{height + 2 * margin}+{x - margin}+{y - margin}"
        screen = (self.kwin_screen() if getattr(self, "kwin_shot", None)
                  else self.screenshot("zoomed-source"))
        subprocess.run(["convert", screen, "-crop", crop, "+repage", "-scale",
                        f"{factor * 100}%", path], capture_output=True, timeout=60)
