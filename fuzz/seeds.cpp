// Writes the harnesses' seed corpora, fuzz/corpus/NAME/, from the
// project's own writers of program files, pictures and modules and from
// its own artwork:
//   build-fuzz/fuzz/seeds SOURCE-DIR
// (SOURCE-DIR: the repository, whose fuzz/corpus/ is written and whose art
// is read). Each seed is a small valid input or a small bent one.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_writer.hpp"
#include "bundle.hpp"
#include "gphost/program_image.hpp"
#include "mod_writer.hpp"
#include "plg_files.hpp"
#include "progfiles/elf_writer.hpp"
#include "progfiles/firmware_writer.hpp"
#include "progfiles/fxe_writer.hpp"
#include "progfiles/gxe_writer.hpp"
#include "progfiles/gxf_writer.hpp"

namespace fs = std::filesystem;
using fuzzrig::Bytes;
using fuzzrig::join;
using fuzzrig::named;

namespace {

// main() sets this from its argument before the first call of seed() or art(), which both build
// their paths on it.
fs::path g_source;

// Writes fuzz/corpus/HARNESS/NAME below g_source and makes the folder when it is not there yet.
// The file is truncated, so a name used twice for one harness keeps the later bytes: names must
// differ within a harness.
void seed(const std::string &harness, const std::string &name, const Bytes &bytes) {
    fs::path dir = g_source / "fuzz" / "corpus" / harness;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the whole string, NULs included. A plain literal passed here ends at its first NUL while
// it becomes a std::string, so a text with a NUL inside needs a string built with an explicit
// length.
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Reads the file byte for byte, relative to g_source. A file that does not open gives an empty
// vector and no error.
Bytes art(const std::string &relative) {
    std::ifstream in(g_source / relative, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes image(const std::string &program) { return gphost::make_program_image(program); }

// ---- Program files ----

Bytes fxe_plain() {
    progfiles::FxeFile f;
    f.app_name = "Puzzle";
    f.code = image("puzzle");
    return f.bytes();
}

// The three frames take different pattern arguments, to be told apart; the code stays at what
// FxeFile sets by default.
Bytes fxe_animated() {
    progfiles::FxeFile f;
    f.frames = {progfiles::pattern(1024, 1), progfiles::pattern(1024, 2), progfiles::pattern(1024, 3)};
    f.key = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    return f.bytes();
}

Bytes fxe_elf() {
    progfiles::FxeFile f;
    f.code = progfiles::make_axf(image("stars"));
    return f.bytes();
}

Bytes fxe_short_key() {
    progfiles::FxeFile f;
    f.key_length = 0;
    f.author = std::string(40, 'A');
    return f.bytes();
}

// The icon takes one byte a pixel, so its length follows the size given: 4x2 makes 8 bytes, 48x48
// makes 2304.
Bytes gxf(std::uint32_t w, std::uint32_t h, const std::string &title) {
    progfiles::GxfFile f;
    f.title = title;
    f.width = w;
    f.height = h;
    f.icon = progfiles::pattern(w * h, 0x40);
    f.program = image("clock");
    return f.bytes();
}

// Unlike gxf(), the icon does not follow w and h: it is 1024 bytes a frame, so two frames of 10x10
// still carry 2048 bytes. A frame count of 0 is written as it is but keeps one frame's icon bytes.
// The program goes behind them unchanged and may be empty.
Bytes gxe(std::uint8_t frames, std::uint16_t w, std::uint16_t h, const Bytes &program) {
    progfiles::GxeFile f;
    f.frame_count = frames;
    f.width = w;
    f.height = h;
    f.icon = progfiles::pattern(1024 * (frames ? frames : 1), 0x30);
    f.rest = program;
    return f.bytes();
}

// ---- Plug-ins ----

Bytes plugin(const std::string &name, const std::vector<std::string> &exts, const Bytes &img) {
    return plgformat::encode(plgtest::image_plugin(name, exts, img, "a plug-in"));
}

// The target is a path and nothing here looks for it, so a seed can name a file that its bundle
// does not hold.
Bytes link_plugin(const std::string &name, const std::string &target) {
    return plgformat::encode(plgtest::link_plugin(name, {"FXE", "txt"}, target));
}

Bytes data_block() {
    Bytes d(4096);
    // 13 is odd, so each run of 256 bytes holds every byte value once, beginning 1, 14, 27; the
    // run then repeats through the block.
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(i * 13 + 1);
    return d;
}

// ---- Pictures and modules ----

Bytes bmp(int w, int h, std::int16_t bits) {
    bmptest::Picture p = bmptest::rgb_picture(w, h, bmptest::distinct);
    if (bits != 24) {
        p.bits = bits;
        // Each byte of the pixel gets the same value, x * 16 + y: pixel (2, 1) is 33, once at 8
        // bits and four times at 32. Pixels stay distinct while x and y are below 16.
        p.pixel = [bits](int x, int y) { return Bytes(static_cast<std::size_t>(bits / 8), static_cast<std::uint8_t>(x * 16 + y)); };
    }
    return bmptest::write_bmp(p);
}

// Takes its own copy of the file and overwrites four bytes in place, little-endian, so nothing
// else in the file is adjusted to the new value.
Bytes with_word(Bytes b, std::size_t at, std::uint32_t v) {
    bmptest::put_le(b, at, v, 4);
    return b;
}

// ---- Firmware ----

void put32(Bytes &b, std::size_t at, std::uint32_t v) {
    // Grows the buffer with zeros when the word ends past it, so that flash_from_kernel() can
    // append a word by writing at the current end.
    if (b.size() < at + 4) b.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The flash from the kernel length word on: the kernel, then a table of
// the given titles with items of the given sizes.
Bytes flash_from_kernel(const Bytes &kernel, const std::vector<std::pair<std::string, std::uint32_t>> &items,
                        std::uint32_t count_word) {
    Bytes f;
    put32(f, 0, static_cast<std::uint32_t>(kernel.size()));
    f.insert(f.end(), kernel.begin(), kernel.end());
    // The table starts on a multiple of 4: a kernel of 5 bytes ends at 9 with its length word, and
    // the table stands at 12.
    f.resize((f.size() + 3) & ~std::size_t{3}, 0);
    std::size_t table = f.size();
    f.insert(f.end(), {'Z', 'o', 'r', 'p'});
    // The count comes from the caller and not from items.size(), so that a seed can claim more
    // entries than it has.
    put32(f, table + 4, count_word);
    for (const auto &[title, size] : items) {
        Bytes entry(36, 0);
        // The title is cut to 32 bytes, with zeros behind a shorter one. A title of 32 characters
        // fills its field and has no NUL before the size word.
        std::memcpy(entry.data(), title.data(), std::min<std::size_t>(title.size(), 32));
        put32(entry, 32, size);
        f.insert(f.end(), entry.begin(), entry.end());
    }
    for (const auto &[title, size] : items) {
        // The fill byte is the title's length, which tells items apart: "modlist" gives 136 bytes
        // of 7. A size of 0 adds nothing.
        Bytes item(size, static_cast<std::uint8_t>(title.size()));
        f.insert(f.end(), item.begin(), item.end());
        // Padding goes behind the item but not into its size word: an item of 50 bytes keeps 50 in
        // the table and takes up 52.
        f.resize((f.size() + 3) & ~std::size_t{3}, 0);
    }
    return f;
}

// ---- The link ----

// A listing record as the link carries it: path, count, entries of a
// 16-byte name and a kind, then active, selected and top.
Bytes listing(const std::vector<std::pair<std::string, std::uint32_t>> &entries, std::uint32_t count,
              std::uint32_t selected, std::uint32_t top) {
    // Room for 1000 entries whatever the count says: 260 bytes up to the first entry, 1000 * 20
    // for the entries and 3 * 4 for the closing words make 20272. More than 1000 entries must not
    // be passed.
    Bytes r(20272, 0);
    std::memcpy(r.data(), "gp:\\", 4);
    put32(r, 256, count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entry i starts at 260 + 20 * i, so entry 2 is at 300 and its kind at 316. A name of 16
        // characters has no NUL behind it.
        std::memcpy(&r[260 + 20 * i], entries[i].first.data(), std::min<std::size_t>(entries[i].first.size(), 16));
        put32(r, 260 + 20 * i + 16, entries[i].second);
    }
    put32(r, 20260, 1);
    put32(r, 20264, selected);
    put32(r, 20268, top);
    return r;
}

Bytes record(const Bytes &r) {
    // The braces matter: they make a vector of the one byte 'R', where parentheses would make as
    // many zero bytes as the letter's code.
    Bytes m{'R'};
    m.insert(m.end(), r.begin(), r.end());
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds SOURCE-DIR\n");
        return 2;
    }
    g_source = argv[1];
    // Everything below fuzz/corpus goes, inputs that other programs put there included, so no seed
    // of an earlier run stays behind under a name no longer written.
    fs::remove_all(g_source / "fuzz" / "corpus");

    // Program files.
    seed("fxe", "plain.fxe", fxe_plain());
    seed("fxe", "animated.fxe", fxe_animated());
    seed("fxe", "elf-code.fxe", fxe_elf());
    seed("fxe", "no-key.fxe", fxe_short_key());
    seed("gxf", "icon-4x2.gxf", gxf(4, 2, "Gxf title"));
    seed("gxf", "icon-10x10.gxf", gxf(10, 10, "Clock"));
    // The length of 44 carries the title past its inner NUL: 41 characters, the NUL, the x and the
    // literal's own closing NUL.
    seed("gxf", "icon-48x48.gxf", gxf(48, 48, std::string("A title longer than thirty-two characters\0x", 44)));
    seed("gxe", "one-frame.gxe", gxe(1, 32, 32, image("racer")));
    seed("gxe", "two-frames-10x10.gxe", gxe(2, 10, 10, image("racer")));
    // 0xFFF0 is -16 when the 16-bit width is read as signed. No program follows the icon.
    seed("gxe", "negative-size.gxe", gxe(1, 0xFFF0, 8, {}));
    seed("gxb", "hello.gxb", image("hello"));
    seed("gxb", "calc.axf", progfiles::make_axf(image("calc")));
    seed("gxb", "elf-header-only.axf", progfiles::elf_header());
    seed("bin", "firmware.bin", progfiles::make_firmware(image("menu")));
    seed("bin", "marked-short.bin", progfiles::marked_file(32808));
    // The launchfile seeds repeat bytes already given to the fxe, gxf, gxb and bin harnesses, so a
    // change to one of those files belongs in both places.
    seed("launchfile", "puzzle.fxe", fxe_plain());
    seed("launchfile", "clock.gxf", gxf(10, 10, "Clock"));
    seed("launchfile", "hello.gxb", image("hello"));
    seed("launchfile", "calc.axf", progfiles::make_axf(image("calc")));
    seed("launchfile", "marked-short", progfiles::marked_file(32808));

    // Plug-ins and the runtime's parameter file.
    seed("plg", "two-plugins",
         join({named("BMPVIEW.PLG", plugin("bmpview", {"bmp"}, image("bmpview"))),
               named("ALL.PLG", plugin("every file", {}, image("all"))),
               named("LINK.PLG", link_plugin("fxe link", "gp:\\LINK.FXE")), named("~LINK.FXE", fxe_plain())}));
    seed("plg", "link-to-nothing", join({named("LOST.PLG", link_plugin("lost", "gp:\\NONE.FXE"))}));
    Bytes cut = plugin("cut", {"mod"}, image("x"));
    // Cut after encoding, so that the encoder has still worked on the whole image.
    cut.resize(1100);
    seed("plg", "cut-short", join({named("CUT.PLG", cut)}));
    seed("plgd", "with-caller", plgtest::param_file("BMP", "bmpview", "gp:\\PIC.BMP", data_block(), "gp:\\CALLER"));
    seed("plgd", "no-caller", plgtest::param_file("MOD", "modplayer", "gp:\\GPMM\\TUNE.MOD", {}, ""));
    {
        Bytes f = plgtest::param_file("GXE", "GXEBOOT", "gp:\\game\\RACER.GXE", data_block(), "");
        f.resize(f.size() - 2);  // no caller-path flag
        seed("plgd", "no-flag", f);
    }
    seed("plgd", "long-caller", plgtest::param_file("TXT", "viewer", "gp:\\A.TXT", {}, std::string(300, 'c')));

    // The GXE starter and its runner.
    Bytes racer = gxe(1, 32, 32, image("racer"));
    seed("gxeboot", "racer", join({named("RACER.GXE", racer), named("OLD.AXE", racer), named("~SAVES.AXE", {}),
                                   named("SAVE.DAT", text("saved"))}));
    seed("gxeboot", "no-copy-name", join({named("RACER", racer)}));
    seed("axerunner", "one-copy", join({named("RACER.AXE", racer), named("RACER.GXE", racer)}));
    seed("axerunner", "elf-program", join({named("STARS.AXE", gxe(1, 16, 16, progfiles::make_axf(image("stars"))))}));
    seed("axerunner", "two-copies", join({named("A.AXE", racer), named("B.AXE", racer)}));
    seed("axerunner", "copy-and-folder", join({named("A.AXE", racer), named("~B.AXE", {})}));

    // Pictures.
    for (const char *h : {"bmp", "bmpview"}) {
        seed(h, "rgb-4x3.bmp", bmp(4, 3, 24));
        // At 24 bits a row of 5 pixels is 15 bytes and needs one byte of padding, where the row of
        // 4 above is 12 and needs none.
        seed(h, "rgb-5x2.bmp", bmp(5, 2, 24));
        seed(h, "grey-8bit.bmp", bmp(6, 4, 8));
        seed(h, "32bit.bmp", bmp(3, 3, 32));
        // Offset 22 is the height. The rows stay as written for a height of 3, and just the sign
        // changes.
        seed(h, "top-down.bmp", with_word(bmp(4, 3, 24), 22, static_cast<std::uint32_t>(-3)));
        // Offset 18 is the width: the header claims 400 pixels a row over the data of a 2x2
        // picture.
        seed(h, "wide-claim.bmp", with_word(bmp(2, 2, 24), 18, 400));
    }

    // Music.
    seed("modplayer", "tiny.mod", modtest::write_mod({}));
    modtest::Tune old;
    old.mk = false;
    old.title = "fifteen samples";
    seed("modplayer", "fifteen-samples.mod", modtest::write_mod(old));
    seed("modplayer", "other-tracker.s3m", modtest::write_s3m());

    // Firmware images.
    Bytes kernel = image("menu");
    seed("modules", "two-entries", flash_from_kernel(kernel, {{"modlist", 136}, {"rStart sound", 50}}, 2));
    seed("modules", "no-entries", flash_from_kernel(kernel, {}, 0));
    seed("modules", "full-title",
         flash_from_kernel(kernel, {{std::string(32, 'T'), 8}, {"second", 4}, {"third", 0}}, 3));
    // One entry stands behind a count of 100000, so a reader that trusts the count runs off the
    // end of the data.
    seed("modules", "count-too-large", flash_from_kernel(kernel, {{"one", 4}}, 100000));
    // The parts stand in the order the romforge harness reads them: the entry lines, the bios, the
    // kernel, then one file for each entry line that is not an option.
    seed("romforge", "kernel-module-resource",
         join({text("m modlist\nr rStart sound\n-v"), text("BIOS"), kernel, image("modlist"), text("a resource")}));
    // Without titles the expected names come from the entry's index: mod00, mod01 and mod02,
    // resources counted along with modules. The bios is empty.
    seed("romforge", "default-titles", join({text("m\nm\nr"), {}, kernel, image("a"), image("b"), text("r")}));
    seed("romforge", "long-title", join({text("r " + std::string(40, 'L')), text("bios"), kernel, text("x")}));

    // The link's peer: the handshake, the peer's request, its listing.
    Bytes peer_list = listing({{"FROMPEER", 2}, {"PEER.FXE", 3}, {"..", 1}, {"Z.TXT", 0}}, 4, 1, 0);
    seed("radiolink", "handshake-only", join({text("B\x01\x01")}));
    seed("radiolink", "exchange", join({text("B\x01\x01\x02\x03"), record(peer_list)}));
    // Selected and top lie far beyond the two entries, though still below the record's room of
    // 1000.
    seed("radiolink", "scrolled-listing",
         join({text("B\x01\x01\x03"), record(listing({{"A", 0}, {"B", 2}}, 2, 900, 999))}));
    // 1001 is one more than the entries the record has room for.
    seed("radiolink", "listing-too-long", join({text("B\x01\x01\x03"), record(listing({}, 1001, 0, 0))}));

    // Texts of gpsim.
    seed("keyscript", "tour.keys", art("sample/tour.keys"));
    seed("keyscript", "example.keys",
         text("wait 3000        # the intro\npress RIGHT\npress RIGHT\nshot second-entry\nhold L+R 300\nwait 500\n"
              "shot options\nend\n"));
    seed("keyscript", "numbers.keys", text("at 100\nhold 0x090 20\npress start+select\nat 5000\nshot final\n"));
    // The 26 bytes take in the NUL before "options" and the lines after it; without the length the
    // text would end at "shot ".
    seed("keyscript", "shot-name-with-nul.keys", text(std::string("wait 10\nshot \0options\nend\n", 26)));
    seed("cardchip", "maker.chip", text("# the other maker\nmaker=0x98\ndevice=0x79\nthird=0xA5\n"));
    seed("cardchip", "id.chip", text("id=00112233445566778899aabbccddeeff\nspare=55 AA FF FF FF FF FF FF\n"));
    seed("cardchip", "area.chip", text("area=" + std::string(512, 'e') + "\n"));

    // Artwork.
    seed("picconv", "picture-raw", join({text("raw\np deco1 12x12"), art("menu/art/deco1.png")}));
    seed("picconv", "picture-source", join({text("p gplogo 32x32"), art("menu/art/gplogo.png")}));
    seed("picconv", "clip-raw", join({text("raw\nc alert 505"), art("menu/art/sound_alert.wav")}));
    // The picture and clip files follow in the order of their lines in the first part.
    seed("picconv", "picture-and-clip",
         join({text("raw\np snake 24x24\nc click 505"), art("sample/art/snake.png"), art("menu/art/sound_launcherchoice.wav")}));
    return 0;
}
