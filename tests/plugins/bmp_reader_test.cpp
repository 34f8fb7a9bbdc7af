// The bmp module: pixels read where the BMP layout puts them, the headers
// it refuses, fields from the file that must not be trusted, and the
// writing side.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bmp.h"
#include "bmp_writer.hpp"
#include "console/console.h"
#include "gphost/card.hpp"
#include "plugin_card.hpp"

using bmptest::Bytes;
using bmptest::Picture;

namespace {

// The value of a pixel of these stored bytes: little-endian, at most four.
u32 value_of(const Bytes &px) {
    // The first byte is the lowest: {0x12, 0x34, 0x56} gives 0x563412. Bytes after the fourth are
    // ignored, which matches what GetPixel returns for wider pixels.
    u32 v = 0;
    for (std::size_t i = 0; i < px.size() && i < 4; ++i) v |= static_cast<u32>(px[i]) << (8 * i);
    return v;
}

// For pictures with a palette: 8 bits give 256 entries, 4 give 16 and 1 gives 2. The index grows
// by 3 to the right and by 1 downwards, so at 8 bits pixel (2, 1) holds 7.
Picture indexed(int width, int height, std::int16_t bits) {
    Picture p;
    p.width = width;
    p.height = height;
    p.bits = bits;
    p.palette_entries = 1u << (bits > 8 ? 8 : bits);
    p.pixel = [bits](int x, int y) { return Bytes{static_cast<std::uint8_t>((x * 3 + y) % (1 << bits))}; };
    return p;
}

// The high digit of each byte tells its place in the pixel and the low digit tells the pixel: at
// 64 bits, pixel (0, 0) is 10 20 30 40 and so on, pixel (1, 0) is 11 21 31 41. This holds while x
// is below 4 and x + 4y below 16, as in the small pictures used here.
Picture bytes_picture(int width, int height, std::int16_t bits) {
    Picture p;
    p.width = width;
    p.height = height;
    p.bits = bits;
    p.pixel = [bits](int x, int y) {
        Bytes px(static_cast<std::size_t>(bits / 8));
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(0x10 * (i + 1) + x + 4 * y);
        return px;
    };
    return p;
}

// Runs reader calls inside a host program run, with the picture on the card as PIC.BMP. Checks
// passed to with_open sit between an open and a close that are themselves checked.
class BmpReader : public plugintest::PluginCard {
protected:
    // Opens gp:\PIC.BMP in a program run and hands the record to fn.
    void with_open(const Bytes &file, const std::function<void(BmpFile &)> &fn) {
        put("PIC.BMP", file);
        auto r = run([&] {
            ASSERT_EQ(GpFatInit(), 0);
            BmpFile bmp;
            // Filled with a non-zero pattern so that a field OpenBitmap forgets to set does not
            // pass as a 0.
            std::memset(&bmp, 0xA5, sizeof bmp);
            ASSERT_EQ(OpenBitmap("gp:\\PIC.BMP", &bmp), 1);
            EXPECT_STREQ(bmp.name, "gp:\\PIC.BMP");
            fn(bmp);
            EXPECT_EQ(CloseBitmap(&bmp), 0);
            // A closed record is recognised by its empty name and its handle 0; the refused files
            // below must leave the same state.
            EXPECT_EQ(bmp.name[0], 0);
            EXPECT_EQ(bmp.handle, 0u);
        });
        // An ASSERT in the lambda leaves the lambda alone and this line still runs; r.returned
        // tells whether the program run itself came to its end.
        EXPECT_TRUE(r.returned) << r.message;
    }
};

}  // namespace

TEST_F(BmpReader, EveryPixelIsReadWhereTheLayoutPutsIt) {
    Picture wide_header = bmptest::rgb_picture(4, 3, bmptest::distinct);
    // With 14 bytes of file header the pixels start at 138 instead of 54, so a reader with a fixed
    // offset would return header bytes as colours.
    wide_header.info_size = 124;  // a longer information header: the data offset counts
    Picture white = bmptest::rgb_picture(2, 2, [](int, int) { return bmptest::Rgb{255, 255, 255}; });
    Picture all_ones = bytes_picture(2, 2, 32);
    // The left pixels read 0xFFFFFFFF although they lie inside, so at 32 bits the value alone does
    // not tell them from a point outside. The right ones read 0x04030201.
    all_ones.pixel = [](int x, int) { return x == 0 ? Bytes{0xFF, 0xFF, 0xFF, 0xFF} : Bytes{1, 2, 3, 4}; };
    struct Case {
        const char *what;
        Picture picture;
        // Empty where the expected value is simply the stored bytes of the pixel. The 4-bit and
        // 1-bit cases supply a function, because there the reader returns 0 whatever the index is.
        std::function<u32(const Picture &, int, int)> expected;
    } cases[] = {
        {"24-bit, 3 x 2: 3 bytes of padding a row", bmptest::rgb_picture(3, 2, bmptest::distinct), nullptr},
        {"24-bit, 5 x 1", bmptest::rgb_picture(5, 1, bmptest::distinct), nullptr},
        {"24-bit, 4 x 3 behind a 124-byte header", wide_header, nullptr},
        {"24-bit white: 0x00FFFFFF", white, nullptr},
        {"8-bit: the palette index", indexed(5, 3, 8), nullptr},
        {"16-bit: two bytes", bytes_picture(3, 2, 16), nullptr},
        {"32-bit: four bytes, all-FF like a point outside", all_ones, nullptr},
        {"4-bit: no whole bytes, every pixel 0", indexed(5, 2, 4), [](const Picture &, int, int) { return 0u; }},
        {"1-bit: every pixel 0", indexed(9, 2, 1), [](const Picture &, int, int) { return 0u; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Picture &p = c.picture;
        with_open(bmptest::write_bmp(p), [&](BmpFile &bmp) {
            EXPECT_EQ(bmp.width, p.width);
            EXPECT_EQ(bmp.height, p.height);
            EXPECT_EQ(bmp.bitCount, p.bits);
            EXPECT_EQ(bmp.dataOffset, bmptest::data_offset(p));
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    u32 want = c.expected ? c.expected(p, x, y) : value_of(p.pixel(x, y));
                    EXPECT_EQ(GetPixel(&bmp, x, y), want) << x << "," << y;
                }
        });
    }
}

TEST_F(BmpReader, PointsOutsideThePicture) {
    with_open(bmptest::write_bmp(bmptest::rgb_picture(3, 2, bmptest::distinct)), [](BmpFile &bmp) {
        // One step beyond each edge of a 3 x 2 picture, and past two opposite corners. Valid x are
        // 0 to 2, valid y 0 to 1.
        struct {
            int x, y;
        } outside[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {-1, -1}, {3, 2}};
        for (auto o : outside) {
            u8 rgb[3] = {9, 9, 9};
            EXPECT_EQ(GetPixel(&bmp, o.x, o.y), BMP_OUTSIDE) << o.x << "," << o.y;
            EXPECT_EQ(GetRGBPixel(&bmp, o.x, o.y, rgb), BMP_OUTSIDE);
            EXPECT_EQ(rgb[0] | rgb[1] << 8 | rgb[2] << 16, 0x090909) << "left untouched";
        }
        u8 rgb[3] = {0, 0, 0};
        bmptest::Rgb c = bmptest::distinct(2, 1);
        // The result carries red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, while the
        // array is filled in the order red, green, blue. The file itself stores blue first.
        EXPECT_EQ(GetRGBPixel(&bmp, 2, 1, rgb), static_cast<u32>(c.r << 16 | c.g << 8 | c.b));
        EXPECT_EQ(rgb[0], c.r);
        EXPECT_EQ(rgb[1], c.g);
        EXPECT_EQ(rgb[2], c.b);
    });
    // Rows stored top-down (a negative height) lie outside whatever y is.
    Picture top_down = bmptest::rgb_picture(3, -2, bmptest::distinct);
    // The file still opens; it is the pixel calls that answer BMP_OUTSIDE, since no y is both at
    // least 0 and below -2.
    with_open(bmptest::write_bmp(top_down), [](BmpFile &bmp) {
        for (int y : {0, 1, -1, -2}) EXPECT_EQ(GetPixel(&bmp, 0, y), BMP_OUTSIDE) << y;
    });
}

TEST_F(BmpReader, HeadersThatAreRefusedLeaveTheRecordEmpty) {
    const Bytes good = bmptest::write_bmp(bmptest::rgb_picture(3, 2, bmptest::distinct));
    // Works on a copy, so each case differs from the good file in one byte and a refusal can be
    // put down to that byte.
    auto patched = [&](std::size_t at, std::uint8_t v) {
        Bytes f = good;
        f[at] = v;
        return f;
    };
    // The headers take 14 + 40 = 54 bytes. A cut to 53 is the longest file refused for its length;
    // the next test shows that 54 is accepted.
    auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<long>(n)); };
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"signature B A", patched(1, 'A')},
        {"signature b m", patched(0, 'b')},
        {"reserved word not 0 (first half)", patched(6, 1)},
        {"reserved word not 0 (second half)", patched(9, 0x80)},
        {"only B M", cut(2)},
        {"cut inside the information header", cut(30)},
        {"one byte short of the headers", cut(53)},
        {"empty", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put("PIC.BMP", c.file);
        run([&] {
            ASSERT_EQ(GpFatInit(), 0);
            BmpFile bmp;
            std::memset(&bmp, 0xA5, sizeof bmp);
            EXPECT_EQ(OpenBitmap("gp:\\PIC.BMP", &bmp), 0);
            EXPECT_EQ(bmp.name[0], 0);
            EXPECT_EQ(bmp.handle, 0u);
            // The file did open before its headers were found wrong, so the refusal has to close
            // it; the caller has no handle left to do that with.
            EXPECT_TRUE(gphost::card::open_file_list().empty()) << "closed again";
        });
    }
    // A file that does not open leaves the record's name as it was.
    run([&] {
        ASSERT_EQ(GpFatInit(), 0);
        BmpFile bmp;
        // A name is put in first to tell the two failures apart: a bad header empties it, a file
        // that cannot be opened leaves it as it was.
        std::strcpy(bmp.name, "gp:\\OLD.BMP");
        EXPECT_EQ(OpenBitmap("gp:\\NONE.BMP", &bmp), 0);
        EXPECT_STREQ(bmp.name, "gp:\\OLD.BMP");
    });
}

TEST_F(BmpReader, SizesFromTheFileAreNotTrusted) {
    // The headers alone: accepted, every pixel the file does not hold is 0.
    Picture empty = bmptest::rgb_picture(2, 2, bmptest::distinct);
    Bytes headers = bmptest::write_bmp(empty);
    headers.resize(54);
    with_open(headers, [](BmpFile &bmp) {
        EXPECT_EQ(GetPixel(&bmp, 0, 0), 0u);
        EXPECT_EQ(GetPixel(&bmp, 1, 1), 0u);
    });
    // Cut inside the first row stored (the bottom row): a pixel cut in two
    // keeps the bytes that are there.
    Picture cut = bmptest::rgb_picture(3, 2, [](int x, int) { return bmptest::Rgb{0x30, 0x20, static_cast<std::uint8_t>(0x10 + x)}; });
    Bytes cut_file = bmptest::write_bmp(cut);
    // Leaves one whole pixel and two bytes of the next. Row y = 1 is stored first: 10 20 30 reads
    // 0x302010, then 11 20 without its red byte reads 0x002011. Pixel (2, 1) and the whole of row
    // 0 lie beyond the end and read 0.
    cut_file.resize(54 + 3 + 2);
    with_open(cut_file, [](BmpFile &bmp) {
        EXPECT_EQ(GetPixel(&bmp, 0, 1), 0x302010u);
        EXPECT_EQ(GetPixel(&bmp, 1, 1), 0x002011u);
        EXPECT_EQ(GetPixel(&bmp, 2, 1), 0u);
        EXPECT_EQ(GetPixel(&bmp, 0, 0), 0u);
    });
    // Bit counts whose pixels do not fit a value: at most four bytes are
    // read; a negative bit count reads none.
    struct BitCase {
        // The file keeps its 64-bit data and only the header changes. At 64 bits the second pixel
        // starts 8 bytes on, at 11 21 31 41. At 0x7FFF a pixel counts 32767 / 8 = 4095 bytes, so
        // the second one lies far beyond the 16 bytes stored and reads 0.
        std::int16_t bits;
        u32 first, second;
    } bit_cases[] = {{64, 0x40302010, 0x41312111}, {0x7FFF, 0x40302010, 0}, {-8, 0, 0}, {-32768, 0, 0}};
    for (const BitCase &c : bit_cases) {
        SCOPED_TRACE(c.bits);
        Bytes f = bmptest::write_bmp(bytes_picture(2, 1, 64));
        // The bit count is the two bytes at offset 28. The cast keeps the bit pattern of a
        // negative count: -8 is stored as 0xFFF8.
        bmptest::put_le(f, 28, static_cast<std::uint16_t>(c.bits), 2);
        with_open(f, [&](BmpFile &bmp) {
            EXPECT_EQ(GetPixel(&bmp, 0, 0), c.first);
            u8 rgb[3];
            EXPECT_EQ(GetRGBPixel(&bmp, 1, 0, rgb), c.second);
        });
    }
    // Rows too long for a seek to reach: the pixels there read 0.
    Bytes huge = bmptest::write_bmp(bmptest::rgb_picture(2, 2, bmptest::distinct));
    // Offset 18 is the width. At three bytes a pixel a row now takes about 6.4 GB, more than a
    // 32-bit offset can hold. The bottom row, y = 1, comes first, so its last pixel is out of
    // reach, and so is all of row 0 behind it.
    bmptest::put_le(huge, 18, 0x7FFFFFFF, 4);
    with_open(huge, [](BmpFile &bmp) {
        EXPECT_EQ(GetPixel(&bmp, 0x7FFFFFFE, 1), 0u);
        EXPECT_EQ(GetPixel(&bmp, 0, 0), 0u);  // the top row lies beyond 2 GB
    });
}

// A header whose pixel positions do not fit 64 bits: width 922,746,880 at
// 256 bits gives rows of 29,527,900,160 bytes, and 400,000,000 rows below
// the top one run past 2^63. Such a position, wrapped, would land on the
// byte behind the header; the pixel operations must neither read nor
// write there.
TEST_F(BmpReader, PixelPositionsBeyond64BitsAreNeverReached) {
    const Bytes header = testutil::read_file(std::string(GP_SOURCE_DIR) + "/tests/plugins/fixtures/bmp_position_overflow.bmp");
    ASSERT_EQ(header.size(), 54u);
    Bytes file = header;
    for (std::uint8_t b : {0x11, 0x22, 0x33, 0x44}) file.push_back(b);  // what a wrapped position would reach
    const int y = 671154175 - 400000000;
    with_open(file, [&](BmpFile &bmp) {
        EXPECT_EQ(bmp.width, 922746880);
        EXPECT_EQ(bmp.bitCount, 256);
        EXPECT_EQ(GetPixel(&bmp, 0, y), 0u);
        u8 rgb[3] = {9, 9, 9};
        EXPECT_EQ(GetRGBPixel(&bmp, 0, y, rgb), 0u);
        EXPECT_EQ(rgb[0], 0);
        EXPECT_EQ(GetPixel(&bmp, 0, 671154175), 0x44332211u) << "the bottom row stands behind the header";
    });
    // The same record with its file open for writing: nothing is written.
    put("PIC.BMP", header);
    run([&] {
        ASSERT_EQ(GpFatInit(), 0);
        BmpFile bmp;
        ASSERT_EQ(OpenBitmap("gp:\\PIC.BMP", &bmp), 1);
        GpFileClose(bmp.handle);
        ASSERT_EQ(GpFileOpen("gp:\\PIC.BMP", GP_FILE_WRITE, &bmp.handle), 0);
        EXPECT_EQ(SetPixel(&bmp, 0, y, 0x123456), BMP_OUTSIDE);
        const u8 rgb[3] = {1, 2, 3};
        EXPECT_EQ(SetRGBPixel(&bmp, 5, y, rgb), BMP_OUTSIDE);
        CloseBitmap(&bmp);
    });
    EXPECT_EQ(get("PIC.BMP"), header);
}

// Path and destination are the same memory here, so OpenBitmap must not clear or overwrite the
// name before it has finished with the path.
TEST_F(BmpReader, TheRecordsOwnNameCanBeItsPath) {
    put("PIC.BMP", bmptest::write_bmp(bmptest::rgb_picture(1, 1, bmptest::distinct)));
    run([&] {
        ASSERT_EQ(GpFatInit(), 0);
        BmpFile bmp;
        std::strcpy(bmp.name, "gp:\\PIC.BMP");
        EXPECT_EQ(OpenBitmap(bmp.name, &bmp), 1);
        EXPECT_STREQ(bmp.name, "gp:\\PIC.BMP");
        CloseBitmap(&bmp);
    });
}

TEST_F(BmpReader, CreateBitmapWritesTheHeadersAndAWhiteArea) {
    // What the file must hold: a 3 x 2 picture, white but for two pixels,
    // rows padded with FF.
    Picture want = bmptest::rgb_picture(3, 2, [](int x, int y) {
        if (x == 0 && y == 0) return bmptest::Rgb{0x12, 0x34, 0x56};
        if (x == 2 && y == 1) return bmptest::Rgb{1, 2, 3};
        return bmptest::Rgb{255, 255, 255};
    });
    // CreateBitmap fills the whole pixel area with FF, so the three padding bytes after each
    // 9-byte row are FF as well, where the writer is told so explicitly.
    want.padding = 0xFF;
    const Bytes expected = bmptest::write_bmp(want);
    // CreateBitmap needs the file to exist. The ten old bytes must be gone afterwards, which the
    // comparison with the expected file shows.
    put("NEW.BMP", Bytes(10, 0x77));
    run([&] {
        ASSERT_EQ(GpFatInit(), 0);
        BmpFile bmp;
        std::memset(&bmp, 0, sizeof bmp);
        // The caller supplies the header fields; the signature stays 0 here because CreateBitmap
        // puts in "BM" itself. Two rows of 12 bytes behind 54 bytes of headers make 78, of which
        // 24 are the image size.
        bmp.fileSize = static_cast<u32>(expected.size());
        bmp.dataOffset = 54;
        bmp.infoSize = 40;
        bmp.width = 3;
        bmp.height = 2;
        bmp.planes = 1;
        bmp.bitCount = 24;
        bmp.imageSize = static_cast<u32>(expected.size() - 54);
        EXPECT_EQ(CreateBitmap("gp:\\NONE.BMP", &bmp), 0) << "an existing file only";
        ASSERT_EQ(CreateBitmap("gp:\\NEW.BMP", &bmp), 1);
        EXPECT_EQ(bmp.signature[0], 'B');
        EXPECT_EQ(bmp.signature[1], 'M');
        EXPECT_EQ(SetPixel(&bmp, 0, 0, 0xAB123456u), 0x123456u) << "bits 24-31 are dropped";
        const u8 rgb[3] = {1, 2, 3};
        EXPECT_EQ(SetRGBPixel(&bmp, 2, 1, rgb), 0x010203u);
        EXPECT_EQ(SetPixel(&bmp, 3, 0, 0), BMP_OUTSIDE) << "no write outside the picture";
        EXPECT_EQ(SetPixel(&bmp, 0, -1, 0), BMP_OUTSIDE);
        EXPECT_EQ(CloseBitmap(&bmp), 0);
    });
    EXPECT_FALSE(has("NONE.BMP"));
    // Compared byte by byte after the close, so this covers the headers, the white area, the
    // padding and both pixels, and that the two refused writes changed nothing.
    EXPECT_EQ(get("NEW.BMP"), expected);

    // A write that fails: the file is closed and the record empty.
    put("NEW.BMP", Bytes(10, 0x77));
    run([&] {
        ASSERT_EQ(GpFatInit(), 0);
        BmpFile bmp;
        std::memset(&bmp, 0, sizeof bmp);
        bmp.dataOffset = 54;
        bmp.width = 3;
        bmp.height = 2;
        // The sixteen writes before this one put out the headers. The number depends on how
        // CreateBitmap splits them, so it must change if headers are written in larger or smaller
        // pieces.
        gphost::card::fail_nth(gphost::kCardWrite, 17);  // the first write of the pixel area
        EXPECT_EQ(CreateBitmap("gp:\\NEW.BMP", &bmp), 0);
        EXPECT_EQ(bmp.name[0], 0);
        EXPECT_EQ(bmp.handle, 0u);
        EXPECT_TRUE(gphost::card::open_file_list().empty());
        // Done inside the run, once the checks are over, so that the fault setting does not
        // outlast this case.
        gphost::card::clear_faults();
    });
}
