#!/usr/bin/env bash
# Runs a program on a virtual display (Xvfb) with a notification area (trayer), saves a screenshot
# a few seconds after start and prints its path; Ctrl+C closes the program the way its close
# button does, so it saves its files, and then stops the display.
set -uo pipefail
program="$1"

display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number" >&2; exit 1; }

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT

setsid Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
setsid trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    --transparent false >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

# No session bus: Qt would otherwise start a D-Bus daemon that outlives it.
DBUS_SESSION_BUS_ADDRESS=disabled: setsid "$program" &
app=$!
trap 'kill -INT "$app" 2>/dev/null' INT TERM

sleep 2
# On a first start the program says that it found no alarms file: answer that box as a user would,
# so that the screenshot shows the window.
for id in $(xdotool search --onlyvisible --name '^Vexo alarm$' 2>/dev/null); do
    height=$(xwininfo -id "$id" 2>/dev/null | awk '/Height:/ { print $2 }')
    if [ -n "$height" ] && [ "$height" -lt 150 ]; then
        xdotool key --window "$id" Return 2>/dev/null
    fi
done
sleep 2
shot="$(mktemp --tmpdir vexo-alarm-XXXXXX.png)"
if import -window root "$shot" 2>/dev/null; then
    echo "Screenshot: $shot"
else
    echo "Screenshot failed" >&2
fi
echo "Vexo alarm is running on the virtual display $display; press Ctrl+C to close it."
status=0
while kill -0 "$app" 2>/dev/null; do
    wait "$app"
    status=$?
done
trap - INT TERM
exit "$status"
