#!/bin/sh
# Fails when a relocatable console object needs a symbol that neither it
# defines nor the console platform headers declare.
# usage: check_console_symbols.sh NM OBJECT HEADER...
set -eu
nm=$1
obj=$2
shift 2
declared=$(sed -n -E '/^GPAPI/{
  s/^GPAPI[^(]*\(\*([A-Za-z_][A-Za-z0-9_]*)\).*/\1/p
  t
  s/^GPAPI[^(]*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*\(.*/\1/p
}' "$@" | sort -u)
# The compiler's own helpers, which its run-time support provides.
compiler='^(__aeabi_[A-Za-z0-9_]+|memcpy|memset|memmove)$'
missing=$("$nm" -u "$obj" | awk '{print $NF}' | sort -u | while read -r sym; do
  if printf '%s\n' "$declared" | grep -qx "$sym"; then continue; fi
  if printf '%s\n' "$sym" | grep -qE "$compiler"; then continue; fi
  printf '%s\n' "$sym"
done)
if [ -n "$missing" ]; then
  echo "$obj needs symbols that the console platform does not declare:" >&2
  printf '  %s\n' $missing >&2
  exit 1
fi
