#!/usr/bin/env bash
# The proof run on the emulated console CPU alone: builds what it needs of
# the PC build (build-test) and the console CPU build (build-arm), then runs
# it (the CTest test arm_proof, tests/target/run_proof.sh): modlist and the
# proof driver under qemu-arm -cpu ti925t and in gpsim, their outputs
# compared byte for byte, and the program headers of the console images.
# GP_JOBS sets the build's parallel jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${GP_SKIP_SETUP:-0}" != 1 ]; then bash scripts/setup-debian.sh; fi
jobs=${GP_JOBS:-$(nproc)}
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_SANITIZE=ON
cmake --build build-test -j "$jobs" --target arm_proof_inputs
cmake -S . -B build-arm -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm-none-eabi.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
cmake --build build-arm -j "$jobs"
GP_REQUIRE_ARM_PROOF=1 ctest --test-dir build-test -R '^arm_proof$' --output-on-failure
