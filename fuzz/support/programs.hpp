// What the program files on a card hold and what their starts must hand
// to the bios, worked out from the files' layouts alone (independently of
// the readers under test), and the checks that compare a reader's results
// with them.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bundle.hpp"
#include "check.hpp"
#include "console.hpp"
#include "console/memory.h"
#include "gphost/heap.hpp"
#include "gphost/layer.hpp"

namespace fuzzrig {

std::uint32_t word_at(const Bytes &b, std::uint64_t at);   // little-endian; 0 past the end
bool has_elf_magic(const Bytes &b, std::uint64_t at);
// The application path of a card path: less its last four characters.
std::string app_path_of(const std::string &card_path);

// ---- Starts -------------------------------------------------------------

struct Start {
    Bytes image;                      // what follows the length word
    std::optional<std::uint32_t> length_word;  // none: the image length
    bool path_null = false;           // GpAppExecute's path argument
    std::string path;
    std::optional<std::string> path_set;       // what GpAppPathSet was given before
    bool fxe_clock = false;           // the FXE clock was set
};

// FXE: the restored code part (length word C + K, code, key) and the
// start of the program it holds at the card path (with the ELF step when
// elf_step is set).
std::optional<Bytes> fxe_code_block(const Bytes &file);
std::optional<Start> fxe_start(const Bytes &file, const std::string &path, bool elf_step = true);
std::optional<Start> gxf_start(const Bytes &file, const std::string &path);
// A GXB or AXF file on the card, and an image in memory (LaunchGxbInt).
std::optional<Start> gxb_start(const Bytes &file, const std::string &path);
std::optional<Start> gxb_memory_start(const Bytes &image, const char *path);
// A BIN file: the block from 0x8000 to the end of the image, bytes the
// file does not hold read as erased flash (0xFF); none for a file too short
// to hold the kernel's "ED" pairs.
std::optional<Start> bin_start(const Bytes &file, const std::string &path);
// The program of a GXE copy as the AXE runner starts it.
std::optional<Start> axe_start(const Bytes &file, const std::string &path);

// The bytes of a card file as the card layer gives them (so a path is
// resolved as the console resolves it); none when it does not open.
std::optional<Bytes> card_file(const std::string &path);

// Compares what the bios saw with the model; `blocks` is the number of
// heap blocks the caller holds besides the program block.
void check_start(const gphost::ExecRecord &rec, const Start &want, std::size_t blocks, const char *what);
// Runs a start (refused) and checks it against the model: one start as the
// model gives it, or none when it gives none; no heap block left.
void check_one_start(const char *what, const std::function<void()> &launch, const std::optional<Start> &want);

// A header reader that fills a record of its own (read(path, null)) and
// the caller's (filled with 0x5A first): both must pass check; release
// frees what a record holds; no heap block may be left.
template <typename Info>
void check_records(const char *what, Info *(*read)(const char *, Info *), const std::string &path,
                   const std::function<void(const Info &)> &check, const std::function<void(Info &)> &release) {
    Info *own = read(path.c_str(), nullptr);
    FUZZ_CHECK(own && block_size(own) == sizeof(Info), "%s: no record of its own", what);
    check(*own);
    Info given;
    std::memset(&given, 0x5A, sizeof given);
    FUZZ_CHECK(read(path.c_str(), &given) == &given, "%s did not fill the caller's record", what);
    check(given);
    release(*own);
    release(given);
    gm_free(own);
    FUZZ_CHECK(gphost::heap::live_count() == 0, "%s left %zu heap blocks", what, gphost::heap::live_count());
}

// Clears what the last refused start left in the bios (the path set and
// the clock), so that the next start shows only its own.
void forget_refused_start();

// ---- Format tests -------------------------------------------------------

bool begins_with(const Bytes &b, const char *magic4);
bool bin_marked(const Bytes &file);   // "ED" at 32,802 and 32,806

// ---- Headers ------------------------------------------------------------

struct FxeHeader {
    char app_name[33] = {}, author[33] = {}, reserved[17] = {};
    Bytes icon;                       // 1,024 bytes
    Bytes frames;                     // the animation's frames, when taken
    unsigned frame_count = 1;
};
FxeHeader fxe_header(const Bytes &file);

struct GxfHeader {
    char title[33] = {};
    std::uint32_t width = 0, height = 0;
    std::uint8_t colour = 0;
    bool icon_field = false;          // the icon's length word is in the file
    std::uint32_t icon_length = 0;
    std::uint64_t icon_at = 0;        // offset of the icon's bytes
};
GxfHeader gxf_header(const Bytes &file);

struct GxeHeader {
    bool whole = false;               // the file holds the 132-byte header
    char title[33] = {}, text[33] = {};
    std::int32_t width = 0, height = 0;
    std::uint8_t frame_count = 0;
    std::uint32_t icon_length = 0;
};
GxeHeader gxe_header(const Bytes &file);

// Where a header puts its icon: L bytes at offset `at`.
struct IconField {
    bool there;              // the file holds the icon's fields
    std::uint64_t at;
    std::uint32_t length;
};
// An icon as a reader hands it out: when the file holds all its L bytes
// (L > 0), a heap block of L bytes that holds them as they stand, and an
// icon size of L; else none and a size of 0.
void check_icon(const std::uint8_t *icon, std::uint32_t size, const Bytes &file, const IconField &field);

}  // namespace fuzzrig
