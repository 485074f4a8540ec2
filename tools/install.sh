#!/bin/sh
# Installs what is missing, builds the plug-in in every format and installs it for the current user.
set -eu
cd "$(dirname "$0")/.."

tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target Zumbelo_All
cmake --install build --component plugins

echo "Installed:"
echo "  VST3        $HOME/.vst3/Zumbelo.vst3"
echo "  LV2         $HOME/.lv2/Zumbelo.lv2"
echo "  Standalone  $HOME/.local/bin/Zumbelo"
