// The console stub layer's LCD (see layer.hpp): two pages, the graphic
// mode, and texts, which are written out as lines rather than drawn. The
// other drawing calls draw nothing: what a proof run compares is the texts.
// Our own code.
#include "gpcommon/console_text.hpp"
#include "layer.hpp"

namespace gptarget {
namespace {

// Room for a page in 16-bit mode.
u8 g_pages[2][GP_LCD_PAGE_BYTES * 2];
int g_mode_bits = 8;

int page_of(const GpDrawSurface *surface) {
    if (!surface) return -1;
    for (int p = 0; p < 2; ++p)
        if (surface->pixels == g_pages[p]) return p;
    return -1;
}

void show(const GpDrawSurface *surface, const char *what) {
    int p = page_of(surface);
    if (p < 0) out_line("lcd: %s of a surface that is no LCD page", what);
    else out_line("%s page %d", what, p);
}

// Lines of a text, and the bytes of its longest line.
void measure(const char *text, int *lines, int *widest) {
    int line = 0;
    *lines = 1;
    *widest = 0;
    for (const char *p = text; *p; ++p) {
        line = *p == '\n' ? 0 : line + 1;
        if (*p == '\n') ++*lines;
        if (line > *widest) *widest = line;
    }
}

}  // namespace
}  // namespace gptarget

using namespace gptarget;

GPAPI int GpLcdSurfaceGet(GpDrawSurface *surface, int page) {
    if (!surface || page < 0 || page > 1) return 1;
    surface->pixels = g_pages[page];
    surface->width = GP_LCD_WIDTH;
    surface->height = GP_LCD_HEIGHT;
    surface->bpp = g_mode_bits;
    surface->page = page;
    return 0;
}

GPAPI void GpSurfaceSet(GpDrawSurface *surface) { show(surface, "show"); }
GPAPI void GpSurfaceFlip(GpDrawSurface *surface) { show(surface, "flip"); }

GPAPI int GpGraphicModeSet(int bits, const void *) {
    if (bits != 8 && bits != 16) return 1;
    g_mode_bits = bits;
    return 0;
}

GPAPI void GpBitBlt(const GpRect *, GpDrawSurface *, int, int, int, int, const u8 *, int, int, int, int) {}
GPAPI void GpTransBlt(const GpRect *, GpDrawSurface *, int, int, int, int, const u8 *, int, int, int, int, int) {}
GPAPI void GpBitBlt16(const GpRect *, GpDrawSurface *, int, int, int, int, const void *, int, int, int, int) {}
GPAPI void GpRectFill(const GpRect *, GpDrawSurface *, int, int, int, int, int) {}
GPAPI void GpRectDraw(GpDrawSurface *, int, int, int, int, int) {}
GPAPI void GpLineDraw(GpDrawSurface *, int, int, int, int, int) {}

GPAPI void GpTextOut(const GpRect *, GpDrawSurface *surface, int x, int y, const char *text, int colour) {
    static char quoted[4 * 4000 + 3];
    int p = page_of(surface);
    if (p < 0) {
        out_line("lcd: GpTextOut on a surface that is no LCD page");
        return;
    }
    if (!text) return;
    if (gm_lstrlen(text) > 4000) fail("a text of more than 4,000 bytes");
    gpcommon::quote_text(quoted, text);
    out_line("text %s at %d,%d colour %d page %d", quoted, x, y, colour & 0xFF, p);
}

GPAPI int GpTextWidthGet(const char *text) {
    int lines, widest;
    if (!text) return 0;
    measure(text, &lines, &widest);
    return widest * GP_FONT_WIDTH;
}

GPAPI int GpTextHeightGet(const char *text) {
    int lines, widest;
    if (!text) return 0;
    measure(text, &lines, &widest);
    return lines * GP_FONT_HEIGHT;
}
