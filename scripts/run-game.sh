#!/usr/bin/env bash
# Builds the game and runs it on the project's sample data. The options go to
# the game host; with none it starts as the game does (the intro, then the
# main menu) and runs until its window is closed or the menu's Quit is
# chosen. The sample's main road plays with
#   bash scripts/run-game.sh --new-game SampleScenario \
#       --play build/release/SampleData/play/MainRoad.play --headless
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENIL_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
if [ ! -x build/release/Ostrak ]; then
  echo "The game is not yet runnable: the engine start-up has not been built."
  exit 0
fi
# Without a sound card OpenAL Soft mixes into its silent output, so that the
# sound thread still opens a real device.
if [ ! -e /dev/snd ] && [ -z "${ALSOFT_DRIVERS:-}" ]; then
  export ALSOFT_DRIVERS=null
fi
exec build/release/Ostrak "$@"
