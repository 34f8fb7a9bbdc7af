// The AXE runner: starts the program of the GXE copy that the GXE starter
// left in gp:\game\.
#include "axerunner.h"

#include "gamedir.h"
#include "launchio.h"

GpDrawSurface screen;
u32 tick;

// What AxeFind looks for while walking gp:\game\.
struct AxeSearch {
    char *path;
    u32 found;
};

// Counts the .AXE copies, files only: a folder named X.AXE is none.
static int NoteAxe(const char *name, void *context) {
    AxeSearch *search = (AxeSearch *)context;
    char path[GAME_PATH_SIZE];
    if (!GameAxeFile(name, path)) return 0;
    if (search->found == 0) gm_memcpy(search->path, path, GAME_PATH_SIZE);
    search->found++;
    return 0;
}

int AxeFind(char *path) {
    AxeSearch search;
    search.path = path;
    search.found = 0;
    gm_memset(path, 0, GAME_PATH_SIZE);
    GameWalk(NoteAxe, &search);
    if (search.found == 0) return AXE_NONE;
    return search.found == 1 ? AXE_FOUND : AXE_SEVERAL;
}

// Reads the program behind the GXE header and icon data of the open file
// into a new program block; null when the file is not a GXE program that
// carries one, or the block cannot be had.
static u8 *AxeReadProgram(GpFileHandle file, u32 size) {
    u8 header[AXE_HEADER_SIZE];
    u8 head[4];
    u64 offset;
    if (size < AXE_HEADER_SIZE || LaunchRead(file, header, AXE_HEADER_SIZE)) return NULL;
    if (LaunchGet32(header) != AXE_FORMAT_WORD) return NULL;
    offset = AXE_HEADER_SIZE + (u64)LaunchGet32(header + AXE_ICON_LENGTH_AT);
    if (offset + 4 <= size && LaunchSeek(file, offset) == 0 && LaunchRead(file, head, 4) == 0 && LaunchIsElf(head))
        offset += LAUNCH_ELF_HEADER_SIZE;
    if (offset >= size) return NULL;
    return LaunchReadImage(file, offset, size - offset, size);
}

int AxeStart(const char *path) {
    char appPath[LAUNCH_APP_PATH_SIZE];
    GpFileHandle file;
    u32 size = 0;
    u8 *block = NULL;
    int length = LaunchAppPath(path, appPath);
    if (length < 0) return AXE_NOT_GXE;
    if (GpFileOpen(path, GP_FILE_READ, &file) & 0xFF) return AXE_NOT_STARTED;
    if (LaunchOpenFileSize(file, &size) == 0) block = AxeReadProgram(file, size);
    GpFileClose(file);
    if (!block) return AXE_NOT_GXE;
    LaunchHandOver(block, block, appPath, length, 0);
    return AXE_NOT_STARTED;
}

static const char *AxeReportText(int outcome) {
    switch (outcome) {
        case AXE_NONE: return "No .AXE file in gp:\\game\\";
        case AXE_SEVERAL: return "More than one .AXE file in gp:\\game\\";
        case AXE_NOT_GXE: return "Not a GXE program:";
        default: return "The program did not start:";
    }
}

void AxeReport(int outcome, const char *path) {
    gm_memset(screen.pixels, 255, GP_LCD_PAGE_BYTES);
    GpTextOut(NULL, &screen, 8, 100, AxeReportText(outcome), 0);
    if (outcome == AXE_NOT_GXE || outcome == AXE_NOT_STARTED) GpTextOut(NULL, &screen, 8, 120, path, 0);
    GpSurfaceFlip(&screen);
    tick = GpTickCountGet() + AXE_REPORT_TICKS;
    while (tick > GpTickCountGet()) {
    }
    GpAppExit();
}

void GpMain(void *) {
    char path[GAME_PATH_SIZE];
    int outcome;
    GpLcdSurfaceGet(&screen, 0);
    gm_memset(path, 0, sizeof path);
    outcome = (GpFatInit() & 0xFF) ? AXE_NONE : AxeFind(path);
    if (outcome == AXE_FOUND) outcome = AxeStart(path);
    AxeReport(outcome, path);
}
