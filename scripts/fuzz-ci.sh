#!/usr/bin/env bash
# CI's fuzzing step: builds the harnesses of fuzz/ with clang (build-fuzz/)
# and runs each over its seed corpus and then for GP_FUZZ_CI_SECONDS
# seconds (default 20), as many at once as there are cores. Fails on any
# finding; the last line counts the harnesses: "fuzz: N passed, M failed".
# What each run left: build-fuzz/ci-out/NAME/ (log, findings).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${GP_FUZZ_CI_SECONDS:-20}
export GP_FUZZ_OUT=${GP_FUZZ_OUT:-build-fuzz/ci-out}
export GP_FUZZ_JOBS=${GP_FUZZ_JOBS:-$(nproc)}
rm -rf "$GP_FUZZ_OUT"
bash scripts/fuzz.sh build
mkdir -p "$GP_FUZZ_OUT"
status=0
bash scripts/fuzz.sh all "$seconds" | tee "$GP_FUZZ_OUT/summary" || status=1
passed=$(grep -c ': no finding' "$GP_FUZZ_OUT/summary" || true)
failed=$(grep -c ': FINDING' "$GP_FUZZ_OUT/summary" || true)
echo "fuzz: $passed passed, $failed failed"
exit $status
