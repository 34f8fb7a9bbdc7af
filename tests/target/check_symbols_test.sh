#!/usr/bin/env bash
# The symbol check of the console objects (cmake/check_console_symbols.sh)
# on small objects compiled for the console CPU: it passes platform calls
# and the compiler support routines it names, and fails, naming them, on
# what only the PC's console layer offers, on floating point, on the
# standard library and on names that no platform offers.
# usage: check_symbols_test.sh SOURCE-DIR WORK-DIR
# Exit status 77 (skipped) without arm-none-eabi-g++, unless
# GP_REQUIRE_ARM_PROOF=1.
set -euo pipefail
src=$1
work=$2
if ! command -v arm-none-eabi-g++ >/dev/null; then
  echo "check_symbols_test: arm-none-eabi-g++ is not installed" >&2
  [ "${GP_REQUIRE_ARM_PROOF:-0}" = 1 ] && exit 1
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# name | expected (pass, or the names it must list) | code
cases=(
  'platform calls and support|pass|#include "console/console.h"
int f(int a, int b, long long c) { GpAppExit(); return a / b + (int)(c / 7) + gm_strlen(GpRunningPath()); }
struct S { int w[20]; }; void g(S *a, const S *b) { *a = *b; }'
  'what only the PC layer offers|GpFlashAddress GpRunningPath|extern "C" const char *GpRunningPath(void);
extern "C" const void *GpFlashAddress(unsigned);
const void *f(void) { return GpRunningPath() ? GpFlashAddress(4) : 0; }'
  'floating point|__aeabi_fdiv|float f(float a, float b) { return a / b; }'
  'the standard library|strlen|extern "C" unsigned strlen(const char *);
unsigned f(const char *t) { return strlen(t); }'
  'names no platform offers|gm_strncpy|extern "C" char *gm_strncpy(char *, const char *, unsigned);
char *f(char *d) { return gm_strncpy(d, "x", 4); }'
)
status=0
for c in "${cases[@]}"; do
  name=${c%%|*}
  rest=${c#*|}
  want=${rest%%|*}
  code=${rest#*|}
  printf '%s\n' "$code" > case.cpp
  arm-none-eabi-g++ -mcpu=arm920t -marm -ffreestanding -fno-exceptions -fno-rtti -Os -std=c++17 \
    -I "$src/platform/include" -c case.cpp -o case.o
  if sh "$src/cmake/check_console_symbols.sh" arm-none-eabi-nm case.o "$src"/platform/include/console/*.h \
    2> check.err; then
    got=pass
  else
    got=$(sed -n 's/^  //p' check.err | sort | tr '\n' ' ' | sed 's/ $//')
  fi
  if [ "$got" = "$want" ]; then
    echo "check_symbols_test: $name: $got"
  else
    echo "check_symbols_test: $name: expected \"$want\", got \"$got\"" >&2
    status=1
  fi
done
exit $status
