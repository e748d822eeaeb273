#!/bin/sh
# Runs a test in a mount namespace of its own in which the machine-wide autostart folder is an
# empty folder of the test's: the copies of the program that a test starts, as root, would
# otherwise read the machine's own entry at start and write it when its check box is ticked.
# The mounts end with the test, whatever happens to it.
# Usage: private_autostart.sh COMMAND [ARGUMENT...]
set -eu
folder=/etc/xdg/autostart
if [ "$(id -u)" -ne 0 ]; then
    # Only root can make the mounts; anyone else cannot write the machine's folder either.
    exec "$@"
fi
if [ ! -d "$folder" ]; then
    echo "private_autostart.sh: $folder is missing (at-spi2-core ships it)" >&2
    exit 1
fi
exec unshare --mount --propagation private sh -c '
    mount -t tmpfs -o mode=0755 vexo-autostart "$0" && exec "$@"' "$folder" "$@"
