#!/usr/bin/env bash
# Builds everything (host code with AddressSanitizer and
# UndefinedBehaviorSanitizer, console code for the console's CPU) and runs
# the tests, the proof run on the emulated console CPU among them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${GP_SKIP_SETUP:-0}" != 1 ]; then bash scripts/setup-debian.sh; fi
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_SANITIZE=ON
cmake --build build-test -j "$jobs"
cmake -S . -B build-arm -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm-none-eabi.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
cmake --build build-arm -j "$jobs"
# The proof run on the emulated console CPU (CTest arm_proof) must run here,
# not be skipped.
export GP_REQUIRE_ARM_PROOF=1
ctest --test-dir build-test --output-on-failure -j "$jobs"

# ---- Fuzzing ----------------------------------------------------------------
# The harnesses of fuzz/ over their seed corpora and for a short time each
# (scripts/fuzz-ci.sh), when clang is there.
if command -v clang++ >/dev/null 2>&1; then
  bash scripts/fuzz-ci.sh
else
  echo "fuzz: clang++ is not installed; the fuzzing harnesses were not built or run"
fi
# ---- End of fuzzing ---------------------------------------------------------
