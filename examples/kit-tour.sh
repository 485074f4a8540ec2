#!/bin/sh
# A kit tour: the demo groove played on one kit of each machine, a WAV file per kit.
#
#   examples/kit-tour.sh RENDER-TOOL PLUGIN-BUNDLE OUTPUT-FOLDER
#
# e.g. examples/kit-tour.sh build/tools/zumbelo-render ~/.vst3/Zumbelo.vst3 kit-tour
set -eu

if [ $# -ne 3 ]; then
    echo "usage: $0 RENDER-TOOL PLUGIN-BUNDLE OUTPUT-FOLDER" >&2
    exit 2
fi

render=$1
bundle=$2
out=$3
groove="$(dirname "$0")/groove.mid"
mkdir -p "$out"

# Kit number and file name: the first kit of each machine, then the effect kit. The master level
# sits below its default so that the driven machines' dense sounds do not clip where they add up.
for stop in "2 1-TR8-Kit1" "16 2-H16-Basic" "24 3-Drumbrute-Basic" "30 4-Nord-Kit1" "35 5-FX-Drums"; do
    kit=${stop%% *}
    name=${stop#* }
    "$render" --plugin "$bundle" --kit "$kit" --set level=0.55 "$groove" "$out/$name.wav"
done
