// The launcher: the program list of the card, the icon grid and its keys,
// the start of the chosen program.
#include "launcher.h"

#include "binstart.h"
#include "fxestart.h"
#include "graphics.h"
#include "gxbstart.h"
#include "gxe.h"
#include "gxfstart.h"
#include "langue.h"
#include "launch.h"
#include "options.h"
#include "pictures.h"
#include "pictures_icons.h"
#include "shell.h"
#include "sound.h"
#include "wait.h"
#include "window.h"

char recherche[RECHERCHE_COUNT][RECHERCHE_SIZE] = {"gp:\\", "gp:\\gpmm\\", "gp:\\game\\"};

// Box colour of the scanning message.
#define COLOUR_SCAN_BOX 14

ExeRecord *exe = NULL;
u32 nums = 0;
PlgRecord *gxe = NULL;
u8 frame = 0;

// ---- Texts and paths ---------------------------------------------------------

// Copies text into a field of size bytes: at most size - 1 characters, the
// rest of the field NUL.
static void CopyField(char *field, const char *text, u32 size) {
    u32 i = 0;
    for (; i + 1 < size && text[i]; i++) field[i] = text[i];
    for (; i < size; i++) field[i] = 0;
}

// directory + name into a path buffer of EXE_DIRECTORY_SIZE bytes; 0 when
// the path does not fit (nothing on the card can be named by it).
static int JoinPath(char *path, const char *directory, const char *name) {
    u32 d = (u32)gm_strlen(directory);
    u32 n = (u32)gm_strlen(name);
    if ((u64)d + n + 1 > EXE_DIRECTORY_SIZE) {
        path[0] = 0;
        return 0;
    }
    gm_memcpy(path, directory, d);
    gm_memcpy(path + d, name, n + 1);
    return 1;
}

static int IsNavigationEntry(const char *name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

u32 ExeFrameBytes(const ExeRecord *record) {
    return record->iconWidth * ((record->iconHeight + 3u) & ~3u);
}

// ---- The program test and the directory walk ---------------------------------

// The type code of the format that accepts the file, 0 when none does.
static u32 ProgramType(const char *path) {
    if (CheckBin(path) == 0) return EXE_TYPE_BIN;
    if (CheckGxb(path) == 0) return EXE_TYPE_GXB;
    if (CheckFxe(path) == 0) return EXE_TYPE_FXE;
    if (CheckGxf(path) == 0) return EXE_TYPE_GXF;
    if (options[OPT_PLUGIN] && gxe && CheckGxe(path) == 0) return EXE_TYPE_GXE;
    return 0;
}

// One directory entry of a walk.
struct WalkEntry {
    const char *directory;
    char name[GP_DIR_SLOT_SIZE];
    char path[EXE_DIRECTORY_SIZE];
};

// What a walk does with each file of the search directories; returns 0 to
// go on, non-zero to stop the walk.
typedef int (*WalkVisit)(const WalkEntry *entry, void *context);

// Visits the entries of the search directories in listing order; "." and
// ".." are passed over by name (the root has neither, so its first entries
// are programs like any other).
static void WalkDirectories(WalkVisit visit, void *context) {
    WalkEntry entry;
    for (int d = 0; d < RECHERCHE_COUNT; d++) {
        u32 n = 0;
        entry.directory = recherche[d];
        if (GpDirEnumNum(entry.directory, &n) & 0xFF) continue;
        for (u32 i = 0; i < n; i++) {
            u32 got = 0;
            gm_memset(entry.name, 0, sizeof entry.name);
            if ((GpDirEnumList(entry.directory, i, 1, entry.name, &got) & 0xFF) || got != 1) continue;
            entry.name[GP_DIR_SLOT_SIZE - 1] = 0;
            if (IsNavigationEntry(entry.name)) continue;
            if (!JoinPath(entry.path, entry.directory, entry.name)) continue;
            if (visit(&entry, context)) return;
        }
    }
}

// ---- Counting ----------------------------------------------------------------

struct CountWalk {
    u32 count;
    int flag;
};

static int CountProgram(const WalkEntry *entry, void *context) {
    CountWalk *walk = (CountWalk *)context;
    if (ProgramType(entry->path)) walk->count++;
    return walk->flag && walk->count > 1;
}

u32 GetExeNum(int flag) {
    CountWalk walk = {0, flag};
    WalkDirectories(CountProgram, &walk);
    return walk.count;
}

// ---- Filling the records -----------------------------------------------------

static void BeginRecord(ExeRecord *record, const WalkEntry *entry) {
    gm_memset(record, 0, sizeof(ExeRecord));
    CopyField(record->directory, entry->directory, EXE_DIRECTORY_SIZE);
    // A listing slot holds up to 15 characters; the record keeps 12.
    CopyField(record->fileName, entry->name, EXE_FILE_NAME_SIZE);
    record->iconWidth = STOCK_ICON_W;
    record->iconHeight = STOCK_ICON_H;
    record->transparent = COLOUR_TRANSPARENT;
    record->icon = gplogo;
    record->frameCount = 1;
}

// BIN, GXB and AXF: the file name as title, a stock icon.
static int FillNamed(ExeRecord *record, char *name, const u8 *stockIcon) {
    if (!name) return 0;
    CopyField(record->title, name, EXE_TITLE_SIZE);
    record->icon = stockIcon;
    gm_free(name);
    return 1;
}

static int FillFxe(ExeRecord *record, const char *path) {
    FxeInfo *info = GetFxeInfo(path, NULL);
    if (!info) return 0;
    CopyField(record->title, info->AppName, EXE_TITLE_SIZE);
    CopyField(record->author, info->Author, EXE_AUTHOR_SIZE);
    CopyField(record->reserved, info->Reserved, EXE_RESERVED_SIZE);
    if (info->FrameCount > 1 && info->Frames != info->Icon) {
        // The frames block becomes the record's own.
        record->icon = info->Frames;
        record->frameCount = info->FrameCount;
        record->iconOwned = 1;
    } else {
        u8 *icon = (u8 *)gm_malloc(FXE_ICON_BYTES);
        if (icon) {
            gm_memcpy(icon, info->Icon, FXE_ICON_BYTES);
            record->icon = icon;
            record->iconOwned = 1;
        }
    }
    gm_free(info);
    return 1;
}

// ---- Icons of GXF and GXE files ---------------------------------------------
// The list's copy of such an icon is laid out for the blits: each column
// of the file's W x H picture padded with colour 239 to a multiple of 4
// bytes, so it draws unskewed and no blit reads past it. Sizes the grid
// cannot draw (a width or height of 0, negative or above 32) and pixels
// the file's icon bytes do not hold give no copy: the entry keeps the
// stock icon.

#define LIST_ICON_MAX_SIDE 32

// A copy of `frames` frames of a width x height icon, frame f beginning
// f x stride bytes into the `length` bytes at src; null when there is none.
static u8 *ListIconCopy(const u8 *src, u32 length, s64 width, s64 height, u32 frames, u32 stride) {
    if (!src || frames == 0 || width < 1 || width > LIST_ICON_MAX_SIDE || height < 1 ||
        height > LIST_ICON_MAX_SIDE)
        return NULL;
    u32 w = (u32)width;
    u32 h = (u32)height;
    if ((u64)(frames - 1) * stride + (u64)w * h > length) return NULL;
    u32 column = (h + 3u) & ~3u;
    u8 *copy = (u8 *)gm_malloc(frames * w * column);
    if (!copy) return NULL;
    gm_memset(copy, COLOUR_TRANSPARENT, frames * w * column);
    for (u32 f = 0; f < frames; f++)
        for (u32 x = 0; x < w; x++) gm_memcpy(copy + (f * w + x) * column, src + f * stride + x * h, h);
    return copy;
}

static int FillGxf(ExeRecord *record, const char *path) {
    GxfInfo *info = GetGxfInfo(path, NULL);
    if (!info) return 0;
    CopyField(record->title, info->Title, EXE_TITLE_SIZE);
    u8 *icon = ListIconCopy(info->Icon, info->IconSize, info->Width, info->Height, 1, 0);
    if (icon) {
        record->iconWidth = info->Width;
        record->iconHeight = info->Height;
        record->transparent = info->TransparentColour;
        record->icon = icon;
        record->iconOwned = 1;
    }
    if (info->Icon) gm_free(info->Icon);
    gm_free(info);
    return 1;
}

static int FillGxe(ExeRecord *record, const char *path) {
    GxeInfo *info = GetGxeInfo(path, NULL);
    if (!info) return 0;
    CopyField(record->title, info->Title, EXE_TITLE_SIZE);
    if (info->FrameCount == 0) {
        // No frames: the entry has no icon at all.
        record->icon = NULL;
        record->frameCount = 0;
    } else {
        u8 *icon = ListIconCopy(info->Icon, info->IconSize, info->Width, info->Height, info->FrameCount,
                                GXE_FRAME_STRIDE);
        if (icon) {
            record->iconWidth = (u32)info->Width;
            record->iconHeight = (u32)info->Height;
            record->frameCount = info->FrameCount;
            record->icon = icon;
            record->iconOwned = 1;
        }
    }
    if (info->Icon) gm_free(info->Icon);
    gm_free(info);
    return 1;
}

// Fills a begun record from the file's information; 0 when the entry is
// dropped (no information record could be had).
static int FillRecord(ExeRecord *record, u32 type, const char *path) {
    record->type = type;
    switch (type) {
    case EXE_TYPE_BIN: return FillNamed(record, GetBinInfo(path, NULL), gpfw_logo);
    case EXE_TYPE_GXB: return FillNamed(record, GetGxbInfo(path, NULL), gplogo);
    case EXE_TYPE_FXE: return FillFxe(record, path);
    case EXE_TYPE_GXF: return FillGxf(record, path);
    case EXE_TYPE_GXE: return FillGxe(record, path);
    }
    return 0;
}

struct FillWalk {
    u32 filled;
    u32 capacity;
};

static int FillProgram(const WalkEntry *entry, void *context) {
    FillWalk *walk = (FillWalk *)context;
    if (walk->filled >= walk->capacity) return 1;
    ExeRecord *record = &exe[walk->filled];
    BeginRecord(record, entry);
    u32 type = ProgramType(entry->path);
    if (type && FillRecord(record, type, entry->path)) {
        walk->filled++;
    } else {
        gm_memset(record, 0, sizeof(ExeRecord));
    }
    return walk->filled >= walk->capacity;
}

void FreeExe(void) {
    if (exe) {
        for (u32 i = 0; i < nums; i++)
            if (exe[i].iconOwned) gm_free((void *)exe[i].icon);
        gm_free(exe);
    }
    exe = NULL;
    nums = 0;
}

void GetExeList(int flag) {
    if (!flag) {
        SwapDrawing();
        DispMsg(LangText(options[OPT_LANGUAGE], TXT_SCANNING), COLOUR_WHITE, COLOUR_SCAN_BOX);
        SwapDrawing();
    }
    u32 count = GetExeNum(flag);
    FreeExe();
    if (flag && count > 1) {
        // Several programs: no list, only their count.
        nums = count;
        return;
    }
    u64 bytes = (u64)count * sizeof(ExeRecord);
    if (count == 0 || bytes > 0xFFFFFFFFull) return;
    // Cleared, so that slots the second walk does not fill hold nothing.
    exe = (ExeRecord *)gm_zi_malloc((u32)bytes);
    if (!exe) return;
    FillWalk walk = {0, count};
    WalkDirectories(FillProgram, &walk);
    // Entries dropped in the second walk (no memory for their information,
    // or the card changed) leave no record behind.
    nums = walk.filled;
    if (nums == 0) {
        gm_free(exe);
        exe = NULL;
        return;
    }
    if (options[OPT_SORT] && nums > 1) qsort(exe, nums, sizeof(ExeRecord), alphaAscSort);
}

int alphaAscSort(const void *a, const void *b) {
    char left[36];
    char right[36];
    CopyField(left, ((const ExeRecord *)a)->title, sizeof left);
    CopyField(right, ((const ExeRecord *)b)->title, sizeof right);
    gm_lowercase(left, sizeof left);
    gm_lowercase(right, sizeof right);
    return gm_compare(left, right);
}

// ---- The grid ----------------------------------------------------------------

#define GRID_COLUMNS 7
#define GRID_ROWS 4
#define GRID_CELLS (GRID_COLUMNS * GRID_ROWS)
#define GRID_PAGE 27 /* entries a page key moves */
#define GRID_X 17
#define GRID_Y 19
#define GRID_W 286
#define GRID_H 148
#define CELL_ICON_X 24
#define CELL_ICON_Y 23
#define CELL_TILE_X 18
#define CELL_TILE_Y 20
#define CELL_PITCH_X 40
#define CELL_PITCH_Y 36
#define TILE_W 44
#define TILE_H 38
#define COLOUR_TILE_ON 244
#define COLOUR_TILE_OFF 0
#define ANIM_FRAME_X 45
#define ANIM_FRAME_Y 188
#define ANIM_FRAME_SIZE 39
#define ANIM_X 49
#define ANIM_Y 192
#define ANIM_SIZE 32
#define PANEL_X 87
#define PANEL_Y 188
#define PANEL_LINE 15
#define COLOUR_PANEL_TEXT 0
#define COLOUR_MESSAGE_BOX 224

#define LAUNCHER_PASS_TICKS 300
#define LAUNCHER_BLINK_TICKS 1200
#define LAUNCHER_ANIM_TICKS 900
#define LAUNCH_FAILED_TICKS 1000
#define KEYS_OPTIONS (KEY_PAGE_BACK | KEY_PAGE_FORWARD)

// Frame f of a record's icon (null when it has none).
static const u8 *IconFrame(const ExeRecord *record, u32 f) {
    if (!record->icon || record->frameCount == 0) return NULL;
    return record->icon + (u32)(f % record->frameCount) * ExeFrameBytes(record);
}

static void DrawIcon(const ExeRecord *record, int x, int y, u32 f) {
    const u8 *picture = IconFrame(record, f);
    if (!picture) return;
    GpTransBlt(NULL, &screen[nflip], x, y, (int)record->iconWidth, (int)record->iconHeight, picture, 0, 0,
               (int)record->iconWidth, (int)record->iconHeight, record->transparent);
}

static int CellX(int k, int base) { return base + CELL_PITCH_X * (k % GRID_COLUMNS); }
static int CellY(int k, int base) { return base + CELL_PITCH_Y * (k / GRID_COLUMNS); }

void icon(u32 first) {
    GpRectFill(NULL, &screen[nflip], GRID_X, GRID_Y, GRID_W, GRID_H, COLOUR_WHITE);
    if (nums == 0 || !exe) {
        DispMsg(LangText(options[OPT_LANGUAGE], TXT_NO_PROGRAMS), COLOUR_WHITE, COLOUR_BLACK);
    } else {
        u64 end = (u64)first + GRID_CELLS;
        if (end > nums) end = nums;
        for (u64 i = first; i < end; i++) {
            int k = (int)(i - first);
            DrawIcon(&exe[i], CellX(k, CELL_ICON_X), CellY(k, CELL_ICON_Y), 0);
        }
    }
    SaveScreen();
}

int GridMove(u32 keyWord, int *selection, int *first, u32 count) {
    s64 n = count;
    s64 sel = *selection;
    s64 top = *first;
    switch (keyWord) {
    case KEY_RIGHT:
        if (sel + 1 >= n) return 0;
        sel++;
        if (sel > top + GRID_CELLS - 1) top += GRID_COLUMNS;
        break;
    case KEY_LEFT:
        if (sel <= 0) return 0;
        sel--;
        if (sel < top) top -= GRID_COLUMNS;
        break;
    case KEY_UP:
        if (sel <= 0) return 0;
        if (sel <= GRID_COLUMNS) {
            sel = 0;
            top = 0;
        } else {
            sel -= GRID_COLUMNS;
            if (sel < top) top -= GRID_COLUMNS;
        }
        break;
    case KEY_DOWN:
        if (sel + 1 >= n) return 0;
        sel = sel + GRID_COLUMNS < n ? sel + GRID_COLUMNS : n - 1;
        if (sel > top + GRID_CELLS - 1) top += GRID_COLUMNS;
        break;
    case KEY_PAGE_BACK:
        if (sel <= 0) return 0;
        if (sel <= GRID_CELLS) {
            sel = 0;
            top = 0;
        } else {
            sel -= GRID_PAGE;
            if (sel < top) top -= GRID_PAGE;
        }
        break;
    case KEY_PAGE_FORWARD:
        if (sel + 1 >= n) return 0;
        sel = sel + GRID_PAGE < n - 1 ? sel + GRID_PAGE : n - 1;
        if (sel > top + GRID_CELLS - 1) top += GRID_PAGE;
        break;
    default:
        return 0;
    }
    // The first shown entry moves by 7 and by 27, so from near the top of
    // the list it could go below the first entry.
    if (top < 0) top = 0;
    *selection = (int)sel;
    *first = (int)top;
    return 1;
}

void GridClamp(int *selection, int *first, u32 count) {
    s64 sel = *selection;
    s64 top = *first;
    if (count == 0) {
        sel = 0;
        top = 0;
    } else if (sel > (s64)count - 1) {
        sel = (s64)count - 1;
    }
    if (sel < 0) sel = 0;
    // Up by whole rows; top - sel lies below 2^31 here, so 32 bits divide it.
    if (top > sel) top -= (s64)(((u32)(top - sel) + GRID_COLUMNS - 1) / GRID_COLUMNS) * GRID_COLUMNS;
    if (top < 0) top = 0;
    if (sel > top + GRID_CELLS - 1) top = sel - (GRID_CELLS - 1);
    *selection = (int)sel;
    *first = (int)top;
}

// ---- The chosen entry --------------------------------------------------------

static void DrawPanel(const ExeRecord *record) {
    GpDrawSurface *surface = &screen[nflip];
    char path[EXE_DIRECTORY_SIZE];
    char line[EXE_FILE_NAME_SIZE + 32];
    u32 size = 0;
    int y = PANEL_Y;
    if (gm_compare(record->title, record->fileName) != 0) {
        GpTextOut(NULL, surface, PANEL_X, y, record->title, COLOUR_PANEL_TEXT);
        y += PANEL_LINE;
    }
    if (record->author[0]) {
        GpTextOut(NULL, surface, PANEL_X, y, record->author, COLOUR_PANEL_TEXT);
        y += PANEL_LINE;
    }
    // A size that cannot be read is shown as 0 KB.
    if (!JoinPath(path, record->directory, record->fileName) || (GpFileGetSize(path, &size) & 0xFF)) size = 0;
    gm_sprintf(line, "%s (%d KB)", record->fileName, (int)(size / 1024));
    GpTextOut(NULL, surface, PANEL_X, y, line, COLOUR_PANEL_TEXT);
}

// The tile, the icon again, the panel and the animated icon of the chosen
// entry, over the saved page.
static void DrawChoice(int selection, int first, int blink) {
    const ExeRecord *record = &exe[selection];
    int k = selection - first;
    GpRectFill(NULL, &screen[nflip], CellX(k, CELL_TILE_X), CellY(k, CELL_TILE_Y), TILE_W, TILE_H,
               blink ? COLOUR_TILE_OFF : COLOUR_TILE_ON);
    DrawIcon(record, CellX(k, CELL_ICON_X), CellY(k, CELL_ICON_Y), 0);
    DrawPanel(record);
    DrawIcon(record, ANIM_X, ANIM_Y, frame);
}

// Starts the chosen entry; back here only when it did not start, after
// the start-failed message has stood for its time.
static void StartChoice(const ExeRecord *record) {
    char path[EXE_DIRECTORY_SIZE];
    // The messages go straight onto the page on show.
    SwapDrawing();
    DispMsg(LangText(options[OPT_LANGUAGE], TXT_LAUNCHING), COLOUR_WHITE, COLOUR_MESSAGE_BOX);
    if (JoinPath(path, record->directory, record->fileName)) {
        if (record->type == EXE_TYPE_GXE) {
            if (gxe) PlgLaunch(gxe, path, path + gm_strlen(path) - 3, NULL);
        } else {
            LaunchFile(path);
        }
    }
    DispMsg(LangText(options[OPT_LANGUAGE], TXT_LAUNCH_FAILED), COLOUR_WHITE, COLOUR_MESSAGE_BOX);
    WaitTicks(LAUNCH_FAILED_TICKS);
}

// The GXE starter's record, looked up when the plug-in option is on; an
// earlier copy is dropped.
static void TakeGxeStarter(void) {
    if (gxe) gm_free(gxe);
    gxe = NULL;
    if (!options[OPT_PLUGIN]) return;
    PlgInit();
    gxe = PlgSearchByFileName(GXE_STARTER_FILE);
}

// ---- The loop ----------------------------------------------------------------

// Whether the tick count t has reached deadline (the counter wraps).
static int Due(u32 t, u32 deadline) { return (s32)(t - deadline) >= 0; }

struct LauncherState {
    int selection;
    int first;
    int blink;
    u32 blinkDue;
    u32 animDue;
    int redraw;
    int fullRedraw;
};

static void DrawPass(LauncherState *s) {
    SingleWindow(s->fullRedraw);
    if (s->fullRedraw) {
        DrawBord(&screen[nflip], ANIM_FRAME_X, ANIM_FRAME_Y, ANIM_FRAME_SIZE, ANIM_FRAME_SIZE);
        GpRectFill(NULL, &screen[nflip], ANIM_X, ANIM_Y, ANIM_SIZE, ANIM_SIZE, COLOUR_WHITE);
        SaveScreen();
        s->fullRedraw = 0;
        s->redraw = 1;
    }
    if (s->redraw) {
        icon((u32)s->first);
        s->redraw = 0;
    }
    if (exe && nums > 0) DrawChoice(s->selection, s->first, s->blink);
    FlipScreen();
}

static void RunTimers(LauncherState *s) {
    u32 t = GpTickCountGet();
    if (Due(t, s->blinkDue)) {
        s->blink = !s->blink;
        s->blinkDue = t + LAUNCHER_BLINK_TICKS;
        s->redraw = 1;
    }
    if (Due(t, s->animDue)) {
        frame++;
        s->animDue = t + LAUNCHER_ANIM_TICKS;
        s->redraw = 1;
    }
}

// Polls the keys until one is held or a timer falls due.
static void PollKeys(LauncherState *s) {
    for (;;) {
        GpKeyGetEx(&key);
        if (key) break;
        u32 t = GpTickCountGet();
        if (Due(t, s->blinkDue) || Due(t, s->animDue)) return;
    }
    frame = 0;
    if (AboutDialog()) s->fullRedraw = 1;
}

static void ActOnKey(LauncherState *s) {
    if (key == KEYS_OPTIONS) {
        OptionsMenu();
        GetExeList(0);
        GridClamp(&s->selection, &s->first, nums);
        s->fullRedraw = 1;
    } else if (key == KEY_A) {
        if (exe && nums > 0) StartChoice(&exe[s->selection]);
    } else if (GridMove(key, &s->selection, &s->first, nums)) {
        PlaySound(sound_launcherchoice, SOUND_LAUNCHERCHOICE_BYTES, 0);
        s->redraw = 1;
    }
}

void Launcher(void) {
    LauncherState s;
    TakeGxeStarter();
    frame = 1;
    GetExeList(0);
    s.selection = 0;
    s.first = 0;
    s.blink = 0;
    // Both timers are due after the first pass.
    s.blinkDue = s.animDue = GpTickCountGet();
    s.redraw = 1;
    s.fullRedraw = 1;
    do {
        // A pass lasts until the tick count is above its start + 300.
        tick = GpTickCountGet() + LAUNCHER_PASS_TICKS;
        DrawPass(&s);
        while (!Due(GpTickCountGet(), tick + 1)) {
        }
        RunTimers(&s);
        PollKeys(&s);
        ActOnKey(&s);
    } while (key != KEY_B);
    FreeExe();
    PlgFree();
    if (gxe) gm_free(gxe);
    gxe = NULL;
}

void RunFirstExe(void) {
    char path[EXE_DIRECTORY_SIZE];
    TakeGxeStarter();
    GetExeList(1);
    if (nums != 1 || !exe) return;
    if (!JoinPath(path, exe[0].directory, exe[0].fileName)) return;
    if (exe[0].type == EXE_TYPE_GXE) {
        if (gxe) PlgLaunch(gxe, path, path + gm_strlen(path) - 3, NULL);
    } else {
        LaunchFile(path);
    }
}
