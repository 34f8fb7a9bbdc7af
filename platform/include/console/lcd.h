/*
 * LCD pages, drawing, text in the system font.
 *
 * A page is 320 x 240 pixels stored column by column from the left, each
 * column from its bottom pixel up: pixel (x, y) is byte x * 240 + (239 - y).
 * Pictures use the same layout with their own height; the blits take each
 * source column's length in bytes rounded up to a multiple of 4.
 */
#ifndef CONSOLE_LCD_H
#define CONSOLE_LCD_H

#include "types.h"

#define GP_LCD_WIDTH 320
#define GP_LCD_HEIGHT 240
#define GP_LCD_PAGE_BYTES (320 * 240)

/* Drawing surface of one LCD page. The first field is the address of the
 * page's pixels. */
typedef struct GpDrawSurface {
    u8 *pixels;
    int width;
    int height;
    int bpp;
    int page;
} GpDrawSurface;

/* Clip rectangle: the pixels left <= x < right, top <= y < bottom. Every
 * drawing call clips to the surface, and to the clip when it is not null. */
typedef struct GpRect {
    int left;
    int top;
    int right;
    int bottom;
} GpRect;

GPAPI int GpLcdSurfaceGet(GpDrawSurface *surface, int page);
GPAPI void GpSurfaceSet(GpDrawSurface *surface);
GPAPI void GpSurfaceFlip(GpDrawSurface *surface);
/* bits 8 or 16 (0 on success); the LCD then shows page 0. The pages keep
 * their memory, read in the new mode. The palette is the fixed 3-3-2 one
 * (index = red * 32 + green * 4 + blue); a palette argument is ignored. */
GPAPI int GpGraphicModeSet(int bits, const void *palette);

/* Blits copy the w x h area at (sx, sy) of an sw x sh picture to (x, y);
 * a null picture draws nothing. GpTransBlt leaves the surface pixel where
 * the picture holds the transparent index (its low 8 bits). GpBitBlt16
 * copies 16-bit colour words (bits 15-11 red, 10-6 green, 5-1 blue, bit 0
 * intensity) into a page laid out as 320 x 240 words. */
GPAPI void GpBitBlt(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, const u8 *src, int sx, int sy, int sw, int sh);
GPAPI void GpTransBlt(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, const u8 *src, int sx, int sy, int sw, int sh, int transparent);
GPAPI void GpBitBlt16(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, const void *src, int sx, int sy, int sw, int sh);
/* Colours are palette indices; their low 8 bits count. GpRectDraw draws
 * the outline through both corners, GpLineDraw both end points. */
GPAPI void GpRectFill(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, int colour);
GPAPI void GpRectDraw(GpDrawSurface *surface, int x1, int y1, int x2, int y2, int colour);
GPAPI void GpLineDraw(GpDrawSurface *surface, int x1, int y1, int x2, int y2, int colour);

/* Text in the 8 x 16 system font, placed by the top-left corner of its first
 * character; '\n' starts a new line 16 pixels lower at x again, and only
 * the glyphs' pixels are drawn. Bytes other than 0x20 to 0x7E draw a small
 * box. The width is that of the widest line, the height 16 a line. */
#define GP_FONT_WIDTH 8
#define GP_FONT_HEIGHT 16
GPAPI void GpTextOut(const GpRect *clip, GpDrawSurface *surface, int x, int y, const char *text, int colour);
GPAPI int GpTextWidthGet(const char *text);
GPAPI int GpTextHeightGet(const char *text);

#endif
