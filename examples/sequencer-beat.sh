#!/bin/sh
# A beat from the sequencer alone, without a MIDI file: four bars at 96 BPM of a one-bar pattern
# with a seven-step tom row running against it, swung.
#
#   examples/sequencer-beat.sh RENDER-TOOL PLUGIN-BUNDLE OUTPUT.wav
#
# e.g. examples/sequencer-beat.sh build/tools/zumbelo-render ~/.vst3/Zumbelo.vst3 beat.wav
set -eu

if [ $# -ne 3 ]; then
    echo "usage: $0 RENDER-TOOL PLUGIN-BUNDLE OUTPUT.wav" >&2
    exit 2
fi

# The factory kit's pads: 1 kick, 2 snare, 4 low tom, 5 clap, 6 open hat, 7 closed hat. x plays
# at velocity 100, X is an accent at 127, . is off; a row is as long as its steps. The master
# level sits below its default so that the accents, where they add up, do not clip.
"$1" --plugin "$2" --bars 4 --bpm 96 --swing 58 --set level=0.6 \
    --pattern 1=X.....x...x..... \
    --pattern 2=....X.......X..x \
    --pattern 4=..x...x \
    --pattern 5=............X... \
    --pattern 6=..............x. \
    --pattern 7=x.xxx.xxx.xxx.x. \
    "$3"
