#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Check the hand-drawn bell icons: geometry, symmetry and palette.

The XPMs are edited by hand, so a stray character or a shifted row is easy to
miss in review; this script pins down the shape the pictures must keep.
Run: python3 app/icons/check_icons.py   (prints "icons ok" or fails an assert)
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

NONE = "none"
BLACK = "#000000"
YELLOW, OLIVE = "#ffff00", "#808000"
RED, DARK_RED = "#ff0000", "#800000"


def load_xpm(name):
    """Parse an XPM3 C array into (width, height, rows of colour values)."""
    path = os.path.join(HERE, name)
    with open(path, encoding="ascii") as f:
        text = f.read()
    assert text.startswith("/* XPM */"), f"{name}: missing XPM header comment"
    stem = name[:-4]
    assert re.search(r"static const char\s*\*\s*const %s_xpm\[\]\s*=\s*\{" % stem, text), \
        f"{name}: array must be named {stem}_xpm"
    # Comments may contain quotes in principle; drop them before collecting strings.
    body = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    strings = re.findall(r'"([^"\\]*)"', body)
    w, h, ncolors, cpp = (int(x) for x in strings[0].split()[:4])
    assert cpp == 1, f"{name}: one character per pixel expected"
    colors = {}
    for line in strings[1:1 + ncolors]:
        key, rest = line[0], line[1:].split()
        assert rest[0] == "c" and len(rest) == 2, f"{name}: bad colour line {line!r}"
        assert key not in colors, f"{name}: colour key {key!r} defined twice"
        colors[key] = rest[1].lower()
    rows = strings[1 + ncolors:]
    assert len(rows) == h, f"{name}: {len(rows)} rows, header says {h}"
    grid = []
    for y, row in enumerate(rows):
        assert len(row) == w, f"{name}: row {y} is {len(row)} wide, not {w}"
        assert set(row) <= colors.keys(), f"{name}: row {y} uses undefined keys"
        grid.append([colors[ch] for ch in row])
    return w, h, grid


def span(row):
    """(first, last) column that is not transparent, or None for an empty row."""
    cols = [x for x, c in enumerate(row) if c != NONE]
    if not cols:
        return None
    first, last = cols[0], cols[-1]
    assert cols == list(range(first, last + 1)), f"hole in row: {cols}"
    return first, last


def check_body_row(name, y, row, fill, shade, shade_widths):
    """Black edge pixels, then fill, then a shading band against the right edge."""
    first, last = span(row)
    assert row[first] == BLACK and row[last] == BLACK, f"{name} row {y}: edges not black"
    inner = row[first + 1:last]
    n_shade = sum(1 for c in inner if c == shade)
    assert n_shade in shade_widths, f"{name} row {y}: shading {n_shade} px"
    expected = [fill] * (len(inner) - n_shade) + [shade] * n_shade
    assert inner == expected, f"{name} row {y}: fill/shading out of order"
    return first, last


def check_big():
    name = "bell32.xpm"
    w, h, g = load_xpm(name)
    assert (w, h) == (32, 32), f"{name}: size {w}x{h}"
    used = {c for row in g for c in row}
    assert used == {NONE, BLACK, YELLOW, OLIVE}, f"{name}: palette {used}"

    # Ball: black cap rows 0 and 3, rows 1-2 are black + 3 yellow + black.
    assert span(g[0]) == (14, 16) and span(g[3]) == (14, 16)
    assert all(c == BLACK for c in g[0][14:17] + g[3][14:17])
    for y in (1, 2):
        assert span(g[y]) == (13, 17), f"{name}: ball row {y} not 5 px"
        assert g[y][13:18] == [BLACK, YELLOW, YELLOW, YELLOW, BLACK]

    assert span(g[4]) == (12, 19) and set(g[4][12:20]) == {BLACK}, "top edge"

    # Body widths: steps of 2 from 10 to 18 with longer runs at the top, so
    # the flank curves outward, then a flare of 2 px a row into the mouth.
    widths = [10] * 5 + [12] * 5 + [14] * 4 + [16] * 4 + [18] * 2 + [20, 22, 24, 26]
    for y, want in zip(range(5, 29), widths):
        first, last = check_body_row(
            name, y, g[y], YELLOW, OLIVE,
            {2} if y < 10 else {6} if y == 28 else {3, 4} if y < 25 else {4, 5, 6})
        assert last - first + 1 == want, f"{name} row {y}: width {last - first + 1} != {want}"
        # Even widths centre between columns 15 and 16.
        assert first + last == 31, f"{name} row {y}: not centred"

    # The shading band must never step back towards the middle going down.
    band_edges = [g[y].index(OLIVE) for y in range(5, 29)]
    assert band_edges == sorted(band_edges), f"{name}: shading band zigzags"

    assert span(g[29]) == (2, 29) and set(g[29][2:30]) == {BLACK}, "rim row 29"
    assert span(g[30]) is None and span(g[31]) is None, "rows 30-31 not empty"


SMALL_SPANS = {2: (5, 9), 3: (5, 9), 4: (5, 9), 5: (5, 10), 6: (5, 10), 7: (4, 10),
               8: (4, 10), 9: (4, 11), 10: (4, 11), 11: (3, 11), 12: (3, 12), 13: (2, 13)}


def check_small(name, fill, shade, row15):
    w, h, g = load_xpm(name)
    assert (w, h) == (16, 16), f"{name}: size {w}x{h}"
    used = {c for row in g for c in row}
    assert used == {NONE, BLACK, fill, shade}, f"{name}: palette {used}"

    assert g[0][7:9] == [fill, shade] and span(g[0]) == (7, 8), f"{name}: ball"
    assert span(g[1]) == (7, 7) and g[1][7] == BLACK, f"{name}: neck"
    assert set(g[2][5:10]) == {BLACK}, f"{name}: top edge"

    prev_width = 0
    for y in range(2, 14):
        first, last = span(g[y])
        assert (first, last) == SMALL_SPANS[y], f"{name} row {y}: span {(first, last)}"
        width = last - first + 1
        assert width >= prev_width, f"{name} row {y}: body narrows"
        prev_width = width
        if y > 2:
            check_body_row(name, y, g[y], fill, shade, {3} if y == 13 else {1, 2})
    assert span(g[2])[1] - span(g[2])[0] + 1 == 5 and prev_width == 12

    assert span(g[14]) == (1, 14) and set(g[14][1:15]) == {BLACK}, f"{name}: rim"
    marks = [x for x, c in enumerate(g[15]) if c != NONE]
    assert marks == row15, f"{name}: row 15 has {marks}"
    assert all(g[15][x] == fill for x in marks), f"{name}: row 15 colour"
    return g


def main():
    check_big()
    quiet = check_small("bell16_quiet.xpm", YELLOW, OLIVE, [])
    ringing = check_small("bell16_ringing.xpm", RED, DARK_RED,
                          [0, 1, 2, 7, 8, 12, 13, 14, 15])
    # The ringing bell is the quiet one recoloured, pixel for pixel.
    recolour = {NONE: NONE, BLACK: BLACK, YELLOW: RED, OLIVE: DARK_RED}
    for y in range(15):
        assert [recolour[c] for c in quiet[y]] == ringing[y], f"bells differ on row {y}"
    print("icons ok")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        sys.exit(f"icon check failed: {e}")
