#!/usr/bin/env bash
# Runs the fuzzing harnesses of fuzz/ (libFuzzer, clang's sanitizers).
#
#   scripts/fuzz.sh build                 configure and build them (build-fuzz/)
#   scripts/fuzz.sh list                  the harnesses' names
#   scripts/fuzz.sh NAME SECONDS [FLAG]...   one harness for SECONDS
#   scripts/fuzz.sh all SECONDS [FLAG]...    every harness, SECONDS each
#   scripts/fuzz.sh NAME,NAME... SECONDS [FLAG]...   those harnesses
#
# FLAGs go to libFuzzer as they stand (-runs=10000000 stops a harness at
# ten million runs, say). Each harness runs on its own working corpus,
# which begins as a copy of its seed corpus fuzz/corpus/NAME/ (so that no
# run can write there), with its dictionary fuzz/dict/NAME.dict, from a
# copy of its program (so that the build may go on meanwhile). Everything a run leaves is in
# $GP_FUZZ_OUT/NAME/ (default fuzz-out/): log (libFuzzer's output; the
# last "#N ... cov: C ... exec/s: E" line gives runs, coverage and runs a
# second so far), corpus/, and one file a finding (crash-*, leak-*,
# timeout-*, oom-*), which `build-fuzz/fuzz/NAME FILE` runs again.
#
# Environment: GP_FUZZ_BUILD (the build folder, default build-fuzz),
# GP_FUZZ_OUT, GP_FUZZ_JOBS (harnesses of `all` run at once, default 4),
# GP_FUZZ_TIMEOUT (seconds one input may take, default 10).
# Status: 0 when no harness found anything, else 1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${GP_FUZZ_BUILD:-build-fuzz}
out=${GP_FUZZ_OUT:-fuzz-out}
jobs=${GP_FUZZ_JOBS:-4}
timeout=${GP_FUZZ_TIMEOUT:-10}
# Sanitizer reports with the whole stack.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

usage() {
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2
  exit 2
}

harnesses() { (cd fuzz/corpus && ls -d -- */ | tr -d /); }

build_harnesses() {
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGP_FUZZ=ON -DGP_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
}

# run_one NAME SECONDS [FLAG]...: 0 when the harness found nothing.
run_one() {
  local name=$1 seconds=$2
  shift 2
  local program="$build/fuzz/$name" dir="$out/$name"
  [ -x "$program" ] || { echo "fuzz: $program is not built (scripts/fuzz.sh build)" >&2; return 1; }
  mkdir -p "$dir/corpus" "$dir/bin"
  cp -rn "fuzz/corpus/$name/." "$dir/corpus/"
  cp "$program" "$dir/bin/$name"
  local dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
  local status=0
  "$dir/bin/$name" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 \
    -artifact_prefix="$dir/" "${dict[@]}" "$@" "$dir/corpus" >"$dir/log" 2>&1 || status=$?
  local findings
  findings=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  local last
  last=$(grep -E '^#[0-9]+' "$dir/log" | tail -1 || true)
  if [ "$status" = 0 ] && [ "$findings" = 0 ]; then
    echo "fuzz: $name: no finding. $last"
    return 0
  fi
  echo "fuzz: $name: FINDING (status $status, $findings file(s) in $dir/); see $dir/log"
  grep -E '^==fuzz==|ERROR: |runtime error|SUMMARY' "$dir/log" | head -6 | sed 's/^/    /'
  return 1
}

[ $# -ge 1 ] || usage
case $1 in
  build) build_harnesses; exit 0 ;;
  list) harnesses; exit 0 ;;
  -h|--help) usage ;;
esac
[ $# -ge 2 ] || usage
what=$1 seconds=$2
shift 2
if [ "$what" != all ] && [ "${what#*,}" = "$what" ]; then
  run_one "$what" "$seconds" "$@"
  exit $?
fi
export -f run_one
export build out timeout
failed=0
names() { if [ "$what" = all ]; then harnesses; else echo "$what" | tr , '\n'; fi; }
names | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$@" || failed=1
exit $failed
