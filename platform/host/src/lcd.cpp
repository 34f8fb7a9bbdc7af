// LCD pages, the page shown and the graphic mode. The pages live in the
// lasting state, so they keep their contents across a hand-over.
#include <cstdio>

#include "console/lcd.h"
#include "gphost/layer.hpp"

namespace gphost::lcd {
namespace {

int page_of(const GpDrawSurface *s) {
    if (!s) return -1;
    LcdState &l = lasting().lcd;
    for (int p = 0; p < 2; ++p)
        if (s->pixels == l.pages[p]) return p;
    return -1;
}

void show(GpDrawSurface *surface, const char *what) {
    int p = page_of(surface);
    if (p < 0) {
        trace("lcd: %s of a surface that is no LCD page", what);
        return;
    }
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

GPAPI void GpSurfaceSet(GpDrawSurface *surface) { gphost::lcd::show(surface, "show"); }
GPAPI void GpSurfaceFlip(GpDrawSurface *surface) { gphost::lcd::show(surface, "flip"); }

GPAPI int GpGraphicModeSet(int bits, const void *palette) {
    (void)palette;
    if (bits != 8 && bits != 16) return 1;
    gphost::lasting().lcd.mode_bits = static_cast<std::uint32_t>(bits);
    gphost::trace("graphic mode %d bits", bits);
    return 0;
}
