/*
 * Builds the inputs of the link screen's tests and reads back what it drew. Cards, E2PROM contents
 * and listings are plain bytes or heap records made without a running console, while open_screens
 * sets the shell's globals and the harness's pages and so belongs inside a run. LinkConsole::run
 * joins these: it loads the key script, prepares card, screens and options, then calls Rflink.
 * Afterwards the journal is searched, with last_frame giving the page and ticks by which
 * panel_rows picks its texts.
 */
#include "rltest.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "progfiles/firmware_writer.hpp"
#include "progfiles/fxe_writer.hpp"
#include "gphost/layer.hpp"
#include "gphost/program_image.hpp"
#include "options.h"
#include "rflink.h"
#include "shell.h"

namespace fs = std::filesystem;

namespace rltest {

void put_file(const fs::path &card, const std::string &relative, const Bytes &bytes) {
    fs::path p = card / relative;
    fs::create_directories(p.parent_path());
    testutil::write_file(p, bytes);
}

void put_dir(const fs::path &card, const std::string &relative) { fs::create_directories(card / relative); }

Bytes firmware_file() { return progfiles::make_firmware(gphost::make_program_image("menu")); }

Bytes fxe_file() {
    progfiles::FxeFile f;
    f.app_name = "Demo";
    f.code = gphost::make_program_image("demo");
    return f.bytes();
}

Bytes gxf_file() {
    Bytes b{'G', 'X', 'F', ' '};
    b.resize(64, 0);
    return b;
}

Bytes not_a_program() { return {'n', 'o', 'p', 'e'}; }

// The magic fills 3500 to 3509, copied without the literal's NUL, and the nine option bytes follow
// at 3510 to 3518, which puts the intro at 3514. The rest stays 0xFF.
Bytes options_e2prom(std::uint8_t intro) {
    Bytes e(4096, 0xFF);
    std::memcpy(&e[3500], "zorpFW0.73", 10);
    const std::uint8_t bytes[9] = {1, 1, 1, 0, intro, 0, 1, 0, 66};
    std::memcpy(&e[3510], bytes, 9);
    return e;
}

// Clearing the whole object matters because bytes_of copies it raw: unused name bytes and entries
// would otherwise reach the compared or sent record.
std::unique_ptr<FileList> new_list() {
    auto l = std::make_unique<FileList>();
    std::memset(l.get(), 0, sizeof *l);
    return l;
}

std::unique_ptr<FileList> make_list(const std::vector<Entry> &entries) {
    auto l = new_list();
    std::strcpy(l->path, "gp:\\");
    // The count is the full number asked for, even above FILE_LIST_ENTRIES; the loop then fills
    // only the entries that exist.
    l->count = static_cast<std::uint32_t>(entries.size());
    for (std::size_t i = 0; i < entries.size() && i < FILE_LIST_ENTRIES; ++i) {
        std::memcpy(l->entries[i].name, entries[i].name.data(),
                    std::min(entries[i].name.size(), sizeof l->entries[i].name));
        l->entries[i].kind = entries[i].kind;
    }
    return l;
}

std::vector<Entry> entries_of(const FileList &list) {
    std::vector<Entry> out;
    // Bounded by the array as well as by count, so a record with too high a count can still be
    // read.
    for (std::uint32_t i = 0; i < list.count && i < FILE_LIST_ENTRIES; ++i)
        out.push_back({std::string(list.entries[i].name, strnlen(list.entries[i].name, FILE_ENTRY_NAME_SIZE)),
                       list.entries[i].kind});
    return out;
}

Bytes bytes_of(const FileList &list) {
    const auto *p = reinterpret_cast<const std::uint8_t *>(&list);
    return Bytes(p, p + sizeof list);
}

std::unique_ptr<FileList> list_from(const Bytes &bytes) {
    auto l = new_list();
    // A short input leaves the rest of the record 0; a long one is cut to the record's size.
    std::memcpy(l.get(), bytes.data(), std::min(bytes.size(), sizeof *l));
    return l;
}

std::uint32_t word_at(const Bytes &b, std::size_t at) {
    // Low byte first, with four bytes needed from `at`. The cast keeps a top byte of 0x80 or more
    // out of the sign bit of an int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void put_word(Bytes &b, std::size_t at, std::uint32_t v) {
    // 5000 (0x1388) is stored as 0x88, 0x13, 0, 0.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---- Screens ----

namespace {
constexpr int kGround = 77;
std::vector<std::uint8_t> &background_buffer() {
    static std::vector<std::uint8_t> buffer(SCREEN_BYTES);
    return buffer;
}
}  // namespace

void open_screens(std::uint32_t draw_index) {
    GpLcdSurfaceGet(&screen[0], 0);
    GpLcdSurfaceGet(&screen[1], 1);
    for (auto &page : gphost::lasting().lcd.pages) std::memset(page, kGround, SCREEN_BYTES);
    nflip = draw_index;
    background = background_buffer().data();
    fond = nullptr;
    key = 0;
}

std::uint8_t page_pixel(int page, int x, int y) {
    // Pages are stored by columns, each from the bottom up: with a height of 240, pixel (2, 0) is
    // at 2 * 240 + 239 = 719.
    return gphost::lasting().lcd.pages[page][static_cast<std::size_t>(x) * SCREEN_HEIGHT + (SCREEN_HEIGHT - 1 - y)];
}

// ---- The peer ----

void peer_as_radiolink(const Bytes *listing, bool asks) {
    auto &p = gphost::link::test_peer();
    p.attach();
    p.send_bytes({RF_CONNECT, 1});
    Bytes record = listing ? *listing : Bytes{};
    bool has = listing != nullptr;
    // The callback holds its own copy of the listing, so the caller's may go away before the bytes
    // are sent. Replies are given the time of the byte they answer, and RF_PUTLIST must precede
    // the record it announces.
    p.on_sent = [record, has, asks](gphost::link::TestPeer &peer, const gphost::link::Sent &s) {
        if (s.record) return;
        if (s.byte == RF_GETLIST && has) {
            peer.send_bytes({RF_PUTLIST}, s.at);
            peer.send_record(record, s.at);
        }
        if (s.byte == RF_GETLIST && asks) peer.send_bytes({RF_GETLIST}, s.at);
    };
}

// ---- The link screen ----

LinkConsole::LinkConsole() {
    put_dir(card.path(), "GAMES");
    put_file(card.path(), "PLAY.GXB");
    put_file(card.path(), "NOTE.TXT");
    h.set_card_dir(card.str());
}

gphost::RunResult LinkConsole::run(const std::string &keys, const std::function<void()> &after) {
    std::string error;
    EXPECT_TRUE(h.set_keys(keys, &error)) << error;
    return h.run([&] {
        GpFatInit();
        open_screens(0);
        options[OPT_LANGUAGE] = static_cast<u8>(language);
        options[OPT_SORT] = 1;
        Rflink();
        // Runs once Rflink has returned but still inside the run, where the pages and globals can
        // be examined.
        if (after) after();
    });
}

// ---- What was drawn ----

Frame last_frame(const gphost::Journal &j) {
    // Without a flip the page stays -1. Flips at ticks 100 and 160 give the range 100 to 160; a
    // single flip gives a range from 0.
    Frame f;
    if (j.flips.empty()) return f;
    f.page = j.flips.back().page;
    f.to = j.flips.back().tick;
    f.from = j.flips.size() > 1 ? j.flips[j.flips.size() - 2].tick : 0;
    return f;
}

std::vector<Row> panel_rows(const gphost::Journal &j, const Frame &f, int x) {
    std::vector<std::pair<int, Row>> found;
    for (const auto &t : j.texts) {
        if (t.page != f.page || t.tick < f.from || t.tick > f.to || t.x != x) continue;
        // Rows lie at y 22, 35, 48 and so on. The first test is needed because y 9 would pass the
        // second: -13 % 13 is 0.
        if (t.y < 22 || (t.y - 22) % 13 != 0) continue;
        found.push_back({t.y, {t.text, t.colour}});
    }
    // Stable, so texts drawn on the same row keep their drawing order.
    std::stable_sort(found.begin(), found.end(), [](auto &a, auto &b) { return a.first < b.first; });
    std::vector<Row> rows;
    for (auto &r : found) rows.push_back(r.second);
    return rows;
}

std::vector<std::string> texts(const gphost::Journal &j) {
    std::vector<std::string> out;
    for (const auto &t : j.texts) out.push_back(t.text);
    return out;
}

bool drawn(const gphost::Journal &j, const std::string &text) { return tick_of(j, text) != UINT32_MAX; }

std::uint32_t tick_of(const gphost::Journal &j, const std::string &text) {
    for (const auto &t : j.texts)
        if (t.text == text) return t.tick;
    return UINT32_MAX;
}

}  // namespace rltest
