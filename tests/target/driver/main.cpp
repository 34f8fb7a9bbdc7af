// The proof driver's start, its output and the walk over the card. The menu
// shell's globals are the menu tests' (tests/menu/support/shell_globals.cpp).
#include "proof.h"
#include "shell.h"

char reportLine[REPORT_LINE_SIZE];

const char *const proofDirectories[] = {"gp:\\", "gp:\\gpmm\\", "gp:\\game\\", "gp:\\game\\saves\\",
                                        "gp:\\gpsys\\plugins\\", NULL};

void Report(const char *line) { GpTextOut(NULL, &screen[0], 0, 0, line, COLOUR_BLACK); }

u32 Hash(const void *data, u32 bytes) {
    const u8 *p = (const u8 *)data;
    u32 h = 2166136261u;
    for (u32 i = 0; p && i < bytes; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

void ForEachFile(const char *dir, void (*visit)(const char *path)) {
    u32 count = 0;
    if (GpDirEnumNum(dir, &count) != 0) return;
    for (u32 i = 0; i < count; ++i) {
        char slot[GP_DIR_SLOT_SIZE];
        char path[256 + GP_DIR_SLOT_SIZE];
        GpFileAttrRecord attr;
        u32 got = 0;
        if (GpDirEnumList(dir, i, 1, slot, &got) != 0 || got != 1) continue;
        slot[GP_DIR_SLOT_SIZE - 1] = 0;
        gm_sprintf(path, "%.255s%s", dir, slot);
        if (GpFileAttr(path, &attr) != 0 || (attr.attributes & GP_ATTR_DIRECTORY)) continue;
        visit(path);
    }
}

void GpMain(void *arg) {
    (void)arg;
    GpLcdSurfaceGet(&screen[0], 0);
    GpLcdSurfaceGet(&screen[1], 1);
    background = (u8 *)gm_zi_malloc(SCREEN_BYTES);
    REPORT("mount %d", GpFatInit());
    ProveFormats();
    ProveFxeRestore();
    ProveDispatcher();
    ProvePlugins();
    ProveBitmaps();
    ProveModules();
    ProveLauncher();
    ProveGrid();
    ProveLanguages();
    ProveListing();
    REPORT("done");
    GpAppExit();
}
