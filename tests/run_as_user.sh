#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program once more as an unprivileged user of its own (uid 61234: not nobody, whom
# the suites use as "another user"), from a private folder of its own (a copy of the program,
# TMPDIR and HOME there), so that what a normal user meets is tested where the suite runs as
# root: a file that the superuser could read anyway, say. The folder also holds a root-owned link
# to a folder of that user's (VEXO_ROOT_FOLDER_LINK), which a normal user's save must go through,
# and a folder of root's with an alarms file (VEXO_ROOT_FOLDER), which a normal user may start
# from. Exit 77 (skipped) when not run as root: the suite itself ran as a user then.
set -eu
program=$1
shift
if [ "$(id -u)" != 0 ]; then
    echo "not root: the suite itself runs as a normal user"
    exit 77
fi
dir=$(mktemp -d /tmp/vexo-as-user-XXXXXX)
trap 'rm -rf "$dir"' EXIT
chmod 0755 "$dir"
mkdir "$dir/tmp" "$dir/linked"
cp "$program" "$dir/"
ln -s "$dir/linked" "$dir/root-link"
mkdir "$dir/root-folder"
printf '6:30:00=from root\r\n' > "$dir/root-folder/Alarms.alm"
chmod 0644 "$dir/root-folder/Alarms.alm"
chown 61234:61234 "$dir/tmp" "$dir/linked"
chmod 0700 "$dir/tmp" "$dir/linked"
# In a folder of its own too: ctest's, in the build, may lie where only root can enter (a checkout
# in a private home), and a test that leaves the current folder comes back to it.
cd "$dir/tmp"
exec env -i PATH=/usr/bin:/bin LC_ALL=C TMPDIR="$dir/tmp" HOME="$dir/tmp" \
    VEXO_ROOT_FOLDER_LINK="$dir/root-link" VEXO_ROOT_FOLDER="$dir/root-folder" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    setpriv --reuid=61234 --regid=61234 --clear-groups -- "$dir/$(basename "$program")" "$@"
