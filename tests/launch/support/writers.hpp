// The program-file writers of tools/progfiles (shared with the sample card
// tool), under the launch tests' namespace: launchtest::FxeFile and so on.
#pragma once

#include "progfiles/elf_writer.hpp"
#include "progfiles/firmware_writer.hpp"
#include "progfiles/fxe_writer.hpp"
#include "progfiles/gxe_writer.hpp"
#include "progfiles/gxf_writer.hpp"

namespace launchtest {
using namespace progfiles;
}  // namespace launchtest
