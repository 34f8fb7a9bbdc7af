// Helpers of radiolink's tests: card folders, FileList records as the
// link carries them, the screen pair on the harness's pages, the test peer
// playing a second radiolink, and what the panels drew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filelist.h"
#include "gphost/harness.hpp"
#include "gphost/link.hpp"
#include "testutil.hpp"

namespace rltest {

using Bytes = std::vector<std::uint8_t>;

// ---- Cards ----

// A file on the card folder (parent folders made as needed).
void put_file(const std::filesystem::path &card, const std::string &relative, const Bytes &bytes = {'x'});
void put_dir(const std::filesystem::path &card, const std::string &relative);

// Contents that pass each format's check, and that fail it.
Bytes firmware_file();       // a whole firmware image with its "ED" pairs
Bytes fxe_file();            // an FXE file
Bytes gxf_file();            // a GXF file
Bytes not_a_program();       // small, no magic

// An E2PROM holding the options record: the magic, then language 1, sound
// on, sort on, autorun off, the intro as given, Boot.fxe off, plug-in on,
// autolink off, speed 66.
Bytes options_e2prom(std::uint8_t intro);

// ---- Records ----

struct Entry {
    std::string name;
    std::uint32_t kind;
    bool operator==(const Entry &) const = default;
};

// A heap record, all 0.
std::unique_ptr<FileList> new_list();
// The record with these entries (names cut to their field, no NUL added
// when a name fills it).
std::unique_ptr<FileList> make_list(const std::vector<Entry> &entries);
std::vector<Entry> entries_of(const FileList &list);
Bytes bytes_of(const FileList &list);
std::unique_ptr<FileList> list_from(const Bytes &bytes);
std::uint32_t word_at(const Bytes &b, std::size_t at);
void put_word(Bytes &b, std::size_t at, std::uint32_t v);

// ---- Screens ----

// Takes both pages as the screen pair (pages filled with a ground colour),
// points background at a test buffer, nflip at draw_index. Inside a run.
void open_screens(std::uint32_t draw_index = 0);
std::uint8_t page_pixel(int page, int x, int y);

// ---- The peer ----

// The test peer as a second radiolink: it completes the handshake and
// answers RF_GETLIST with RF_PUTLIST and `listing` (when given); with
// `asks` it sends its own RF_GETLIST once connected.
void peer_as_radiolink(const Bytes *listing, bool asks = true);

// ---- The link screen ----

// A console with a small card (GAMES, NOTE.TXT, PLAY.GXB), on which the
// link screen runs in English with the sort option on.
struct LinkConsole {
    testutil::TempDir card;
    gphost::Harness h;
    int language = 1;
    LinkConsole();
    // Runs Rflink under the key script, then `after` inside the run.
    gphost::RunResult run(const std::string &keys, const std::function<void()> &after = {});
    const gphost::Journal &j() { return h.journal(); }
};

// ---- What was drawn ----

struct Row {
    std::string text;
    int colour;
    bool operator==(const Row &) const = default;
};

// The page and the tick range of the last frame shown: what was drawn on
// that page since the flip before.
struct Frame {
    int page = -1;
    std::uint32_t from = 0, to = 0;
};
Frame last_frame(const gphost::Journal &j);
// Texts of a panel (text column x) drawn in a frame, by row.
std::vector<Row> panel_rows(const gphost::Journal &j, const Frame &f, int x);
// Every text drawn, in order.
std::vector<std::string> texts(const gphost::Journal &j);
bool drawn(const gphost::Journal &j, const std::string &text);
// The tick at which a text was first drawn, or UINT32_MAX.
std::uint32_t tick_of(const gphost::Journal &j, const std::string &text);

constexpr const char *kNoFile = "There is no file on SMC\nOr SMC is not formated";

}  // namespace rltest
