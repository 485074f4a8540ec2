#!/bin/sh
# The built LV2 bundle as Debian's lilv tools read it: listed under its URI, with its name,
# class, stereo outputs, MIDI input and default preset, loaded from this very bundle (not from a
# copy installed in ~/.lv2).
# usage: check-lv2-bundle.sh BUNDLE [URI NAME AUDIO-PORTS]   (Zumbelo's by default)
set -eu

bundle=$(cd "$1" && pwd)
uri=${2:-https://zumbelo.org/plugins/zumbelo}
name=${3:-Zumbelo}
ports=${4:-2}
bundleUri=$(printf '%s' "$bundle" | sed 's/ /%20/g')

# Only this bundle, plus the LV2 specifications that give the plug-in class its name.
LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
export LV2_PATH

fail() { echo "FAIL: $*" >&2; exit 1; }

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"

info=$(lv2info "$uri") || fail "lv2info cannot read $uri"
echo "$info"

expect() {
    printf '%s\n' "$info" | grep -Eq "$1" || fail "lv2info shows no line matching: $1"
}

expect "^[[:space:]]*Name:[[:space:]]+$name$"
expect "^[[:space:]]*Class:[[:space:]]+Instrument Plugin$"
expect "^[[:space:]]*Bundle:[[:space:]]+file://$bundleUri/$"
expect "^[[:space:]]*Default$"
expect "Symbol:[[:space:]]+audio_out_1$"
expect "Symbol:[[:space:]]+audio_out_2$"
expect "Designation:[[:space:]]+http://lv2plug.in/ns/ext/port-groups#left$"
expect "Designation:[[:space:]]+http://lv2plug.in/ns/ext/port-groups#right$"

audioOutputs=$(printf '%s\n' "$info" | grep -c "lv2core#AudioPort") || true
[ "$audioOutputs" -eq "$ports" ] || fail "expected $ports audio ports, found $audioOutputs"

# lv2info does not print what an atom port takes, so that is read from the description.
grep -q "atom:supports[[:space:]]*midi:MidiEvent\|midi:MidiEvent" "$bundle/dsp.ttl" \
    || fail "the control input does not take MIDI events"

echo "OK: $uri from $bundle"
