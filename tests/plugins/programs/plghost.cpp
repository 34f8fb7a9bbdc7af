// A plug-in host for the plug-in tests: starts a plug-in of the card's
// plug-in list on a file, as the menu starts the GXE starter. Its orders
// are in gp:\PLGHOST.TXT: the .PLG file name on the first line, the file's
// path on the second. It deletes them before it acts, so that it ends when
// a plug-in starts it again; without orders it ends at once. Before the
// start it shows LCD page 1 filled with PLGHOST_COLOUR, as the menu shows
// page 1 on every other pass: a plug-in must put its own screen on show.
#include "console/console.h"
#include "plg.h"

#define ORDERS "gp:\\PLGHOST.TXT"
#define ORDERS_SIZE 300
#define PLGHOST_COLOUR 0x4B

static char orders[ORDERS_SIZE];

// Reads the orders into `orders` and cuts them into NUL-terminated lines;
// gives the start of the second line, or null when there are none.
static char *ReadOrders(void) {
    GpFileHandle file;
    u32 got = 0;
    char *second = NULL;
    gm_memset(orders, 0, sizeof orders);
    if (GpFileOpen(ORDERS, GP_FILE_READ, &file) & 0xFF) return NULL;
    GpFileRead(file, orders, sizeof orders - 1, &got);
    GpFileClose(file);
    GpFileRemove(ORDERS);
    for (u32 i = 0; i < got; i++) {
        if (orders[i] != '\n' && orders[i] != '\r') continue;
        orders[i] = 0;
        if (!second && orders[i + 1] != '\n') second = &orders[i + 1];
    }
    return second;
}

static void ShowPageOne(void) {
    GpDrawSurface page;
    GpLcdSurfaceGet(&page, 1);
    gm_memset(page.pixels, PLGHOST_COLOUR, GP_LCD_PAGE_BYTES);
    GpSurfaceSet(&page);
}

void GpMain(void *) {
    char *path;
    PlgRecord *plugin;
    int length;
    GpFatInit();
    path = ReadOrders();
    if (!path) GpAppExit();
    ShowPageOne();
    PlgInit();
    plugin = PlgSearchByFileName(orders);
    length = gm_strlen(path);
    if (plugin && length >= 3) PlgLaunch(plugin, path, path + length - 3, NULL);
    GpAppExit();
}
