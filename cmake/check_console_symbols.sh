#!/bin/sh
# Fails when a relocatable console object needs a symbol that it does not
# define and that is neither a platform call nor a compiler support routine
# named below. The platform calls are the GPAPI declarations of the console
# platform headers (what only the PC's console layer offers is declared
# with GP_PC_API and does not count).
# usage: check_console_symbols.sh NM OBJECT HEADER...
set -eu
nm=$1
obj=$2
shift 2
platform=$(sed -n -E '/^GPAPI[[:space:]]/{
  s/^GPAPI[^(]*\(\*([A-Za-z_][A-Za-z0-9_]*)\).*/\1/p
  t
  s/^GPAPI[^(]*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*\(.*/\1/p
}' "$@")
# The compiler's support routines for the ARMv4T in ARM state (libgcc):
# integer division, 64-bit arithmetic, bit counts and unaligned accesses.
# Floating point (the console CPU has no FPU, and console code computes in
# integers), unwinding (no exceptions) and fixed point are not among them.
# GCC also needs memcpy, memset, memmove and memcmp of any freestanding
# environment: it may call them for copies, fills and comparisons.
support='
__aeabi_idiv __aeabi_idivmod __aeabi_uidiv __aeabi_uidivmod
__aeabi_ldivmod __aeabi_uldivmod __aeabi_idiv0 __aeabi_ldiv0
__divsi3 __modsi3 __udivsi3 __umodsi3
__divdi3 __moddi3 __udivdi3 __umoddi3 __divmoddi4 __udivmoddi4
__aeabi_lmul __aeabi_llsl __aeabi_llsr __aeabi_lasr __aeabi_lcmp __aeabi_ulcmp
__muldi3 __ashldi3 __lshrdi3 __ashrdi3 __negdi2 __cmpdi2 __ucmpdi2
__clzsi2 __clzdi2 __ctzsi2 __ctzdi2 __ffssi2 __ffsdi2 __clrsbsi2 __clrsbdi2
__popcountsi2 __popcountdi2 __paritysi2 __paritydi2 __bswapsi2 __bswapdi2
__aeabi_uread4 __aeabi_uread8 __aeabi_uwrite4 __aeabi_uwrite8
memcpy memset memmove memcmp
'
allowed=$(printf '%s\n' $platform $support | sort -u)
needed=$("$nm" -u "$obj" | awk '{print $NF}' | sort -u)
missing=$(printf '%s\n' "$needed" | grep -vxF -e "$allowed" || true)
if [ -n "$missing" ]; then
  echo "$obj needs symbols that are neither platform calls nor compiler support routines:" >&2
  printf '  %s\n' $missing >&2
  exit 1
fi
