// picconv: turns the artwork of the console programs into C++ arrays.
//
//   picconv -o OUT.cpp --include HEADER
//           [--picture NAME WxH FILE.png]... [--clip NAME BYTES FILE.wav]...
//   picconv --raw -o OUT.bin [--picture NAME WxH FILE.png]... [--clip ...]...
//
// With --raw the output is the items' bytes one after the other, as the
// console keeps them, for files that are not compiled in (resources of a
// firmware image, icons of program files).
//
// A picture must be exactly W x H pixels, H a multiple of 4, and every pixel
// a colour of the console's 3-3-2 palette (index = r * 32 + g * 4 + b; the
// levels of r and g are round(v * 255 / 7), of b round(v * 255 / 3)) or fully
// transparent, which becomes the transparent index 239. It is written column
// by column from the left, each column from its bottom pixel up.
//
// A clip must be a PCM WAV file, mono, 8 bits, 11,025 samples a second, of
// exactly BYTES samples.
//
// Anything that does not fit is refused with a message and status 1, and
// no output is written.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// This is 7 * 32 + 3 * 4 + 3, the index that opaque #ff6dff also maps to.
constexpr int kTransparent = 239;
constexpr std::uint32_t kClipRate = 11025;

// One --picture or --clip request. The picture flag decides which fields count: width and height
// for a picture, bytes for a clip.
struct Item {
    bool picture = true;
    std::string name;
    int width = 0;
    int height = 0;
    std::uint64_t bytes = 0;  // clips
    std::string file;
};

// The items keep their command-line order, which is also their order in the output.
struct Options {
    bool raw = false;
    std::string out;
    std::string header;
    std::vector<Item> items;
};

int usage() {
    std::fputs(
        "usage: picconv -o OUT.cpp --include HEADER\n"
        "               [--picture NAME WxH FILE.png]... [--clip NAME BYTES FILE.wav]...\n"
        "       picconv --raw -o OUT.bin [--picture NAME WxH FILE.png]... [--clip NAME BYTES FILE.wav]...\n",
        stderr);
    return 2;
}

// Returns false so that a converter can report and give up in one statement.
bool fail(const std::string &what) {
    std::fprintf(stderr, "picconv: %s\n", what.c_str());
    return false;
}

// The name becomes the name of a C++ array, so it can't be empty or start with a digit: clip_1
// passes, 1clip does not. Raw output is held to the same rule, although no name is written there.
bool valid_identifier(const std::string &s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::optional<std::uint64_t> parse_number(const std::string &s) {
    // Nine digits give at most 999,999,999, so the sum below can't overflow and the value also
    // fits an int.
    if (s.empty() || s.size() > 9) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// Splits at the first x, so 16x8 gives 16 and 8, while 16x8x2 fails because 8x2 is not a number.
// Both sides must be 1 to 4096, and w and h are set only on success.
bool parse_size(const std::string &s, int *w, int *h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    auto a = parse_number(s.substr(0, x));
    auto b = parse_number(s.substr(x + 1));
    if (!a || !b || *a == 0 || *b == 0 || *a > 4096 || *b > 4096) return false;
    *w = static_cast<int>(*a);
    *h = static_cast<int>(*b);
    return true;
}

bool parse_args(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Checks that n values follow the option. If they don't, the chain below falls through to
        // its final refusal.
        auto more = [&](int n) { return i + n < argc; };
        if (a == "--raw") {
            o->raw = true;
        } else if (a == "-o" && more(1)) {
            o->out = argv[++i];
        } else if (a == "--include" && more(1)) {
            o->header = argv[++i];
        } else if (a == "--picture" && more(3)) {
            Item it;
            it.name = argv[++i];
            if (!parse_size(argv[++i], &it.width, &it.height)) return false;
            it.file = argv[++i];
            o->items.push_back(it);
        } else if (a == "--clip" && more(3)) {
            Item it;
            it.picture = false;
            it.name = argv[++i];
            auto n = parse_number(argv[++i]);
            if (!n || *n == 0) return false;
            it.bytes = *n;
            it.file = argv[++i];
            o->items.push_back(it);
        } else {
            return false;
        }
    }
    // The last test asks for exactly one of --raw and --include: C++ output needs a header to
    // include, and raw output has no place for one.
    if (o->out.empty() || o->items.empty() || (o->header.empty() != o->raw)) return false;
    for (const Item &it : o->items)
        if (!valid_identifier(it.name)) return false;
    return true;
}

// ---- Pictures --------------------------------------------------------------

int level(int v, int max) { return (v * 255 * 2 + max) / (2 * max); }

// Palette index of an exact palette colour, or -1.
int palette_index(int r, int g, int b) {
    int ri = -1, gi = -1, bi = -1;
    // The match is exact, with no nearest colour. The levels for red and green come out as 0, 36,
    // 73, 109, 146, 182, 219 and 255, those for blue as 0, 85, 170 and 255, so a channel value of
    // 37 leaves its index at -1.
    for (int v = 0; v < 8; ++v) {
        if (level(v, 7) == r) ri = v;
        if (level(v, 7) == g) gi = v;
    }
    for (int v = 0; v < 4; ++v)
        if (level(v, 3) == b) bi = v;
    if (ri < 0 || gi < 0 || bi < 0) return -1;
    // For example, #ff9200 has levels 7, 4 and 0 and gives 7 * 32 + 4 * 4 + 0 = 240.
    return ri * 32 + gi * 4 + bi;
}

// The size checks need only the PNG header, so they come before the pixels are decoded. From a
// successful begin until the finishing read, libpng holds memory for the image, which is why the
// early returns free it.
bool convert_picture(const Item &it, std::vector<std::uint8_t> *out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, it.file.c_str()))
        return fail(it.file + ": not a readable PNG picture (" + image.message + ")");
    if (static_cast<int>(image.width) != it.width || static_cast<int>(image.height) != it.height) {
        png_image_free(&image);
        return fail(it.file + ": is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " pixels, " + it.name + " must be " + std::to_string(it.width) + " x " +
                    std::to_string(it.height));
    }
    if (it.height % 4 != 0) {
        png_image_free(&image);
        return fail(it.file + ": " + it.name + " is " + std::to_string(it.height) +
                    " pixels high; a picture's height must be a multiple of 4");
    }
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it. Asking
    // for RGBA makes every kind of PNG arrive as four bytes a pixel, and the row stride of 0
    // passed below means rows without gaps, as the pixel offset in the loop assumes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::string msg = image.message;
        png_image_free(&image);
        return fail(it.file + ": " + msg);
    }
    const int w = it.width, h = it.height;
    out->assign(static_cast<std::size_t>(w) * h, 0);
    int refused = 0;
    std::string first;
    // Rows arrive from the top, but each column is stored from the bottom. In a picture 2 wide and
    // 4 high, pixel (0, 3) at the bottom left goes to byte 0, (0, 0) at the top left to byte 3,
    // and (1, 3) to byte 4.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t *p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            int index;
            // With alpha 0 the colour bytes don't matter. Partial alpha has no counterpart in the
            // palette, so it is refused like a wrong colour.
            if (p[3] == 0) {
                index = kTransparent;
            } else if (p[3] != 255) {
                index = -1;
            } else {
                index = palette_index(p[0], p[1], p[2]);
            }
            if (index < 0) {
                // Bad pixels are counted to the end, so one message gives the full number, but
                // only the first is described.
                if (refused++ == 0) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "(%d, %d) is #%02x%02x%02x alpha %d", x, y, p[0], p[1], p[2],
                                  p[3]);
                    first = buf;
                }
                continue;
            }
            (*out)[static_cast<std::size_t>(x) * h + (h - 1 - y)] = static_cast<std::uint8_t>(index);
        }
    }
    if (refused)
        return fail(it.file + ": " + std::to_string(refused) +
                    " pixels are not colours of the 3-3-2 palette, the first at " + first);
    return true;
}

// ---- Clips -----------------------------------------------------------------

std::uint32_t le32(const std::uint8_t *p) {
    // The top byte is widened to unsigned before the shift, because a value of 0x80 or more
    // shifted by 24 would not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Walks the chunks of the WAV file until it meets the data chunk, whose bytes become the clip
// unchanged. Other chunks are stepped over, and whatever follows the data is not looked at.
bool convert_clip(const Item &it, std::vector<std::uint8_t> *out) {
    std::ifstream f(it.file, std::ios::binary);
    if (!f) return fail(it.file + ": cannot be read");
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::uint64_t size = d.size();
    if (size < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF" ||
        std::string(d.begin() + 8, d.begin() + 12) != "WAVE")
        return fail(it.file + ": not a WAV file");
    bool have_format = false;
    std::uint64_t pos = 12;
    // A chunk needs 8 bytes for its id and length. A shorter tail ends the walk.
    while (pos + 8 <= size) {
        std::string id(d.begin() + static_cast<long>(pos), d.begin() + static_cast<long>(pos + 4));
        std::uint64_t length = le32(&d[pos + 4]);
        std::uint64_t body = pos + 8;
        // Both terms are 64 bits wide, so even a length of 0xFFFFFFFF can't wrap round and pass
        // the test.
        if (body + length > size) return fail(it.file + ": chunk '" + id + "' runs past the end of the file");
        if (id == "fmt ") {
            if (length < 16) return fail(it.file + ": format chunk too short");
            const std::uint8_t *p = &d[body];
            // The fields are the coding at offset 0 (1 is PCM), the channels at 2, the rate at 4
            // and the bits per sample at 14.
            if (le16(p) != 1 || le16(p + 2) != 1 || le32(p + 4) != kClipRate || le16(p + 14) != 8)
                return fail(it.file + ": must be PCM, mono, 8 bits, 11025 samples a second");
            have_format = true;
        } else if (id == "data") {
            // Only a checked format makes the chunk length equal to the number of samples, one
            // byte each, so the format has to come first.
            if (!have_format) return fail(it.file + ": data before the format chunk");
            if (length != it.bytes)
                return fail(it.file + ": holds " + std::to_string(length) + " samples, " + it.name + " must be " +
                            std::to_string(it.bytes));
            out->assign(d.begin() + static_cast<long>(body), d.begin() + static_cast<long>(body + length));
            return true;
        }
        // Chunks are padded to an even length, and the pad byte is not counted: a body of 5 bytes
        // moves the position on by 6.
        pos = body + length + (length & 1);
    }
    return fail(it.file + ": no sample data");
}

// ---- Output ----------------------------------------------------------------

void write_array(std::ostream &os, const Item &it, const std::vector<std::uint8_t> &bytes) {
    os << "\n// " << it.name << ": ";
    if (it.picture)
        os << it.width << " x " << it.height << " pixels";
    else
        os << bytes.size() << " samples";
    // Only the file name is written, so the output is the same whichever folder the artwork is
    // read from.
    os << ", from " << std::filesystem::path(it.file).filename().string() << "\n";
    // A const array at namespace scope would be private to its own file, and extern makes it
    // visible to the linker.
    os << "alignas(4) extern const u8 " << it.name << "[" << bytes.size() << "] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        os << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
    }
    os << "\n};\n";
}

// The whole output is built in memory, written to a .tmp file beside the target and then renamed
// over it. An existing output therefore stays as it was until the new one is complete.
bool write_output(const Options &o, const std::vector<std::vector<std::uint8_t>> &data) {
    std::ostringstream os;
    if (o.raw) {
        for (const auto &bytes : data)
            os.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    } else {
        os << "// Generated by picconv from the artwork; edit the artwork, not this file.\n";
        os << "#include \"" << o.header << "\"\n";
        for (std::size_t i = 0; i < o.items.size(); ++i) write_array(os, o.items[i], data[i]);
    }
    std::string tmp = o.out + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << os.str();
        // Closing flushes the stream, so the test after it also sees errors from the last write.
        f.close();
        if (!f) return fail(o.out + ": cannot be written");
    }
    std::error_code ec;
    std::filesystem::rename(tmp, o.out, ec);
    if (ec) return fail(o.out + ": " + ec.message());
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    if (!parse_args(argc, argv, &o)) return usage();
    // Entry i holds the bytes of item i, and write_output relies on that pairing.
    std::vector<std::vector<std::uint8_t>> data(o.items.size());
    bool ok = true;
    for (std::size_t i = 0; i < o.items.size(); ++i) {
        const Item &it = o.items[i];
        // The conversion stands before ok, so it runs even after an earlier item has failed, and
        // one run reports the problems of all items.
        ok = (it.picture ? convert_picture(it, &data[i]) : convert_clip(it, &data[i])) && ok;
    }
    // If an item failed, write_output is not called and the old output is left alone.
    if (!ok || !write_output(o, data)) return 1;
    return 0;
}
