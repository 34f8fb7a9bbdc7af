// The BMP viewer plug-in on a picture file, started through its parameter
// file with START held: what LCD page 0 shows afterwards, word by word,
// against the picture's pixels as the file holds them (24 bits a pixel
// converted to colour words, other bit counts black), centred, and the
// rest of the page as it was.
#include <algorithm>
#include <cstring>

#include "bmpfile.hpp"
#include "check.hpp"
#include "console/console.h"
#include "console.hpp"
#include "gphost/heap.hpp"
#include "gphost/lcd.hpp"
#include "plg_files.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=16384");

extern "C" void GpMain(void *);

namespace {

using namespace fuzzrig;

// No colour word the viewer makes: its intensity bit is clear.
constexpr std::uint16_t kBefore = 0xAAAA;

std::uint16_t colour_word(std::uint32_t v) {
    std::uint8_t r = v >> 16, g = v >> 8, b = v;
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | 1);
}

// Whether the viewer finds room for the picture (a column of the height
// rounded up to even, two bytes a pixel).
bool shown(const BmpHeader &h) {
    if (h.width <= 0 || h.height <= 0) return false;
    std::int64_t bytes = std::int64_t{h.width} * ((std::int64_t{h.height} + 1) & ~std::int64_t{1}) * 2;
    return bytes <= static_cast<std::int64_t>(gphost::heap::kDefaultArena);
}

void fill_page() {
    std::uint8_t *page = gphost::lcd::page_memory(0);
    for (std::size_t i = 0; i < gphost::kLcdPageBytes; i += 2) std::memcpy(page + i, &kBefore, 2);
}

// Each pixel of the picture on the screen as it should be, then every other
// pixel as it was: as no colour word the viewer makes is kBefore, the page
// must hold kBefore exactly as often as there are pixels off the picture.
void check_page(const std::optional<BmpHeader> &h, const Bytes &file) {
    bool picture = h && shown(*h);
    std::size_t on_picture = 0;
    if (picture) {
        int dx = (GP_LCD_WIDTH - h->width) / 2, dy = (GP_LCD_HEIGHT - h->height) / 2;
        for (int x = std::max(dx, 0); x < std::min<std::int64_t>(GP_LCD_WIDTH, std::int64_t{dx} + h->width); ++x)
            for (int y = std::max(dy, 0); y < std::min<std::int64_t>(GP_LCD_HEIGHT, std::int64_t{dy} + h->height); ++y) {
                std::uint16_t want = h->bit_count == 24 ? colour_word(bmp_pixel_value(*h, file, x - dx, y - dy)) : 0;
                std::uint16_t got = gphost::lcd::pixel16(0, x, y);
                FUZZ_CHECK(got == want, "screen (%d, %d) shows 0x%04x, want 0x%04x (picture %d x %d, %d bits)", x, y,
                           got, want, h->width, h->height, h->bit_count);
                ++on_picture;
            }
    }
    const auto *page = gphost::lcd::page_memory(0);
    std::size_t before = 0;
    for (std::size_t i = 0; i < gphost::kLcdPageBytes; i += 2) {
        std::uint16_t word;
        std::memcpy(&word, page + i, 2);
        before += word == kBefore;
    }
    FUZZ_CHECK(before == gphost::kLcdPageBytes / 2 - on_picture, "%zu pixels off the picture changed",
               gphost::kLcdPageBytes / 2 - on_picture - before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Kept, {"gpsys"});
    const Bytes file(data, data + size);
    c.put("PIC.BMP", file);
    static const Bytes param = plgtest::param_file("BMP", "bmpview", "gp:\\PIC.BMP", {}, "");
    c.put("gpsys\\param.tmp", param);
    c.hold(GP_KEY_START, 0, UINT64_MAX);
    fill_page();
    gphost::RunResult r = c.run([] { GpMain(nullptr); });
    FUZZ_CHECK(r.reason == gphost::EndReason::Exit, "the viewer did not leave (%s)", r.message.c_str());
    check_page(bmp_header(file), file);
    return 0;
}
