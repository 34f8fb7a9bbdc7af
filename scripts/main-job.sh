#!/usr/bin/env bash
# The main job: set-up, build, then a run of the console in gpsim. Writes
# screenshots and what happened to out/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${GP_SKIP_SETUP:-0}" != 1 ]; then bash scripts/setup-debian.sh; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_BUILD_TESTS=ON
cmake --build build -j "$(nproc)"
rm -rf out && mkdir -p out/shots
# Two programs hand over to each other; the E2PROM keeps what they saw.
./build/bin/gpsim --program build/images/ping.gxb --path 'gp:\start' \
  --e2prom out/e2prom.bin --shots out/shots --trace | tee out/run.log
echo "main job done: see out/run.log and out/shots/"
