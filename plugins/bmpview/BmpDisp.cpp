/*
 * bmpview: shows the 24-bit BMP picture the plug-in was started on,
 * centred on LCD page 0 in 16-bit colour, until START is pressed alone.
 *
 * The picture is read pixel by pixel, column by column from the bottom row
 * up, into a buffer laid out like the screen: pixel (x, y) is word
 * x * column + (height - 1 - y), the column length being the height
 * rounded up to an even number. Only the pixels that the screen shows
 * and the file holds are read. Pictures of any other bit count are not
 * converted: their area shows black.
 */
#include "bmp.h"
#include "plgd.h"

#define BMP_SCREEN_WIDTH 320
#define BMP_SCREEN_HEIGHT 240
#define BMP_QUIT_KEY GP_KEY_START
#define BMP_MAX_BUFFER 0xFFFFFFFFll

/* Top five bits of each component, intensity bit set. */
static u16 ColourWord(const u8 *rgb) {
    return (u16)(((rgb[0] >> 3) << 11) | ((rgb[1] >> 3) << 6) | ((rgb[2] >> 3) << 1) | 1);
}

static s64 ColumnLength(const BmpFile *bmp) { return ((s64)bmp->height + 1) & ~(s64)1; }

/* The picture buffer, cleared; none when the picture has no pixels (a
 * dimension of 0 or below) or the buffer does not fit in memory. */
static u16 *AllocPicture(const BmpFile *bmp) {
    if (bmp->width <= 0 || bmp->height <= 0) return NULL;
    s64 bytes = (s64)bmp->width * ColumnLength(bmp) * 2;
    if (bytes > BMP_MAX_BUFFER) return NULL;
    return (u16 *)gm_zi_malloc((u32)bytes);
}

/* The part of the picture that the draw at (x, y) puts on the screen:
 * columns left <= px < right, rows top <= py < bottom (from the top). */
typedef struct ShownPart {
    s32 left, right, top, bottom;
} ShownPart;

static s32 Clamp(s64 v, s32 low, s32 high) { return v < low ? low : v > high ? high : (s32)v; }

static ShownPart PartOnScreen(const BmpFile *bmp, int x, int y) {
    ShownPart p;
    p.left = Clamp(-(s64)x, 0, bmp->width);
    p.right = Clamp((s64)BMP_SCREEN_WIDTH - x, p.left, bmp->width);
    p.top = Clamp(-(s64)y, 0, bmp->height);
    p.bottom = Clamp((s64)BMP_SCREEN_HEIGHT - y, p.top, bmp->height);
    return p;
}

/* Converts the pixels of the part on show into the buffer, one at a time
 * in column order from the bottom row up. Nothing else is read: pixels
 * off the screen never reach it, and for a bit count other than 24
 * nothing is stored. Within a column the pixels lie further on in the
 * file row by row, so once one lies past the end of the file the rest of
 * the column does too: they show as pixels of no bytes, unread. */
static void ConvertPicture(BmpFile *bmp, u16 *picture, u32 fileLength, ShownPart part) {
    static const u8 kNoBytes[3] = {0, 0, 0};
    u32 column = (u32)ColumnLength(bmp);
    if (bmp->bitCount != 24) return;
    for (s32 x = part.left; x < part.right; x++) {
        u16 *words = picture + (u32)x * column;
        s32 y = part.bottom - 1;
        for (; y >= part.top && PixelInFile(bmp, x, y, fileLength); y--) {
            u8 rgb[3] = {0, 0, 0};
            GetRGBPixel(bmp, x, y, rgb);
            words[bmp->height - 1 - y] = ColourWord(rgb);
        }
        for (; y >= part.top; y--) words[bmp->height - 1 - y] = ColourWord(kNoBytes);
    }
}

/* Leaves through the plug-in runtime; should that come back, ends. The
 * LCD goes back to 8-bit mode first: the viewer is the one program that
 * changes the mode, and the caller it starts again draws in 8 bits. */
static void Leave(void) {
    GpGraphicModeSet(8, NULL);
    PlgdQuit();
    GpAppExit();
}

static void WaitForStart(void) {
    u32 key = 0;
    do {
        GpKeyGetEx(&key);
    } while (key != BMP_QUIT_KEY);
}

void GpMain(void *arg) {
    (void)arg;
    BmpFile bmp;
    GpDrawSurface surface;
    GpGraphicModeSet(16, NULL);
    GpLcdSurfaceGet(&surface, 0);
    GpFatInit();
    if (PlgdInit() != 0) {
        GpAppExit();
        return;
    }
    if (gm_compare(PlgdGetFileExt(), "BMP") != 0) Leave();
    gm_strncpy(bmp.name, PlgdGetFileName(), BMP_NAME_SIZE - 1);
    bmp.name[BMP_NAME_SIZE - 1] = 0;
    if (OpenBitmap(bmp.name, &bmp) == 0) Leave();
    u16 *picture = AllocPicture(&bmp);
    if (!picture) {
        CloseBitmap(&bmp);
        Leave();
    }
    int x = (BMP_SCREEN_WIDTH - bmp.width) / 2;
    int y = (BMP_SCREEN_HEIGHT - bmp.height) / 2;
    u32 fileLength = 0;
    GpFileGetSize(bmp.name, &fileLength);
    ConvertPicture(&bmp, picture, fileLength, PartOnScreen(&bmp, x, y));
    CloseBitmap(&bmp);
    GpBitBlt16(NULL, &surface, x, y, bmp.width, bmp.height, picture, 0, 0, bmp.width, bmp.height);
    WaitForStart();
    Leave();
}
