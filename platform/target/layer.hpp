// The console stub layer: a stand-in of our own for the console's library
// and bios, for console programs that run on an emulated console CPU
// (qemu-arm) and reach the host through ARM semihosting. It serves what the
// proof runs need: card files from a host folder, flash from an image
// file, texts drawn written out as lines, a virtual tick counter. Nothing
// of it comes from the console maker's SDK.
//
// Its output lines have the form of the lines of `gpsim --trace` (without
// their ticks) for the same events, so the two can be compared: texts
// drawn, pages shown, paths set, clock changes, program starts (always
// refused: the stub starts no program) and the end of the program.
#pragma once

#include "console/console.h"

namespace gptarget {

// The command line: --card DIR (the host folder that is gp:\), --index
// FILE (its listing, see card.cpp), --flash IMAGE (the firmware image at
// address 0), --path TEXT (the running program's path at the start).
// Semihosting hands the command line over as one text, so its words are
// split at spaces: paths with spaces cannot be given.
struct Options {
    const char *card;
    const char *index;
    const char *flash;
    const char *path;
};
const Options &options();

// One output line, formatted as gm_sprintf formats.
void out_line(const char *format, ...) GP_PRINTF(1, 2);
// Ends the program with the status.
[[noreturn]] void end(int status);
// A stop for what the stub cannot serve: a line, then the end with status 2.
[[noreturn]] void fail(const char *what);

// Set-up of the parts, from _gp_layer_start.
void heap_start();
void card_start();

}  // namespace gptarget
