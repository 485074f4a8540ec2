#!/bin/sh
# Smoke test of the Standalone app in a real X session (run it through with-xvfb.sh):
# open the window, click KEYBOARD and see the window grow to the keyboard strip, play the
# computer key "a" and see the key of note 36 drawn pressed, change page and play it again,
# then close the window. The app must not crash nor write anything to its error output.
#
#   standalone-smoke.sh <Standalone binary> <zumbelo-xprobe binary>
set -u

app=$1
probe=$2

pid=""
fail()
{
    echo "FAILED: $1" >&2
    [ -s "$work/stderr" ] && { echo "--- the app's error output:" >&2; cat "$work/stderr" >&2; }
    [ -n "$pid" ] && kill "$pid" 2> /dev/null
    exit 1
}

# Polls a shell condition for up to ten seconds, or as many as given.
waitFor()
{
    tries=0
    until eval "$1"; do
        tries=$((tries + 1))
        [ "$tries" -ge $(( ${2:-10} * 20 )) ] && return 1
        sleep 0.05
    done
}

[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no X display" >&2; exit 77; }
command -v xdotool > /dev/null || { echo "SKIPPED: xdotool is not installed" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Without a window manager the close request needs atoms that the app only looks up.
"$probe" atoms || fail "cannot reach the X server"

# A home of its own: the app keeps its settings (window position, audio device, window scale) there.
HOME=$work XDG_CONFIG_HOME=$work/.config "$app" > "$work/stdout" 2> "$work/stderr" &
pid=$!

window=""
findWindow() { window=$(xdotool search --onlyvisible --name '^Zumbelo$' 2> /dev/null | head -n 1); [ -n "$window" ]; }
waitFor findWindow || fail "no window named Zumbelo appeared"

height() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p'; }
waitFor '[ "$(height)" -ge 159 ]' || fail "the window never reached the editor's height"

# The editor fills the bottom of the window; above it is the app's own title strip.
top=$(( $(height) - 159 ))

click()   # editor x, y
{
    xdotool mousemove --window "$window" "$1" $(( top + $2 )) click 1
}

# The key of note 36, on the keyboard strip at (220, 159): its white key's lower half.
keyPixel() { "$probe" pixel "$window" 340 $(( top + 219 )); }

playA()   # checks that holding "a" draws the key of note 36 pressed, and releasing it undraws it
{
    waitFor 'xdotool windowfocus --sync "$window" 2> /dev/null' || fail "the window cannot take the focus"
    released=$(keyPixel)
    xdotool keydown a
    waitFor '[ "$(keyPixel)" != "$released" ]' || { xdotool keyup a; fail "$1: the key a did not press note 36"; }
    xdotool keyup a
    waitFor '[ "$(keyPixel)" = "$released" ]' || fail "$1: releasing a did not release note 36"
}

click $((763 + 20)) $((23 + 11))                              # KEYBOARD
waitFor '[ "$(height)" -eq $((top + 230)) ]' || fail "KEYBOARD did not make the editor 230 pixels high"

playA "after KEYBOARD"

click $((240 + 20)) $((131 + 11))                             # the PITCH page key
playA "after a page change"

# Closing: first with the close button of the app's own title bar, at its right end, as a user
# without a window manager does; then, should that be missed, as a window manager would ask.
running() { [ -e "/proc/$pid" ] && ! grep -q ') Z' "/proc/$pid/stat" 2> /dev/null; }
width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
xdotool mousemove --window "$window" $(( width - top / 2 - 4 )) $(( top / 2 )) click 1
waitFor '! running' 3 || true
requests=0
while running && [ "$requests" -lt 5 ]; do
    "$probe" close "$window" 2> /dev/null
    requests=$((requests + 1))
    waitFor '! running' 1 || true
done
echo "close requests sent: $requests"
running && kill "$pid"
wait "$pid"
status=$?
pid=""

[ "$status" -lt 128 ] || fail "the app did not quit when its window was closed (status $status)"

[ "$status" -eq 0 ] || fail "the app ended with status $status"
[ -s "$work/stderr" ] && fail "the app wrote to its error output"

echo "Standalone smoke test passed"
