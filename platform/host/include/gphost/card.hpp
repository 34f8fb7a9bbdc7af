// The console's SmartMedia card on the PC, for tests and gpsim: faults, a
// full card, the files open, the chip's settings and what the chip was sent.
//
// The card is a host folder (CardState::dir), seen through FAT rules:
//  - Paths begin with gp:\ (the drive letters in either case: "GP:\" too)
//    and separate components with backslashes. Anything else names nothing
//    and the call fails as for a missing file (GP_CARD_ERR_NOT_FOUND), with
//    a trace line that says why: another drive, a host path, a "." or ".."
//    component, an empty component, a name that is not 8.3, a path longer
//    than 259 characters.
//  - Only 8.3 names are visible (1-8 characters, then optionally a point and
//    1-3 characters; letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~).
//    Other host names, symbolic links (never followed) and entries that are
//    neither file nor directory stay invisible, each with one trace warning
//    a program. Of names that differ only in case, the first in byte order
//    of the stored names (upper-case letters before lower-case) is the
//    entry, which every path in any case names; the others stay invisible
//    (one warning each) until it goes.
//  - Names are matched without regard to case and listed as stored; a
//    created file keeps the case it was created with.
//  - Listing order: by the upper-cased name, byte by byte. Every
//    subdirectory begins with "." and ".." (index 0 and 1); the root has
//    neither. They can be looked at (GpFileAttr reports a directory), not
//    opened, entered or listed.
//  - Opening a directory as a file fails (GP_CARD_ERR_DENIED). A file that
//    is open cannot be removed or replaced (GP_CARD_ERR_DENIED).
//  - No card: GP_CARD_ERR_NO_CARD (2); not mounted: GP_CARD_ERR_NOT_MOUNTED
//    (39). Each program mounts with GpFatInit; handles last until
//    GpFileClose or the end of the program.
//  - Every card operation holds resource lock 2 (re-entrant).
//  - The layer keeps directory listings while the host directory's change
//    times stay the same; a test that changes the folder from outside while
//    a program runs calls host_changed().
//
// Trace (gpsim --trace): "file create", "file write" (at close, the bytes
// written through the handle), "file remove", "file open failed", "file
// create failed", "file remove failed", "file left open", refused paths and
// invisible names. The journal's files get the same as FileRecord entries
// with op "create", "write", "remove", "open-failed", "create-failed",
// "remove-failed" and "left-open"; for the "-failed" ones `bytes` holds the
// error code.
//
// The chip: a small model of a SmartMedia chip behind the SM_* and sm_*
// operations. It answers reset (0xFF), ID read (0x90, address 0x00: maker,
// device, third byte), the unique-ID sequence of its maker (0x30 0x65 0x00
// for maker 0xEC, 0x5A 0xB5 0x00 for 0x98; then the 256-byte ID area), the
// spare-area read (0x50: the 8 spare bytes) and the data-area read (0x00:
// erased, 0xFF). The unique-ID, spare and data reads take 3 address bytes,
// 4 for device codes 0x79 and 0x76; with another count the chip gives 0xFF.
// A byte reaches the chip only while it is selected and the bus is not
// switched to reading; a read gives 0xFF unless the chip is selected and the
// bus switched to reading. The chip is always ready.
//
// Default chip: maker 0xEC, device 0x75, third byte 0xA5, an ID area of
// eight 32-byte groups, each the ID "GPSIM-CARD-ID-01" (16 ASCII bytes)
// followed by its 16 complemented bytes, spare bytes 55 AA FF FF FF FF FF
// FF. `gpsim --card-chip FILE` sets it from a text file of key=value lines
// (# starts a comment; each key at most once; keys not given keep the
// default):
//     maker=0x98            device=0x79           third=0xA5
//     id=<32 hex digits>    the 16-byte ID, in each group with its complement
//     area=<512 hex digits> the whole 256-byte ID area (instead of id)
//     spare=<16 hex digits> the 8 spare bytes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gphost/state.hpp"

namespace gphost::card {

// Faults. The n-th call of op from now (1 = the next) fails with
// GP_CARD_ERR_IO, and so do the count - 1 calls after it (UINT64_MAX: every
// call from then on); n = 0 cancels. Calls are counted once a card is
// present and mounted. Nothing is opened, created, read or written by a
// failing call. Kept in the lasting state: they count across program starts.
void fail_nth(CardOp op, std::uint64_t n, std::uint64_t count = 1);
void clear_faults();
// A full card: creates and writes of at least one byte fail with
// GP_CARD_ERR_FULL and change nothing.
void set_full(bool full);

struct OpenFile {
    std::uint32_t handle;
    std::string path;        // as the program gave it
    bool writable;
    std::uint64_t position;
};
// The files open now, by handle.
std::vector<OpenFile> open_file_list();

// The host folder was changed from outside while a program runs.
void host_changed();

// Chip settings.
CardChipState default_chip();
// The settings in force (the default until set).
const CardChipState &chip();
void set_chip(const CardChipState &chip);
// Reads settings in the --card-chip format over the defaults; false and a
// message naming the line on a bad text.
bool parse_chip_settings(const std::string &text, CardChipState *out, std::string *error);
// Reads a --card-chip file and sets the chip from it.
bool load_chip_settings(const std::string &file, std::string *error);

// What the chip was sent and gave during this program.
struct ChipEvent {
    enum Kind : std::uint8_t {
        ChipOn, ChipOff, CleOn, CleOff, AleOn, AleOff, ReadOn, ReadOff, Busy,
        Command,   // byte latched as a command
        Address,   // byte latched as an address
        Data,      // byte written to the chip as data
        Ignored,   // byte written while the chip did not take it
        Read,      // byte read from the bus
    };
    Kind kind;
    std::uint8_t byte;
};
const std::vector<ChipEvent> &chip_log();
// The bytes of one kind, in order (Command: the commands sent).
std::vector<std::uint8_t> chip_bytes(ChipEvent::Kind kind);
void clear_chip_log();

}  // namespace gphost::card
