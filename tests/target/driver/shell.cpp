// The module table reader over flash, the launcher's program list and grid
// arithmetic, and the language table.
#include "langue.h"
#include "launcher.h"
#include "modules.h"
#include "options.h"
#include "proof.h"
#include "shell.h"

void ProveModules(void) {
    int count = -1;
    REPORT("modules: init %d", ModuleInit());
    ModuleRecord *list = GetModuleList(&count);
    REPORT("  list %d", count);
    for (int i = 0; list && i <= count; ++i)
        REPORT("  record %d \"%s\" size %u at 0x%x", i, list[i].name, list[i].size, list[i].address);
    if (list) gm_free(list);
    for (int i = 0; i <= count; ++i) REPORT("  address %d: 0x%x", i, GetModuleNAddress((unsigned)i));
    static const char *const titles[] = {"modlist", "rStart sound", "a note", "A NOTE", ""};
    for (u32 i = 0; i < sizeof titles / sizeof titles[0]; ++i)
        REPORT("  address of \"%s\": 0x%x", titles[i], GetModuleAddress(titles[i]));
    ModuleFree();
}

static void ReportList(void) {
    REPORT("  list %u", nums);
    for (u32 i = 0; exe && i < nums; ++i) {
        const ExeRecord *r = &exe[i];
        REPORT("  %u type %u %s%s \"%s\" \"%s\" \"%s\" icon %ux%u colour %u frames %u own %u %08x", i, r->type,
               r->directory, r->fileName, r->title, r->author, r->reserved, r->iconWidth, r->iconHeight,
               r->transparent, r->frameCount, r->iconOwned, Hash(r->icon, ExeFrameBytes(r) * r->frameCount));
    }
}

void ProveLauncher(void) {
    PlgInit();
    gxe = PlgSearchByFileName(GXE_STARTER_FILE);
    options[OPT_LANGUAGE] = 1;
    options[OPT_PLUGIN] = 1;
    for (u8 sort = 0; sort < 2; ++sort) {
        options[OPT_SORT] = sort;
        u32 all = GetExeNum(0);
        REPORT("launcher, sort %u: %u programs, %u at most 2", sort, all, GetExeNum(1));
        GetExeList(0);
        ReportList();
        icon(0);
        FreeExe();
    }
    GetExeList(1);
    REPORT("launcher, several: %u, list %s", nums, exe ? "kept" : "none");
    FreeExe();
    icon(0);
    options[OPT_PLUGIN] = 0;
    REPORT("launcher without plug-ins: %u programs", GetExeNum(0));
    if (gxe) gm_free(gxe);
    gxe = NULL;
    PlgFree();
}

void ProveGrid(void) {
    static const u32 keys[] = {KEY_RIGHT, KEY_LEFT, KEY_UP, KEY_DOWN, KEY_PAGE_BACK, KEY_PAGE_FORWARD, KEY_A, 0x090};
    static const struct {
        int selection, first;
        u32 count;
    } moves[] = {{0, 0, 1}, {0, 0, 10}, {6, 0, 10}, {27, 0, 40}, {30, 7, 100}, {99, 72, 100}, {50, 28, 51},
                 {7, 0, 8}, {0, 0, 0}};
    for (u32 m = 0; m < sizeof moves / sizeof moves[0]; ++m)
        for (u32 k = 0; k < sizeof keys / sizeof keys[0]; ++k) {
            int selection = moves[m].selection, first = moves[m].first;
            int moved = GridMove(keys[k], &selection, &first, moves[m].count);
            REPORT("grid move %d,%d of %u by 0x%x: %d -> %d,%d", moves[m].selection, moves[m].first,
                   moves[m].count, keys[k], moved, selection, first);
        }
    static const struct {
        int selection, first;
        u32 count;
    } clamps[] = {{50, 40, 30},         {10, 100, 200},       {-3, 5, 9},  {0, 0, 0},
                  {5, 2, 0},            {2147483647, 2147483647, 4000000000u}, {0, 2147483647, 10},
                  {40, -20, 100},       {100, 0, 4294967295u}};
    for (u32 c = 0; c < sizeof clamps / sizeof clamps[0]; ++c) {
        int selection = clamps[c].selection, first = clamps[c].first;
        GridClamp(&selection, &first, clamps[c].count);
        REPORT("grid clamp %d,%d of %u: %d,%d", clamps[c].selection, clamps[c].first, clamps[c].count, selection,
               first);
    }
}

#define LANGUE_OFFSET_ITEM(name, offset, width) offset,
static const u32 langueOffsets[] = {LANGUE_FIELDS(LANGUE_OFFSET_ITEM)};
#undef LANGUE_OFFSET_ITEM

void ProveLanguages(void) {
    for (u32 language = 0; language <= LANGUE_COUNT; ++language)
        for (u32 f = 0; f < sizeof langueOffsets / sizeof langueOffsets[0]; ++f)
            REPORT("language %u field %u: \"%s\"", language, langueOffsets[f], LangText(language, langueOffsets[f]));
}
