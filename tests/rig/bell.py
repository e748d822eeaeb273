# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The bell as a panel or a tray icon draws it: its art's colours, and where it is on the screen,
how big, in which colours."""

YELLOW, OLIVE = "#FFFF00", "#808000"
RED, DARK_RED = "#FF0000", "#800000"
BLACK = "#000000"
# Every colour of the bells' pixel art.
ART_COLOURS = {BLACK, YELLOW, OLIVE, RED, DARK_RED}


def bell_colour(counts):
    """'yellow' or 'red' for the colour counts of a bell's picture, or a description of what it
    holds instead."""
    if counts.get(RED, 0) > 20 and counts.get(DARK_RED, 0) > 5 and not counts.get(YELLOW):
        return "red"
    if counts.get(YELLOW, 0) > 20 and counts.get(OLIVE, 0) > 5 and not counts.get(RED):
        return "yellow"
    return repr(counts)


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
