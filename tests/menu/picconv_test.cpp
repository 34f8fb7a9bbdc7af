// picconv: the artwork converter takes exactly what fits and refuses the
// rest without writing anything.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "testutil.hpp"

namespace {

using testutil::TempDir;

// write_png hands a vector of these straight to libpng as PNG_FORMAT_RGBA, so the four bytes must
// stay in this order with nothing added between or after them.
struct Rgba {
    std::uint8_t r, g, b, a;
};

// The colour of a palette index, as the tool maps it.
Rgba colour(int index) {
    // Scales 0..top to 0..255, rounded to nearest in integers by adding half the divisor: 4 of 7
    // gives (4 * 510 + 7) / 14 = 146.
    auto level = [](int v, int top) { return static_cast<std::uint8_t>((v * 255 * 2 + top) / (2 * top)); };
    // Three bits of red, three of green, two of blue, from the top down: index 239 splits into 7,
    // 3, 3 and gives 255, 109, 255.
    return {level(index >> 5, 7), level((index >> 2) & 7, 7), level(index & 3, 3), 255};
}

// Pixels run row by row from the top with no padding (row stride 0), so the vector must hold w * h
// entries. A failed ASSERT leaves only this helper; the calling test goes on.
void write_png(const std::filesystem::path &path, int w, int h, const std::vector<Rgba> &pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << image.message;
}

// Builds a WAV file in memory. The data chunk's header carries `declared` while `present` samples
// really follow, so a test can make a file that promises more than it holds.
std::vector<std::uint8_t> wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                              std::uint32_t declared, std::size_t present) {
    std::vector<std::uint8_t> d;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        d.push_back(static_cast<std::uint8_t>(v));
        d.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char *t) { d.insert(d.end(), t, t + 4); };
    tag("RIFF");
    // Counts what really follows, including the pad byte, whatever `declared` says: 5 samples give
    // 4 + 8 + 16 + 8 + 5 + 1 = 42.
    put32(static_cast<std::uint32_t>(4 + 8 + 16 + 8 + present + (present & 1)));
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(format);
    put16(channels);
    put32(rate);
    put32(rate * channels * bits / 8);
    put16(static_cast<std::uint16_t>(channels * bits / 8));
    put16(bits);
    tag("data");
    put32(declared);
    // A ramp from 128 to 177 that then starts over, so the tests can predict the samples: the
    // first five are 128 to 132.
    for (std::size_t i = 0; i < present; ++i) d.push_back(static_cast<std::uint8_t>(128 + i % 50));
    // RIFF chunks are padded to an even length; the pad byte is not part of the declared data
    // size.
    if (present & 1) d.push_back(0);
    return d;
}

// The values of array `name` in a generated source.
std::vector<int> array_values(const std::string &source, const std::string &name) {
    std::vector<int> out;
    // The space before and the bracket after make the whole name match, so "pic" is not found
    // inside a longer name. An absent array comes back empty.
    auto at = source.find(" " + name + "[");
    if (at == std::string::npos) return out;
    auto open = source.find('{', at), close = source.find("};", at);
    std::string body = source.substr(open + 1, close - open - 1);
    for (char &c : body)
        if (c == ',') c = ' ';
    // With commas turned to spaces, reading stops at the first thing that is not a decimal number,
    // or at the end of the body.
    std::istringstream in(body);
    int v;
    while (in >> v) out.push_back(v);
    return out;
}

class Picconv : public ::testing::Test {
protected:
    // Every run gets the same output path and header option, followed by the items under test;
    // with no items the tool sees the options alone.
    testutil::Output convert(const std::vector<std::string> &items) {
        std::vector<std::string> args = {"-o", out().string(), "--include", "pictures.h"};
        args.insert(args.end(), items.begin(), items.end());
        return testutil::run(testutil::build_path("bin/picconv"), args);
    }
    std::filesystem::path out() const { return dir / "out.cpp"; }
    TempDir dir;
};

TEST_F(Picconv, WritesPicturesColumnByColumnFromTheBottomAndClipsAsTheyAre) {
    // A 2 x 4 picture with a distinct colour in every pixel, the last one
    // fully transparent.
    std::vector<Rgba> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) px.push_back(colour((y * 2 + x) * 29 + 1));
    // The bottom right pixel. Its colour is not on the palette either, so this also checks that
    // colour is ignored where alpha is 0.
    px.back() = {12, 34, 56, 0};
    write_png(dir / "p.png", 2, 4, px);
    testutil::write_file(dir / "c.wav", wav(1, 1, 11025, 8, 5, 5));

    auto r = convert({"--picture", "pic", "2x4", (dir / "p.png").string(), "--clip", "clip", "5",
                      (dir / "c.wav").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string source = testutil::read_text(out());
    EXPECT_NE(source.find("#include \"pictures.h\""), std::string::npos);
    std::vector<int> expected(8);
    // Each column takes four entries, bottom pixel first: the top left pixel (index 1) lands in
    // entry 3, the one at the bottom left (index 175) in entry 0.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 4; ++y) expected[x * 4 + (3 - y)] = (y * 2 + x) * 29 + 1;
    // Entry 4 is the bottom of the second column, the transparent pixel, which comes out as 239.
    expected[1 * 4 + 0] = 239;
    EXPECT_EQ(array_values(source, "pic"), expected);
    EXPECT_EQ(array_values(source, "clip"), (std::vector<int>{128, 129, 130, 131, 132}));
}

// --raw: the items' bytes one after the other, nothing else.
TEST_F(Picconv, RawOutputIsTheBytesAlone) {
    std::vector<Rgba> px;
    for (int i = 0; i < 8; ++i) px.push_back(colour(i * 30 + 2));
    write_png(dir / "p.png", 2, 4, px);
    // Three samples make the file carry a pad byte; the picture expected right after 130 shows
    // that it is not copied.
    testutil::write_file(dir / "c.wav", wav(1, 1, 11025, 8, 3, 3));
    const std::string raw = (dir / "out.bin").string();
    auto r = testutil::run(testutil::build_path("bin/picconv"),
                           {"--raw", "-o", raw, "--picture", "a", "2x4", (dir / "p.png").string(), "--clip", "b", "3",
                            (dir / "c.wav").string(), "--picture", "c", "2x4", (dir / "p.png").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::uint8_t> picture(8);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 4; ++y) picture[x * 4 + (3 - y)] = static_cast<std::uint8_t>((y * 2 + x) * 30 + 2);
    std::vector<std::uint8_t> want = picture;
    want.insert(want.end(), {128, 129, 130});
    want.insert(want.end(), picture.begin(), picture.end());
    EXPECT_EQ(testutil::read_file(raw), want);
    // A header goes with source output only.
    r = testutil::run(testutil::build_path("bin/picconv"),
                      {"--raw", "-o", raw, "--include", "h.h", "--picture", "a", "2x4", (dir / "p.png").string()});
    // Status 2 is for a command line that is refused, as against 1 for an input file that does not
    // fit.
    EXPECT_EQ(r.status, 2);
}

// Each bad file departs from a valid one in a single respect where possible, so that a refusal
// points to the check named in `why`.
TEST_F(Picconv, RefusesWhatDoesNotFitAndWritesNothing) {
    std::vector<Rgba> good(4 * 4, colour(255));
    write_png(dir / "good.png", 4, 4, good);
    auto off_palette = good;
    off_palette[5] = {10, 20, 30, 255};
    write_png(dir / "colour.png", 4, 4, off_palette);
    auto half = good;
    half[3].a = 128;
    write_png(dir / "alpha.png", 4, 4, half);
    // The item asks for 2x6 too, so the size agrees and only the height rule can refuse it.
    write_png(dir / "tall.png", 2, 6, std::vector<Rgba>(12, colour(0)));
    testutil::write_text(dir / "text.png", "not a picture");
    testutil::write_file(dir / "rate.wav", wav(1, 1, 22050, 8, 8, 8));
    testutil::write_file(dir / "stereo.wav", wav(1, 2, 11025, 8, 8, 8));
    testutil::write_file(dir / "wide.wav", wav(1, 1, 11025, 16, 8, 8));
    testutil::write_file(dir / "float.wav", wav(3, 1, 11025, 8, 8, 8));
    testutil::write_file(dir / "long.wav", wav(1, 1, 11025, 8, 9, 9));
    // The item asks for 1000 samples as the header declares, so the length agrees and only the
    // missing data is left to object to.
    testutil::write_file(dir / "cut.wav", wav(1, 1, 11025, 8, 1000, 8));
    testutil::write_text(dir / "riff.wav", "RIFX....WAVE");

    struct Case {
        const char *why;
        std::vector<std::string> item;
    } cases[] = {
        {"size differs", {"--picture", "p", "4x8", "good.png"}},
        {"colour off the palette", {"--picture", "p", "4x4", "colour.png"}},
        {"partly transparent", {"--picture", "p", "4x4", "alpha.png"}},
        {"height not a multiple of 4", {"--picture", "p", "2x6", "tall.png"}},
        {"not a PNG file", {"--picture", "p", "4x4", "text.png"}},
        {"missing file", {"--picture", "p", "4x4", "none.png"}},
        {"sample rate", {"--clip", "c", "8", "rate.wav"}},
        {"two channels", {"--clip", "c", "8", "stereo.wav"}},
        {"16-bit samples", {"--clip", "c", "8", "wide.wav"}},
        {"not PCM", {"--clip", "c", "8", "float.wav"}},
        {"length differs", {"--clip", "c", "8", "long.wav"}},
        {"chunk past the end", {"--clip", "c", "1000", "cut.wav"}},
        {"not a WAV file", {"--clip", "c", "8", "riff.wav"}},
    };
    for (const Case &c : cases) {
        auto item = c.item;
        // Entry 3 of each item is the bare file name; it gets the directory here, so new cases
        // must keep that position.
        item[3] = (dir / item[3]).string();
        // A good picture beside the bad item: still nothing is written.
        item.insert(item.end(), {"--picture", "ok", "4x4", (dir / "good.png").string()});
        auto r = convert(item);
        EXPECT_EQ(r.status, 1) << c.why;
        EXPECT_FALSE(r.err.empty()) << c.why;
        // The cases share one directory, so a file written by one case would make the later ones
        // fail here as well.
        EXPECT_FALSE(std::filesystem::exists(out())) << c.why;
    }
}

// The PNG exists and is valid, so status 2 comes from the arguments: a malformed size, a name
// starting with a digit, a zero length, no items at all.
TEST_F(Picconv, RejectsABadCommandLine) {
    write_png(dir / "good.png", 4, 4, std::vector<Rgba>(16, colour(3)));
    const std::vector<std::vector<std::string>> lines = {
        {"--picture", "p", "4by4", (dir / "good.png").string()},
        {"--picture", "9p", "4x4", (dir / "good.png").string()},
        {"--clip", "c", "0", (dir / "good.png").string()},
        {},
    };
    for (const auto &l : lines) {
        auto r = convert(l);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(std::filesystem::exists(out()));
    }
}

}  // namespace
