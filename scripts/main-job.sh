#!/usr/bin/env bash
# The main job: set-up, build, then a run of the console in gpsim. romforge
# assembles a firmware image with modlist as its kernel and a few modules and
# resources, and gpsim boots it. Writes the image, screenshots and what
# happened to out/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${GP_SKIP_SETUP:-0}" != 1 ]; then bash scripts/setup-debian.sh; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_BUILD_TESTS=ON
cmake --build build -j "$(nproc)"
rm -rf out && mkdir -p out/shots out/inputs

# A stand-in for the bios region: the console's own bios is not part of this
# project (gpsim boots the kernel without it). A line saying so, then zero
# bytes up to 32,768.
printf 'Stand-in bios: the console'"'"'s own bios is not part of this project.\n' > out/inputs/bios.bin
truncate -s 32768 out/inputs/bios.bin
printf 'A resource of the module table: any file can be one.\n' > out/inputs/hello.txt

# The firmware image, then the console booting it; both report to out/run.log.
./build/bin/romforge -v -b out/inputs/bios.bin -k build/images/modlist.gxb -f out/fw.bin \
  -m build/images/ping.gxb ping -m build/images/pong.gxb pong \
  -r out/inputs/hello.txt "hello text" -r README.md | tee out/run.log
./build/bin/gpsim --flash out/fw.bin --shots out/shots --trace | tee -a out/run.log
echo "main job done: see out/run.log and out/shots/"
