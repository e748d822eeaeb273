#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The alarm list as the screen shows it, measured from a screenshot of the real program on Xvfb:
a 2-px sunken border around it, the title row and every row 18 px high with a 1-px grid line
below (19 px apart), the key column 66 px and the message column 121 px, each with its 1-px line,
so the two fill the 189-px client width; seven entries fit under the title row, and the eighth
brings the vertical scroll bar, which the message column gives its width to.

Run: test_grid_pixels.py --binary <vexo-alarm> --xclose <xclose>
"""

import unittest

import rig
from rig import Rig, wait_until

# The list's place in the window's client area.
LIST_LEFT, LIST_TOP, LIST_WIDTH, LIST_HEIGHT = 0, 16, 193, 187


class GridPixels(unittest.TestCase):
    def shoot(self, entries):
        """Colour of every pixel of the list, by (x, y) inside the list."""
        with Rig(f"grid-pixels-{entries}") as r:
            r.desktop.start()
            r.write_alarms(b"".join(b"%d:00:00=alarm %d\r\n" % (7 + i, i)
                                    for i in range(entries)))
            r.write_ini(b"[Settings]\r\nFormTop=40\r\nFormLeft=40\r\n")
            r.start_app()
            main = wait_until(r.screen.main_window, 30, "the main window")
            wait_until(lambda: len(r.screen.pixels(main)) >= 8, 30, "the window painted")
            shot = r.run(["import", "-window", "root", "-crop",
                          f"{LIST_WIDTH}x{LIST_HEIGHT}+{main.x + LIST_LEFT}+{main.y + LIST_TOP}",
                          "-depth", "8", "txt:-"])
            self.assertEqual(shot.returncode, 0, shot.stderr)
            r.screen.close_main_window()
            r.assert_exit_ok()
        pixels = {}
        for line in shot.stdout.splitlines()[1:]:
            fields = line.split()
            x, y = fields[0].rstrip(":").split(",")
            pixels[int(x), int(y)] = fields[2][:7].upper()
        return pixels

    def lines(self, pixels, points, grid):
        """Where along points the grid line colour is."""
        return [i for i, point in enumerate(points) if pixels[point] == grid]

    def test_seven_entries_fit_and_the_eighth_brings_the_scroll_bar(self):
        for entries, bar in ((7, False), (8, True)):
            with self.subTest(entries=entries):
                pixels = self.shoot(entries)
                # The sunken border: two dark lines at the top and left, two light ones at the
                # bottom and right, and none of them the list's own white.
                for outer, inner in (((0, 100), (1, 100)), ((100, 0), (100, 1))):
                    self.assertNotEqual(pixels[outer], pixels[inner])
                    self.assertLess(int(pixels[inner][1:3], 16), 0xA0, "no dark inner edge")
                for edge in ((LIST_WIDTH - 1, 100), (LIST_WIDTH - 2, 100),
                             (100, LIST_HEIGHT - 1), (100, LIST_HEIGHT - 2)):
                    self.assertGreater(int(pixels[edge][1:3], 16), 0xA0, f"dark at {edge}")
                # The grid line below the title row, in the key column.
                grid = pixels[10, 2 + 18]
                column = [(10, y) for y in range(2, LIST_HEIGHT - 2)]
                rows = self.lines(pixels, column, grid)
                # Below the title row, one line each 19 px for each entry shown whole.
                self.assertEqual(rows[:min(entries, 7) + 1],
                                 [18 + 19 * i for i in range(min(entries, 7) + 1)])
                # The key column's line after 66 px, the message column's after 121 px less
                # the vertical scroll bar's width when one shows.
                # Along the last pixel row of the first entry's cells, below their text.
                row = [(x, 2 + 19 + 17) for x in range(2, LIST_WIDTH - 2)]
                columns = self.lines(pixels, row, grid)
                self.assertEqual(columns[0], 66)
                if bar:
                    self.assertLess(columns[1], 66 + 1 + 121)
                    # Past the message column's line, the scroll bar, to the border.
                    self.assertNotEqual(pixels[LIST_WIDTH - 4, 100], "#FFFFFF")
                else:
                    self.assertEqual(columns[1], 66 + 1 + 121)


if __name__ == "__main__":
    rig.main()
