/*
 * Test drawing is judged here by reading the harness's two LCD pages directly, byte by byte.
 * open_screens prepares the pages and the shell's globals, the code under test draws, and the
 * comparison functions then walk an expected row, column or picture over a page. They answer with
 * text, empty for a match, so that a test can compare with "" and have the differing pixels
 * printed. Both page comparisons share one loop, mismatch.
 */
#include "shell_test.hpp"

#include <filesystem>
#include <sstream>

#include "gphost/state.hpp"
#include "gphost/layer.hpp"
#include "gphost/screenshot.hpp"

namespace shelltest {
namespace {

// Columns follow one another, each from the bottom up: with 240 rows, (0, 0) is byte 239 and (1,
// 239) is byte 240. There is no range check, so coordinates that may leave the screen must pass
// on_screen first.
std::size_t index_of(int x, int y) { return static_cast<std::size_t>(x) * SCREEN_HEIGHT + (SCREEN_HEIGHT - 1 - y); }
bool on_screen(int x, int y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

std::string mismatch(int page, bool along_row, int fixed, int from, const std::vector<int> &expected) {
    std::ostringstream out;
    int shown = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        int v = from + static_cast<int>(i);
        int x = along_row ? v : fixed;
        int y = along_row ? fixed : v;
        if (expected[i] == kAny || !on_screen(x, y)) continue;
        int got = page_pixel(page, x, y);
        // The count rises only for a differing pixel, since && stops early on a match. After eight
        // entries the text grows no more, but it stays non-empty.
        if (got != expected[i] && shown++ < 8)
            out << "(" << x << ", " << y << ") is " << got << ", expected " << expected[i] << "; ";
    }
    return out.str();
}

}  // namespace

std::vector<std::uint8_t> &background_buffer() {
    // Static, so the pointer put in background stays valid after open_screens returns. The
    // contents carry over between calls, as nothing here clears them.
    static std::vector<std::uint8_t> buffer(SCREEN_BYTES);
    return buffer;
}

void open_screens(std::uint32_t draw_index) {
    GpLcdSurfaceGet(&screen[0], 0);
    GpLcdSurfaceGet(&screen[1], 1);
    fill_page(0, kGround);
    fill_page(1, kGround);
    nflip = draw_index;
    background = background_buffer().data();
    fond = nullptr;
}

std::uint8_t page_pixel(int page, int x, int y) { return gphost::lasting().lcd.pages[page][index_of(x, y)]; }

std::vector<std::uint8_t> page_copy(int page) {
    const std::uint8_t *p = gphost::lasting().lcd.pages[page];
    return std::vector<std::uint8_t>(p, p + SCREEN_BYTES);
}

void fill_page(int page, int colour) {
    std::uint8_t *p = gphost::lasting().lcd.pages[page];
    std::fill(p, p + SCREEN_BYTES, static_cast<std::uint8_t>(colour));
}

std::uint8_t picture_pixel(const std::uint8_t *picture, int w, int h, int x, int y) {
    (void)w;
    // The stride is the height h, which is why w is not needed.
    return picture[static_cast<std::size_t>(x) * h + (h - 1 - y)];
}

std::vector<int> runs(std::initializer_list<Run> list) {
    std::vector<int> out;
    for (const Run &r : list) out.insert(out.end(), static_cast<std::size_t>(r.count), r.colour);
    return out;
}

std::string row_mismatch(int page, int y, int x0, const std::vector<int> &expected) {
    return mismatch(page, true, y, x0, expected);
}

std::string column_mismatch(int page, int x, int y0, const std::vector<int> &expected) {
    return mismatch(page, false, x, y0, expected);
}

std::string picture_mismatch(int page, const std::uint8_t *picture, int w, int h, int x, int y, int under,
                             int columns) {
    std::ostringstream out;
    int shown = 0;
    // A negative count, the default, means the full width.
    if (columns < 0) columns = w;
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < columns; ++px) {
            if (!on_screen(x + px, y + py)) continue;
            int p = picture_pixel(picture, w, h, px, py);
            int want = p == COLOUR_TRANSPARENT ? under : p;
            int got = page_pixel(page, x + px, y + py);
            if (got != want && shown++ < 8)
                out << "picture pixel (" << px << ", " << py << ") shows " << got << ", expected " << want << "; ";
        }
    }
    return out.str();
}

std::string save_page_png(int page, const std::string &name) {
    std::filesystem::path dir = std::filesystem::path(GP_BUILD_DIR) / "test-shots" / "menu";
    std::filesystem::create_directories(dir);
    std::string path = (dir / (name + ".png")).string();
    std::string error;
    // A failed write is reported as an empty path, which callers test for.
    if (!gphost::shot::write_png(path, gphost::shot::page_image(page), &error)) return "";
    return path;
}

}  // namespace shelltest
