// Writes the fixture card of the proof run on the emulated console CPU: real
// program files of every format, plug-ins, pictures and files that are no
// program, beside damaged ones (cut short, bent lengths, wrong marks); and
// the card's index for the console stub layer, which cannot list a host
// folder: the card as the PC's card layer lists it, one line an entry,
// "ATTRIBUTES SIZE PATH", each directory's entries in listing order.
//
// usage: proofcard CARD INDEX FIRMWARE PROGRAM-IMAGE PLUGIN...
//   CARD           the folder to write (emptied first)
//   FIRMWARE       a firmware image for gp:\FIRMWARE.BIN
//   PROGRAM-IMAGE  the image the program files wrap
//   PLUGIN         .PLG files for the plug-in folder gp:\gpsys\plugins
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bmp_writer.hpp"
#include "console/console.h"
#include "gphost/harness.hpp"
#include "progfiles/elf_writer.hpp"
#include "progfiles/firmware_writer.hpp"
#include "progfiles/fxe_writer.hpp"
#include "progfiles/gxe_writer.hpp"
#include "progfiles/gxf_writer.hpp"
#include "testutil.hpp"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using testutil::read_file;
using testutil::write_file;

namespace {

Bytes cut(Bytes data, std::size_t size) {
    data.resize(size < data.size() ? size : data.size());
    return data;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Firmware images, files with and without the kernel's marks, GXB and AXF
// programs and files that are none, in the root.
void write_root_files(const fs::path &card, const Bytes &image, const Bytes &firmware) {
    using namespace progfiles;
    write_file(card / "FIRMWARE.BIN", firmware);
    write_file(card / "SHORT.BIN", cut(firmware, 40000));
    write_file(card / "marks.dat", marked_file(kSecondMarkAt + 2));
    write_file(card / "ONEMARK.DAT", marked_file(kSecondMarkAt + 2, true, false));
    write_file(card / "HELLO.GXB", image);
    write_file(card / "CALC.AXF", make_axf(image));
    write_file(card / "README.TXT", text("Not a program.\n"));
    write_file(card / "EMPTY.FXE", {});
}

// FXE programs: animated and plain, cut in the header and in the code part,
// without a key, with a frame count beyond the file, with other magics.
void write_fxe_files(const fs::path &card, const Bytes &image) {
    using namespace progfiles;
    FxeFile paint;
    paint.app_name = "Paint";
    paint.author = "A. Painter";
    paint.reserved = "v2.1";
    paint.frames = {pattern(kFxeIconBytes, 0x21), pattern(kFxeIconBytes, 0x42), pattern(kFxeIconBytes, 0x63)};
    paint.code = image;
    paint.key = {0x5A, 0x01, 0xC3, 0x7E, 0x99};
    write_file(card / "gpmm" / "PAINT.FXE", paint.bytes());
    FxeFile plain;
    plain.app_name = "A title that fills all of its field";
    plain.code = pattern(300, 3);
    write_file(card / "gpmm" / "plain.fxe", plain.bytes());
    write_file(card / "gpmm" / "CUTHEAD.FXE", cut(paint.bytes(), 600));
    FxeFile long_code = plain;
    long_code.code_length = 100000;
    write_file(card / "gpmm" / "CUTCODE.FXE", long_code.bytes());
    FxeFile no_key = plain;
    no_key.key.clear();
    write_file(card / "gpmm" / "NOKEY.FXE", no_key.bytes());
    FxeFile bad_frames = paint;
    bad_frames.frame_count = 9;
    write_file(card / "gpmm" / "FRAMES.FXE", bad_frames.bytes());
    FxeFile lower = plain;
    lower.magic = "fxe ";
    write_file(card / "gpmm" / "LOWER.FXE", lower.bytes());
    FxeFile wrong = plain;
    wrong.magic = "FXF ";
    write_file(card / "gpmm" / "WRONG.FXE", wrong.bytes());
}

// GXF programs: an icon of a height that is no multiple of 4, one too wide,
// a file cut inside its icon, a long title with a NUL and a bent icon length.
void write_gxf_files(const fs::path &card, const Bytes &image) {
    using namespace progfiles;
    GxfFile clock;
    clock.title = "Clock";
    clock.width = 24;
    clock.height = 18;
    clock.colour = 201;
    clock.icon = pattern(24 * 18, 0x17);
    clock.program = image;
    write_file(card / "gpmm" / "CLOCK.GXF", clock.bytes());
    GxfFile wide = clock;
    wide.width = 40;
    wide.icon = pattern(40 * 18, 0x05);
    write_file(card / "gpmm" / "WIDE.GXF", wide.bytes());
    write_file(card / "gpmm" / "CUT.GXF", cut(clock.bytes(), 100));
    GxfFile long_title = clock;
    long_title.title = std::string("A title of more than thirty-two characters\0hidden", 49);
    long_title.icon_length = 24 * 18 + 1000;
    write_file(card / "gpmm" / "TITLE.GXF", long_title.bytes());
}

// GXE programs: two frames, none, a cut header, a negative width, another
// format word.
void write_gxe_files(const fs::path &card, const Bytes &image) {
    using namespace progfiles;
    GxeFile racer;
    racer.title = "Road Racer";
    racer.text = "Second text of the racer";
    racer.width = 30;
    racer.height = 30;
    racer.frame_count = 2;
    racer.icon = pattern(2 * 1024, 0x31);
    racer.rest = image;
    write_file(card / "game" / "RACER.GXE", racer.bytes());
    GxeFile no_frames = racer;
    no_frames.frame_count = 0;
    write_file(card / "game" / "NOFRAME.GXE", no_frames.bytes());
    write_file(card / "game" / "SHORT.GXE", cut(racer.bytes(), 100));
    GxeFile negative = racer;
    negative.width = 0xFFF0;
    write_file(card / "game" / "NEGATIVE.GXE", negative.bytes());
    GxeFile other = racer;
    other.format = 109;
    write_file(card / "game" / "OTHER.GXE", other.bytes());
}

void write_pictures(const fs::path &card) {
    using namespace bmptest;
    Bytes rgb = write_bmp(rgb_picture(5, 3, distinct));
    write_file(card / "game" / "PIC.BMP", rgb);
    Picture grey;
    grey.width = 6;
    grey.height = -4;
    grey.bits = 8;
    grey.palette_entries = 256;
    grey.pixel = [](int x, int y) { return Bytes{static_cast<std::uint8_t>(x * 40 + y)}; };
    write_file(card / "game" / "GREY.BMP", write_bmp(grey));
    write_file(card / "game" / "CUT.BMP", cut(rgb, 30));
    write_file(card / "game" / "ROWS.BMP", cut(rgb, rgb.size() - 7));
    Bytes unsigned_file = rgb;
    unsigned_file[0] = 'X';
    write_file(card / "game" / "NOTBM.BMP", unsigned_file);
    write_file(card / "game" / "saves" / "SLOT1.SAV", text("saved"));
    fs::create_directories(card / "game" / "saves" / "OLD");
}

void write_plugins(const fs::path &card, const std::vector<fs::path> &plugins) {
    fs::path dir = card / "gpsys" / "plugins";
    Bytes last;
    for (const fs::path &p : plugins) {
        last = read_file(p);
        write_file(dir / p.filename(), last);
    }
    write_file(dir / "CUT.PLG", cut(last, 200));
    write_file(dir / "EMPTY.PLG", {});
    write_file(dir / "NOTES.TXT", text("not a plug-in"));
}

// The card's entries through the PC's card layer, written depth first.
void write_index(std::ostream &out, const std::string &dir) {
    u32 count = 0;
    if (GpDirEnumNum(dir.c_str(), &count) != 0) return;
    for (u32 i = 0; i < count; ++i) {
        char slot[GP_DIR_SLOT_SIZE] = {};
        if (GpDirEnumList(dir.c_str(), i, 1, slot, nullptr) != 0) continue;
        std::string name(slot);
        if (name == "." || name == "..") continue;
        std::string path = dir + name;
        GpFileAttrRecord attr{};
        if (GpFileAttr(path.c_str(), &attr) != 0) continue;
        char line[32];
        std::snprintf(line, sizeof line, "%x %u ", attr.attributes, attr.size);
        out << line << path << "\n";
        if (attr.attributes & GP_ATTR_DIRECTORY) write_index(out, path + "\\");
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        std::cerr << "usage: proofcard CARD INDEX FIRMWARE PROGRAM-IMAGE PLUGIN...\n";
        return 2;
    }
    fs::path card = argv[1];
    std::error_code ec;
    fs::remove_all(card, ec);
    fs::create_directories(card);
    Bytes firmware = read_file(argv[3]);
    Bytes image = read_file(argv[4]);
    if (firmware.empty() || image.empty()) {
        std::cerr << "proofcard: cannot read " << argv[3] << " or " << argv[4] << "\n";
        return 1;
    }
    write_root_files(card, image, firmware);
    write_fxe_files(card, image);
    write_gxf_files(card, image);
    write_gxe_files(card, image);
    write_pictures(card);
    write_plugins(card, std::vector<fs::path>(argv + 5, argv + argc));

    std::ofstream index(argv[2]);
    gphost::Harness h;
    h.set_card_dir(card.string());
    h.run([&] {
        GpFatInit();
        write_index(index, "gp:\\");
    });
    return index.good() ? 0 : 1;
}
