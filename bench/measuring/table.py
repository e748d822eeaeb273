# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The benchmark's table layout, shared by every script in bench/: rows of (figure, ours,
baseline, ratio or goal, result) under one header. Needs nothing but the standard library, so
that the memory scripts run without the end-to-end rig on the path."""

import re
import textwrap

HEADER = ("Figure", "Ours", "Baseline", "Ratio / goal", "Result")


def _cells(row, widths):
    return [row[0].ljust(widths[0])] + [row[i].rjust(widths[i]) for i in (1, 2)] + \
           [row[3].ljust(widths[3]), row[4]]


def lines(rows):
    """The header and the rows, each column as wide as its widest cell."""
    table = [HEADER] + list(rows)
    widths = [max(len(row[i]) for row in table) for i in range(5)]
    out = []
    for n, row in enumerate(table):
        out.append("  ".join(_cells(row, widths)).rstrip())
        if n == 0:
            out.append("  ".join("-" * w for w in widths))
    return out


def print_table(rows):
    for line in lines(rows):
        print(line)


def _wrap(text, width, indent=""):
    # A short group in brackets, such as "(60 s)" or "(ns CPU)", stays on one line.
    kept = re.sub(r"\([^()]{1,14}\)", lambda m: m.group(0).replace(" ", "\xa0"), text)
    return [line.replace("\xa0", " ")
            for line in textwrap.wrap(kept, width, subsequent_indent=indent)] or [""]


def _wrapped_row(row, widths):
    figure = _wrap(row[0], widths[0], "  ")
    goal = _wrap(row[3], widths[3])
    out = []
    for k in range(max(len(figure), len(goal))):
        first = (row[1], row[2], row[4]) if k == 0 else ("", "", "")
        part = (figure[k] if k < len(figure) else "", first[0], first[1],
                goal[k] if k < len(goal) else "", first[2])
        out.append("  ".join(_cells(part, widths)).rstrip())
    return out


def wrapped_lines(rows, width):
    """lines() in at most width columns: the figure and the goal wrap onto further lines (the
    figure's indented), the numbers and the result stay on the row's first line. Of the ways to
    share the room between the two, the one with the fewest lines."""
    table = [HEADER] + list(rows)
    widths = [max(len(row[i]) for row in table) for i in range(5)]
    room = width - widths[1] - widths[2] - widths[4] - 4 * 2
    best = None
    if widths[0] + widths[3] > room:
        for goal in range(len(HEADER[3]), min(widths[3], room // 2) + 1):
            tried = [room - goal, widths[1], widths[2], goal, widths[4]]
            count = sum(len(_wrapped_row(row, tried)) for row in table)
            if best is None or count < best[0]:
                best = (count, tried)
        widths = best[1]
    out = []
    for n, row in enumerate(table):
        out += _wrapped_row(row, widths)
        if n == 0:
            out.append("  ".join("-" * w for w in widths))
    return out
