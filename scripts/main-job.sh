#!/usr/bin/env bash
# The main job: set-up, build, then the console in gpsim booting the
# firmware image of the build (the menu as kernel) on the sample card, with
# the key tour of sample/tour.keys: intro, launcher grid, options screen, and
# the start of a GXE program through the GXE starter plug-in. Writes the
# image, the card as the run left it, screenshots, the sound and the trace to
# out/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${GP_SKIP_SETUP:-0}" != 1 ]; then bash scripts/setup-debian.sh; fi
# A configured build is not configured again: the build re-runs CMake by
# itself when a CMake file changed.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_BUILD_TESTS=ON
fi
cmake --build build -j "$(nproc)"
rm -rf out && mkdir -p out/shots

# The build assembled the image (build/sample/fw.bin, romforge's report in
# fw.txt) and the card (build/sample-card); the run works on copies, so the
# card's changes (the GXE starter's parameter file and .AXE copy) stay in out/.
cp build/sample/fw.bin out/fw.bin
cp -r build/sample-card out/card
{
  echo "== Firmware image (romforge)"
  cat build/sample/fw.txt
  echo "== Sample card"
  (cd out/card && find . -type f | sort | while read -r f; do printf '%8d  %s\n' "$(stat -c %s "$f")" "${f#./}"; done)
  echo "== Console (gpsim --trace)"
} > out/run.log
./build/bin/gpsim --flash out/fw.bin --card out/card --keys sample/tour.keys \
  --shots out/shots --e2prom out/e2prom.bin --wav out/sound.wav --trace | tee -a out/run.log
echo "main job done: see out/run.log and out/shots/"
