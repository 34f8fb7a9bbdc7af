// showpath: the sample card's demo program. Every program file of the
// sample card carries its image, so whichever entry the menu starts, this
// screen tells how it was started: the path the bios keeps for it (the
// application path its starter set, or none for a start without one).
// It leaves through the bios on a key or after a few seconds.
#include "console/console.h"

#define SHOW_TICKS 4000
#define COLOUR_PAPER 255
#define COLOUR_INK 0
#define COLOUR_BAND 6
#define COLOUR_BAND_TEXT 255
#define COLOUR_PATH 224

static GpDrawSurface page;

static void Line(int y, const char *text, int colour) { GpTextOut(NULL, &page, 16, y, text, colour); }

static void DrawScreen(void) {
    const char *path = GpRunningPath();
    GpRectFill(NULL, &page, 0, 0, GP_LCD_WIDTH, GP_LCD_HEIGHT, COLOUR_PAPER);
    GpRectFill(NULL, &page, 0, 0, GP_LCD_WIDTH, 32, COLOUR_BAND);
    GpTextOut(NULL, &page, 16, 8, "Sample card: showpath", COLOUR_BAND_TEXT);
    Line(56, "This program was started from", COLOUR_INK);
    Line(72, "the card.", COLOUR_INK);
    Line(104, "The path the bios keeps for it:", COLOUR_INK);
    Line(128, path && path[0] ? path : "(none: started without one)", COLOUR_PATH);
    Line(168, "Each program on the sample card", COLOUR_INK);
    Line(184, "is this one in another format.", COLOUR_INK);
    Line(216, "Any key, or wait, to leave.", COLOUR_INK);
    GpRectDraw(&page, 4, 40, GP_LCD_WIDTH - 5, GP_LCD_HEIGHT - 5, COLOUR_BAND);
}

// The key that started this program may still be held: it is let go
// first, then a new one (or the time running out) ends the wait.
static void WaitForKeyOrTime(void) {
    u32 keys = 0;
    u32 end = GpTickCountGet() + SHOW_TICKS;
    int released = 0;
    while ((s32)(GpTickCountGet() - end) < 0) {
        GpKeyGetEx(&keys);
        if (!keys) released = 1;
        else if (released) return;
    }
}

void GpMain(void *arg) {
    (void)arg;
    GpLcdSurfaceGet(&page, 0);
    GpSurfaceSet(&page);
    DrawScreen();
    GpSurfaceFlip(&page);
    WaitForKeyOrTime();
    GpAppExit();
}
