#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test apart from the rest of the machine, in namespaces of its own that end with it:
# - the machine-wide autostart folder is an empty folder of the test's: the copies of the
#   program that a test starts as root would otherwise read the machine's own entry at start,
#   and write it when their check box is ticked;
# - X servers' sockets, named by display number, lie in a folder of the test's, and abstract
#   sockets in a network of its own (loopback only), so that a display that a compositor picks
#   for itself (XWayland's first free number) never meets another session's. So every test's
#   first server is display 0, and the keymap that an X server compiles into a file named after
#   its display number goes to a folder of the test's too: two servers writing one file at once
#   leave a keymap that neither they nor their clients can read, and keys that do nothing.
# Usage: isolated.sh COMMAND [ARGUMENT...]
set -eu
autostart=/etc/xdg/autostart
if [ "$(id -u)" -ne 0 ]; then
    # Only root can make the namespaces; anyone else cannot write the machine's folder either.
    exec "$@"
fi
if [ ! -d "$autostart" ]; then
    echo "isolated.sh: $autostart is missing (at-spi2-core ships it)" >&2
    exit 1
fi
# Every X server makes this folder when it is missing; here it must be there to mount on.
mkdir -p /tmp/.X11-unix
chmod 1777 /tmp/.X11-unix
# Where X servers run by root put their compiled keymaps (xserver-common makes it); without it
# they put them in /tmp, which the test shares with the machine.
keymaps=/var/lib/xkb
if [ ! -d "$keymaps" ]; then
    echo "isolated.sh: $keymaps is missing (xserver-common ships it)" >&2
    exit 1
fi
exec unshare --mount --net --propagation private sh -c '
    set -e
    mount -t tmpfs -o mode=0755 vexo-autostart "$0"
    mount -t tmpfs -o mode=1777 vexo-x11 /tmp/.X11-unix
    mount -t tmpfs -o mode=0755 vexo-xkb "$1"
    shift
    ip link set lo up
    exec "$@"' "$autostart" "$keymaps" "$@"
