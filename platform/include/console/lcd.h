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

/* Clip rectangle; a null clip clips to the surface. */
typedef struct GpRect {
    int left;
    int top;
    int right;
    int bottom;
} GpRect;

GPAPI int GpLcdSurfaceGet(GpDrawSurface *surface, int page);
GPAPI void GpSurfaceSet(GpDrawSurface *surface);
GPAPI void GpSurfaceFlip(GpDrawSurface *surface);
/* bits 8 or 16; palette null keeps the one in force. */
GPAPI int GpGraphicModeSet(int bits, const void *palette);

GPAPI void GpBitBlt(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, const u8 *src, int sx, int sy, int sw, int sh);
GPAPI void GpTransBlt(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, const u8 *src, int sx, int sy, int sw, int sh, int transparent);
GPAPI void GpBitBlt16(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, const void *src, int sx, int sy, int sw, int sh);
GPAPI void GpRectFill(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, int colour);
GPAPI void GpRectDraw(GpDrawSurface *surface, int x1, int y1, int x2, int y2, int colour);
GPAPI void GpLineDraw(GpDrawSurface *surface, int x1, int y1, int x2, int y2, int colour);

/* Text in the 8 x 16 system font; '\n' starts a new line 16 pixels lower. */
#define GP_FONT_WIDTH 8
#define GP_FONT_HEIGHT 16
GPAPI void GpTextOut(const GpRect *clip, GpDrawSurface *surface, int x, int y, const char *text, int colour);
GPAPI int GpTextWidthGet(const char *text);
GPAPI int GpTextHeightGet(const char *text);

#endif
