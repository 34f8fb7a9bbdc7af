#!/usr/bin/env bash
# Installs what the build needs on a Debian machine.
set -euo pipefail
sudo=""
if [ "$(id -u)" != 0 ]; then sudo=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends \
  cmake ninja-build g++ make pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libpng-dev libopenmpt-dev nettle-dev \
  gcc-arm-none-eabi binutils-arm-none-eabi \
  qemu-user clang libclang-rt-14-dev llvm
