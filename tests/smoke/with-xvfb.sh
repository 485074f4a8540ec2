#!/bin/sh
# Runs a command with DISPLAY set to a virtual X server of its own, started here and stopped
# afterwards. Exits with 77 (ctest's "skipped") only where no such server can be started.
set -u

skip()
{
    echo "SKIPPED: $1" >&2
    exit 77
}

command -v Xvfb > /dev/null 2>&1 || skip "Xvfb is not installed (Debian package xvfb)"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Xvfb picks a free display itself and writes its number to fd 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
xvfb=$!

waited=0
until [ -s "$dir/display" ]; do
    if ! kill -0 "$xvfb" 2> /dev/null || [ "$waited" -ge 200 ]; then
        kill "$xvfb" 2> /dev/null
        cat "$dir/xvfb.log" >&2
        skip "Xvfb could not start"
    fi
    sleep 0.05
    waited=$((waited + 1))
done

DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY

"$@"
status=$?

kill "$xvfb" 2> /dev/null
wait "$xvfb" 2> /dev/null
exit "$status"
