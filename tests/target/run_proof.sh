#!/usr/bin/env bash
# The proof that console code computes on the console's CPU what it
# computes on the PC. Takes the PC build (--host) and the console CPU build
# (--arm) and, in the folder --work:
#   - checks the program header of every console program image of the
#     console CPU build against the image's own layout (its ELF symbols);
#   - assembles a firmware image with romforge: the menu as kernel (the PC's
#     image, which gpsim can boot), modlist and showpath of the console CPU
#     build as modules, and a resource;
#   - runs the unchanged modlist object, linked for the ARM920T, under
#     qemu-arm -cpu ti925t on that image, and modlist built for the PC in
#     gpsim, and compares the two outputs byte for byte;
#   - writes a fixture card of real and damaged files (proofcard) and runs
#     the proof driver armproof the same two ways over it, starts refused.
# The outputs compared are the lines of the stub layer and the same kinds of
# lines of gpsim --trace, without their ticks: texts drawn, pages shown,
# paths set, clock changes, program starts and the program's end.
# Exit status 77 (skipped) when qemu-arm or the console CPU build is
# missing, unless GP_REQUIRE_ARM_PROOF=1.
set -euo pipefail

host="" arm="" work=""
while [ $# -gt 0 ]; do
  case $1 in
    --host) host=$2; shift 2 ;;
    --arm) arm=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "usage: run_proof.sh --host DIR --arm DIR --work DIR" >&2; exit 2 ;;
  esac
done
[ -n "$host" ] && [ -n "$arm" ] && [ -n "$work" ] || { echo "usage: run_proof.sh --host DIR --arm DIR --work DIR" >&2; exit 2; }

missing() {
  echo "arm proof: $1" >&2
  if [ "${GP_REQUIRE_ARM_PROOF:-0}" = 1 ]; then exit 1; fi
  exit 77
}
[ -d "$host" ] || missing "no PC build $host"
[ -d "$arm" ] || missing "no console CPU build $arm: build it first (scripts/test.sh does)"
host=$(cd "$host" && pwd)
arm=$(cd "$arm" && pwd)
command -v qemu-arm >/dev/null || missing "qemu-arm is not installed (Debian package qemu-user)"
images=$arm/arm/images
for f in modlist.elf armproof.elf modlist.gxb showpath.gxb; do
  [ -f "$images/$f" ] || missing "no $images/$f: build the console CPU tree first (cmake --build build-arm)"
done
nm=arm-none-eabi-nm

rm -rf "$work"
mkdir -p "$work"
cd "$work"
status=0

# ---- Program headers ---------------------------------------------------------
# word N of a file, little-endian, as 0x%08x
word() { od -An -tx4 -j $(($2 * 4)) -N4 "$1" | tr -d ' ' | sed 's/^/0x/'; }
symbol() { "$nm" "$1" | awk -v s="$2" '$3 == s { print "0x" $1 }'; }
check_header() {
  local elf=$1 image=${1%.elf}.gxb
  local want=(0xea000015 0x0c000000 "$(symbol "$elf" __read_only_end)" "$(symbol "$elf" __data_start)"
    "$(symbol "$elf" __zero_end)" "$(symbol "$elf" __zero_start)" "$(symbol "$elf" __zero_end)"
    0x44450011 0x44450011 0x01234567 0x12345678 0x23456789 0x34567890 0x45678901 0x56789012
    0x23456789 0x34567890 0x45678901 0x56789012 0x23456789 0x34567890 0x45678901 0x56789012)
  for i in "${!want[@]}"; do
    local got
    got=$(word "$image" "$i")
    if [ "$got" != "${want[$i]}" ]; then
      echo "arm proof: $(basename "$image"): header word $i is $got, not ${want[$i]}" >&2
      status=1
    fi
  done
  # The image holds the read-only part and the writable data, no more.
  local size=$(( $(symbol "$elf" __zero_start) - 0x0c000000 ))
  if [ "$(stat -c %s "$image")" != "$size" ]; then
    echo "arm proof: $(basename "$image") is $(stat -c %s "$image") bytes, not $size" >&2
    status=1
  fi
}
headers=0
for elf in "$images"/*.elf; do
  check_header "$elf"
  headers=$((headers + 1))
done

# ---- The runs ----------------------------------------------------------------
# The lines of gpsim --trace that the stub layer writes too.
pc_lines() {
  sed -E 's/^\[ *[0-9]+\] //' | grep -E '^(text |show page |flip page |path set |clock |execute|exit$)' |
    sed -E 's/^(execute path=.* length=0x[0-9a-f]{8}) image=.*/\1/'
}
compare() {
  local name=$1
  if cmp -s "$name.pc" "$name.arm"; then
    echo "arm proof: $name: $(wc -l < "$name.pc") lines, the same on both CPUs"
  else
    echo "arm proof: $name: the console CPU's lines differ from the PC's:" >&2
    diff -u "$name.pc" "$name.arm" | head -40 >&2 || true
    status=1
  fi
}
gpsim=$host/bin/gpsim
printf 'press A\n' > keys

head -c 32768 /dev/zero > bios.bin
printf 'a resource of the firmware image\n' > note.txt
"$host/bin/romforge" -b bios.bin -k "$host/images/menu.gxb" -f fw.bin -m "$images/modlist.gxb" modlist \
  -m "$images/showpath.gxb" showpath -r note.txt "a note" > romforge.txt

qemu-arm -cpu ti925t "$images/modlist.elf" --flash fw.bin > modlist.arm
"$gpsim" --program "$host/images/modlist.gxb" --flash fw.bin --keys keys --shots shots --trace 2>&1 |
  pc_lines > modlist.pc
compare modlist

"$host/bin/proofcard" card card.index fw.bin "$images/showpath.gxb" "$host"/card/gpsys/plugins/*.PLG
qemu-arm -cpu ti925t "$images/armproof.elf" --card card --index card.index --flash fw.bin > armproof.arm
"$gpsim" --program "$host/images/armproof.gxb" --flash fw.bin --card card --fail-starts --keys keys \
  --shots shots --trace 2>&1 | pc_lines > armproof.pc
compare armproof

if [ "$status" = 0 ]; then
  echo "arm proof: $headers program headers hold their images' layout"
fi
exit $status
