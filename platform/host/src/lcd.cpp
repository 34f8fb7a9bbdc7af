// LCD pages, the page shown and the graphic mode. The pages live in the
// lasting state, so they keep their contents across a hand-over. The LCD
// shows the live memory of the shown page: what is drawn there is shown at
// once, and a screenshot reads the page as it is at that moment. The
// display refreshes 60 times a second of console time; a page flip takes
// effect at the next refresh and returns then, so console time moves on
// as it does on the console. Showing a page with GpSurfaceSet takes
// effect at once.
#include "gphost/lcd.hpp"

#include <cstdio>
#include <cstring>

#include "gphost/layer.hpp"

namespace gphost::lcd {
namespace {

// Refresh k of the display falls on run time ceil(k * 1000 / 60); the
// next one after run time t is the first that is later than t.
std::uint64_t next_refresh(std::uint64_t t) {
    std::uint64_t k = t * kRefreshesPer / kRefreshTicks + 1;
    return (k * kRefreshTicks + kRefreshesPer - 1) / kRefreshesPer;
}

void show(GpDrawSurface *surface, const char *what, bool at_refresh) {
    int p = page_of(surface);
    if (p < 0) {
        trace("lcd: %s of a surface that is no LCD page", what);
        return;
    }
    if (at_refresh) pass_time_until(next_refresh(lasting().time.elapsed));
    LcdState &l = lasting().lcd;
    l.shown_page = static_cast<std::uint32_t>(p);
    l.flips++;
    journal().flips.push_back({p, lasting().time.tick});
    trace("%s page %d", what, p);
    if (lasting().output.shot_every_flip) {
        char name[32];
        std::snprintf(name, sizeof name, "flip-%06llu", static_cast<unsigned long long>(l.flips));
        take_shot(name);
    }
}

}  // namespace

std::uint8_t *page_memory(int page) { return lasting().lcd.pages[page & 1]; }

int page_of(const GpDrawSurface *s) {
    if (!s) return -1;
    LcdState &l = lasting().lcd;
    for (int p = 0; p < 2; ++p)
        if (s->pixels == l.pages[p]) return p;
    return -1;
}

std::uint8_t pixel8(int page, int x, int y) { return page_memory(page)[pixel_index(x, y)]; }

std::uint16_t pixel16(int page, int x, int y) {
    std::uint16_t w;
    std::memcpy(&w, page_memory(page) + 2 * pixel_index(x, y), sizeof w);
    return w;
}

void begin_program() {}
void finish_program() {}

}  // namespace gphost::lcd

GPAPI int GpLcdSurfaceGet(GpDrawSurface *surface, int page) {
    if (!surface || page < 0 || page > 1) return 1;
    gphost::LcdState &l = gphost::lasting().lcd;
    surface->pixels = l.pages[page];
    surface->width = GP_LCD_WIDTH;
    surface->height = GP_LCD_HEIGHT;
    surface->bpp = static_cast<int>(l.mode_bits);
    surface->page = page;
    return 0;
}

GPAPI void GpSurfaceSet(GpDrawSurface *surface) { gphost::lcd::show(surface, "show", false); }
GPAPI void GpSurfaceFlip(GpDrawSurface *surface) { gphost::lcd::show(surface, "flip", true); }

// Setting a mode points the LCD at page 0 again. The pages' memory is kept
// as it is and read in the new mode (nothing is converted). The palette is
// fixed (3-3-2), so a palette argument changes nothing.
GPAPI int GpGraphicModeSet(int bits, const void *palette) {
    if (bits != 8 && bits != 16) {
        gphost::trace("graphic mode %d bits refused", bits);
        return 1;
    }
    gphost::LcdState &l = gphost::lasting().lcd;
    l.mode_bits = static_cast<std::uint32_t>(bits);
    l.shown_page = 0;
    gphost::trace("graphic mode %d bits, page 0 shown%s", bits, palette ? " (palette argument ignored)" : "");
    return 0;
}
