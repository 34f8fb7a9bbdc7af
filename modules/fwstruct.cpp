// modlist: one screen of text about the flashed firmware image, drawn
// straight onto LCD page 0 (no flip), then a wait for any key and the end.
#include "fwstruct.h"

#include "fwimage.h"
#include "modules.h"

#define COLOUR_BLACK 0
#define COLOUR_BLUE 14
#define COLOUR_RED 224
#define COLOUR_YELLOW 252
#define COLOUR_WHITE 255

#define LIST_X 5
#define KERNEL_LINE_Y 2
#define COUNT_LINE_Y 17
#define FIRST_RECORD_Y 32
#define RECORD_STEP 30
#define NAME_LINE_OFFSET 15

// Room for the longest line: "   name: " and a 32-character title, or a
// record line with a five-digit index.
#define TEXT_SIZE 80

GpDrawSurface screen[1];
int nflip;
u32 key;

// The whole screen: every text is cut at its edges.
static const GpRect screenClip = {0, 0, GP_LCD_WIDTH, GP_LCD_HEIGHT};

void style(int x, int y, const char *text, int colour, int outlineColour) {
    if (y >= GP_LCD_HEIGHT) return;  // it would show nothing
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) GpTextOut(&screenClip, &screen[nflip], x + dx, y + dy, text, outlineColour);
    GpTextOut(&screenClip, &screen[nflip], x, y, text, colour);
}

// The kernel length word as stored at 0x8000, not raised to a multiple of 4.
static void ShowKernelSize(char *text) {
    gm_sprintf(text, "Kernel size: %u B", GpFlashWord(FW_KERNEL_LENGTH_OFFSET));
    style(LIST_X, KERNEL_LINE_Y, text, COLOUR_RED, COLOUR_BLACK);
}

static void ShowCount(const ModuleRecord *list, int count, char *text) {
    if (list) {
        gm_sprintf(text, "Module number: %d", count);
        style(LIST_X, COUNT_LINE_Y, text, COLOUR_WHITE, COLOUR_BLACK);
    } else {
        style(LIST_X, COUNT_LINE_Y, "No modules found", COLOUR_WHITE, COLOUR_BLACK);
    }
}

// Record index: its address, size and name on two lines.
static void ShowRecord(int index, const ModuleRecord *record, char *text) {
    int y = FIRST_RECORD_Y + RECORD_STEP * index;
    gm_sprintf(text, "* Module %02d @ 0x%x : %u B", index, record->address, record->size);
    style(LIST_X, y, text, COLOUR_YELLOW, COLOUR_RED);
    gm_sprintf(text, "   name: %s", record->name);
    style(LIST_X, y + NAME_LINE_OFFSET, text, COLOUR_BLUE, COLOUR_WHITE);
}

// Ends on the first key word that is not 0, also a button held already.
static void WaitForKey(void) {
    do {
        GpKeyGetEx(&key);
    } while (key == 0);
}

void GpMain(void *arg) {
    char text[TEXT_SIZE];
    ModuleRecord *list;
    int count = 0;
    (void)arg;

    GpLcdSurfaceGet(&screen[0], 0);
    gm_memset(screen[nflip].pixels, COLOUR_WHITE, GP_LCD_PAGE_BYTES);
    ShowKernelSize(text);

    list = GetModuleList(&count);
    ModuleFree();  // only the copy is kept
    ShowCount(list, count, text);
    for (int i = 0; i < count; ++i) ShowRecord(i, &list[i], text);
    style(LIST_X, FIRST_RECORD_Y + RECORD_STEP * count, "END !!!", COLOUR_RED, COLOUR_BLACK);

    WaitForKey();
    if (list) gm_free(list);
    GpAppExit();
}
