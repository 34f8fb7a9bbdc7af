// The bmp module on a picture file: OpenBitmap's header record, GetPixel
// and GetRGBPixel at the picture's corners, its middle, points of the
// input's own choosing and points just outside, then SetPixel through a
// handle open for writing at two corners (the file must change there and
// nowhere else), on the file's bytes as the card holds them.
#include <sys/stat.h>

#include <cstring>

#include "bmp.h"
#include "bmpfile.hpp"
#include "check.hpp"
#include "console.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=16384");

namespace {

using namespace fuzzrig;

const std::string kName = "PIC.BMP";

void check_record(const BmpFile &b, const BmpHeader &h, const std::string &path) {
    FUZZ_CHECK(b.handle != 0 && has_nul(b.name, sizeof b.name) && path == b.name, "record name \"%.256s\"", b.name);
    FUZZ_CHECK(b.signature[0] == 'B' && b.signature[1] == 'M' && b.reserved == 0, "signature or reserved word");
    FUZZ_CHECK(b.fileSize == h.file_size && b.dataOffset == h.data_offset && b.infoSize == h.info_size &&
                   b.width == h.width && b.height == h.height && b.planes == h.planes && b.bitCount == h.bit_count &&
                   b.compression == h.compression && b.imageSize == h.image_size &&
                   b.xResolution == h.x_resolution && b.yResolution == h.y_resolution &&
                   b.coloursUsed == h.colours_used && b.coloursImportant == h.colours_important,
               "the header fields differ from the file's (%d x %d, %d bits, data at %u)", b.width, b.height,
               b.bitCount, b.dataOffset);
}

bool inside(const BmpHeader &h, std::int64_t x, std::int64_t y) {
    return x >= 0 && x < h.width && y >= 0 && y < h.height;
}

// Points to look at, each within the range of an int.
std::vector<std::pair<int, int>> points(const BmpHeader &h, const Bytes &file) {
    std::int64_t w = h.width, hh = h.height;
    std::uint32_t mix = 2166136261u;
    for (std::uint8_t b : file) mix = (mix ^ b) * 16777619u;
    std::vector<std::pair<std::int64_t, std::int64_t>> all = {
        {0, 0}, {w - 1, 0}, {0, hh - 1}, {w - 1, hh - 1}, {w / 2, hh / 2}, {-1, 0}, {0, -1}, {w, 0}, {0, hh},
        {w > 0 ? mix % w : 0, hh > 0 ? (mix >> 7) % hh : 0}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    std::vector<std::pair<int, int>> out;
    for (auto [x, y] : all)
        if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
            out.push_back({static_cast<int>(x), static_cast<int>(y)});
    return out;
}

void check_pixels(BmpFile *b, const BmpHeader &h, const Bytes &file) {
    for (auto [x, y] : points(h, file)) {
        u32 want = inside(h, x, y) ? bmp_pixel_value(h, file, x, y) : BMP_OUTSIDE;
        u32 got = GetPixel(b, x, y);
        FUZZ_CHECK(got == want, "GetPixel(%d, %d) = 0x%08x, want 0x%08x", x, y, got, want);
        u8 rgb[3] = {0x77, 0x77, 0x77};
        FUZZ_CHECK(GetRGBPixel(b, x, y, rgb) == want, "GetRGBPixel(%d, %d)", x, y);
        if (want == BMP_OUTSIDE)
            FUZZ_CHECK(rgb[0] == 0x77 && rgb[1] == 0x77 && rgb[2] == 0x77, "GetRGBPixel(%d, %d) wrote outside", x, y);
        else
            FUZZ_CHECK(rgb[0] == u8(want >> 16) && rgb[1] == u8(want >> 8) && rgb[2] == u8(want),
                       "GetRGBPixel(%d, %d) gave %02x %02x %02x", x, y, rgb[0], rgb[1], rgb[2]);
    }
}

// SetPixel writes blue, green, red where the pixel stands, or nothing.
// Pixels far beyond the end of the file are passed over (the write would
// make a large file).
void check_set_pixel(const BmpFile &opened, const BmpHeader &h, const std::string &path, std::int64_t x,
                     std::int64_t y) {
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
    Console &c = Console::get();
    Bytes before = c.get(kName);
    __int128 at = bmp_pixel_at(h, x, y, bmp_bytes_per_pixel(h));
    bool written = inside(h, x, y) && at <= kBmpSeekLimit;
    if (written && at > static_cast<__int128>(before.size()) + 65536) return;
    GpFileHandle out = 0;
    FUZZ_CHECK(GpFileOpen(path.c_str(), GP_FILE_WRITE, &out) == 0, "the picture does not open for writing");
    BmpFile b = opened;
    b.handle = out;
    u32 got = SetPixel(&b, static_cast<int>(x), static_cast<int>(y), 0x123456);
    GpFileClose(out);
    Bytes want = before;
    if (written) {
        std::size_t p = static_cast<std::size_t>(at);
        if (want.size() < p + 3) want.resize(p + 3, 0);
        want[p] = 0x56;
        want[p + 1] = 0x34;
        want[p + 2] = 0x12;
    }
    FUZZ_CHECK(got == (written ? 0x123456u : BMP_OUTSIDE), "SetPixel(%lld, %lld) gave 0x%08x",
               static_cast<long long>(x), static_cast<long long>(y), got);
    struct stat st {};
    stat(c.host_path(kName).c_str(), &st);
    FUZZ_CHECK(static_cast<std::size_t>(st.st_size) == want.size() && c.get(kName) == want,
               "SetPixel(%lld, %lld) changed the file elsewhere than at %lld (%lld bytes, want %zu)",
               static_cast<long long>(x), static_cast<long long>(y), static_cast<long long>(at),
               static_cast<long long>(st.st_size), want.size());
    c.put(kName, before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    run_on_card_file(kName, data, size, [](const std::string &path, const Bytes &file) {
        BmpFile b;
        std::memset(&b, 0x5A, sizeof b);
        std::optional<BmpHeader> h = bmp_header(file);
        int opened = OpenBitmap(path.c_str(), &b);
        FUZZ_CHECK(opened == (h ? 1 : 0), "OpenBitmap gave %d", opened);
        if (!opened) {
            FUZZ_CHECK(b.name[0] == 0 && b.handle == 0, "a refused picture left the record filled");
            return;
        }
        check_record(b, *h, path);
        check_pixels(&b, *h, file);
        check_set_pixel(b, *h, path, 0, 0);
        check_set_pixel(b, *h, path, std::int64_t{h->width} - 1, std::int64_t{h->height} - 1);
        CloseBitmap(&b);
        FUZZ_CHECK(b.name[0] == 0 && b.handle == 0, "CloseBitmap left the record filled");
        FUZZ_CHECK(gphost::card::open_files() == 0, "files left open");
    });
    return 0;
}
