// The FXE information viewer: draws what an FXE program file says about
// itself, shows it with one flip and waits for START.
#include "PlgTest.h"

#include "fxestart.h"
#include "plgd.h"

GpDrawSurface screen;
int nflip = 0;
u32 key;
u32 tick;

// One formatted line: "%-10s: " and a path of at most 255 characters is
// the longest.
#define FXEINFO_LINE_SIZE 300

static void Text(int x, int y, const char *text) { GpTextOut(NULL, &screen, x, y, text, FXEINFO_TEXT); }

// A text centred across the screen at y, halved toward zero.
static void CentredText(int y, const char *text) { Text((GP_LCD_WIDTH - GpTextWidthGet(text)) / 2, y, text); }

static void Bar(int y) { GpRectFill(NULL, &screen, 0, y, GP_LCD_WIDTH, 20, FXEINFO_BAR); }

// "label     : value" at (5, y).
static void Field(int y, const char *label, const char *value) {
    char line[FXEINFO_LINE_SIZE];
    gm_sprintf(line, "%-10s: %s", label, value);
    Text(5, y, line);
}

static void DrawFrame(const char *path) {
    gm_memset(screen.pixels, FXEINFO_WHITE, GP_LCD_PAGE_BYTES);
    Bar(0);
    CentredText(3, "Executable Informant");
    Field(20, "FileName", path);
}

static void DrawInfo(const char *path, const char *ext) {
    static const char kIconLabel[] = "Icon      : ";
    char line[FXEINFO_LINE_SIZE];
    FxeInfo info;
    u32 size = 0;
    GetFxeInfo(path, &info);
    GpFileGetSize(path, &size);
    gm_sprintf(line, "File is an %s", ext);
    Text(5, 35, line);
    Field(50, "AppName", info.AppName);
    Field(65, "Author", info.Author);
    Field(80, "Reserved", info.Reserved);
    GpTransBlt(NULL, &screen, GpTextWidthGet(kIconLabel) + 5, 95, 32, 32, info.Icon, 0, 0, 32, 32,
               FXEINFO_TRANSPARENT);
    Text(5, 103, kIconLabel);
    gm_sprintf(line, "%-10s: %u bytes", "File size", size);
    Text(5, 127, line);
    Bar(220);
    CentredText(223, "[START] to exit");
    // Only the first icon is drawn; the animation frames go.
    if (info.Frames && info.Frames != info.Icon) gm_free(info.Frames);
}

// The keys are not read in the first ticks after the screen appears;
// then START alone leaves.
static void WaitForStart(void) {
    tick = GpTickCountGet() + FXEINFO_DEAF_TICKS;
    while (tick > GpTickCountGet()) {
    }
    do {
        GpKeyGetEx(&key);
    } while (key != GP_KEY_START);
}

void GpMain(void *) {
    const char *path;
    const char *ext;
    GpLcdSurfaceGet(&screen, 0);
    if (GpFatInit() & 0xFF) GpAppExit();
    if (PlgdInit()) GpAppExit();
    path = PlgdGetFileName();
    ext = PlgdGetFileExt();
    DrawFrame(path);
    if (CheckFxe(path) != 0)
        Text(5, 35, "Invalid FXE");
    else
        DrawInfo(path, ext);
    GpSurfaceFlip(&screen);
    WaitForStart();
    PlgdQuit();
}
