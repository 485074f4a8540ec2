#!/bin/sh
# Installs what is missing, builds the plug-in in every format and installs it for the current user.
set -eu
cd "$(dirname "$0")/.."

tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target Zumbelo_All ZumbeloMulti_All Zumbelo_CLAP ZumbeloMulti_CLAP
cmake --build build --parallel 2 --target zumbelo-render
cmake --install build --component plugins

# The demo groove, played through the VST3 bundle just built.
build/tools/zumbelo-render --plugin build/Zumbelo_artefacts/Release/VST3/Zumbelo.vst3 examples/groove.mid demo.wav
echo "Demo groove rendered to $PWD/demo.wav"

# A factory beat on a kit, from the sequencer alone, without a MIDI file.
build/tools/zumbelo-render --plugin build/Zumbelo_artefacts/Release/VST3/Zumbelo.vst3 \
    --beat "House/Main" --bars 4 --kit 18 beat.wav
echo "Factory beat rendered to $PWD/beat.wav"

# The kit tour: the same groove on one kit of each machine.
examples/kit-tour.sh build/tools/zumbelo-render build/Zumbelo_artefacts/Release/VST3/Zumbelo.vst3 kit-tour
echo "Kit tour rendered to $PWD/kit-tour/"

echo "Installed:"
echo "  VST3        $HOME/.vst3/Zumbelo.vst3"
echo "  LV2         $HOME/.lv2/Zumbelo.lv2"
echo "  CLAP        $HOME/.clap/Zumbelo.clap"
echo "  Standalone  $HOME/.local/bin/Zumbelo"
echo "  Zumbelo Multi (an output per pad):"
echo "  VST3        $HOME/.vst3/Zumbelo Multi.vst3"
echo "  LV2         $HOME/.lv2/Zumbelo Multi.lv2"
echo "  CLAP        $HOME/.clap/Zumbelo Multi.clap"
