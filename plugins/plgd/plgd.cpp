/*
 * The plug-in runtime.
 *
 * The parameter file: extension (3 bytes), plug-in name (32, NUL-padded),
 * file path and its NUL, data block (4,096), caller-path flag (1), and,
 * when the flag is not 0, the caller path and its NUL, which end the file.
 */
#include "plgd.h"

#include "fxestart.h"
#include "launchio.h"
#include "plg.h"

static_assert(PLGD_DATA_SIZE == PLG_DATA_SIZE, "the data block of the host and of the runtime");
static_assert(PLGD_PATH_SIZE == PLG_PATH_MAX + 1, "the paths of the host and of the runtime");

static PlgParamBlock PlgParam;
/* The caller path of the parameter file was longer than its field: the
 * cut text names another program, which must not be started in its
 * place. */
static int callerPathCut;

namespace {

const u32 kExtChars = PLGD_EXT_SIZE - 1;
const u32 kNameChars = PLGD_NAME_SIZE - 1;
/* A caller path with ".FXE", ".GXB" or ".AXF" and its NUL. */
const u32 kCandidateSize = LAUNCH_CARD_PATH_MAX + 1;

void ClearParams(void) {
    gm_memset(&PlgParam, 0, sizeof PlgParam);
    callerPathCut = 0;
}

/* Length of text, or room when it has no NUL within room bytes. */
u32 BoundedLength(const char *text, u32 room) {
    u32 n = 0;
    while (n < room && text[n]) n++;
    return n;
}

/* The file path, one byte at a time up to and including its NUL; 1 when
 * the file ends first or the path does not fit its field. */
int ReadFilePath(GpFileHandle file) {
    for (u32 i = 0; i < PLGD_PATH_SIZE; i++) {
        char c = 0;
        if (LaunchRead(file, &c, 1)) return 1;
        if (c == 0) return 0;
        if (i == PLG_PATH_MAX) return 1;
        PlgParam.szFileName[i] = c;
    }
    return 1;
}

/* The caller path and its NUL end the file: up to 255 bytes are read, the
 * field's last byte stays 0. A longer path is kept cut, and marked so. */
void ReadCallerPath(GpFileHandle file) {
    u32 got = 0;
    char next = 0;
    if (GpFileRead(file, PlgParam.szCallerPath, PLG_PATH_MAX, &got) & 0xFF) {
        gm_memset(PlgParam.szCallerPath, 0, PLGD_PATH_SIZE);
        return;
    }
    PlgParam.szCallerPath[PLG_PATH_MAX] = 0;
    if (BoundedLength(PlgParam.szCallerPath, PLG_PATH_MAX) < PLG_PATH_MAX) return;
    if (LaunchRead(file, &next, 1) == 0 && next != 0) callerPathCut = 1;
}

/* Reads the fields in their order; 1 when the file does not hold them. */
int ReadParams(GpFileHandle file) {
    u8 flag = 0;
    if (LaunchRead(file, PlgParam.szFileExt, kExtChars) || LaunchRead(file, PlgParam.szPlgName, kNameChars))
        return 1;
    if (ReadFilePath(file)) return 1;
    if (LaunchRead(file, PlgParam.abData, PLGD_DATA_SIZE) || LaunchRead(file, &flag, 1)) return 1;
    if (flag != 0) ReadCallerPath(file);
    return 0;
}

/* The result file: the data block as the parameter file delivered it. */
void WriteResultFile(void) {
    GpFileHandle file;
    if (GpFileCreate(PLGD_RESULT_FILE, GP_FILE_REPLACE, &file) & 0xFF) return;
    GpFileWrite(file, PlgParam.abData, PLGD_DATA_SIZE);
    GpFileClose(file);
}

/* The caller path followed by ext (".FXE" ...) in path (kCandidateSize
 * bytes). */
void CandidatePath(char *path, const char *ext) {
    gm_memset(path, 0, kCandidateSize);
    gm_sprintf(path, "%s%s", PlgParam.szCallerPath, ext);
}

/* Starts an FXE caller: its code part restored into a program block,
 * the application path set, the FXE clock; the block goes to the bios
 * from its first byte. Returns when it did not start. */
void LaunchFxeCaller(const char *path) { LaunchCardFile(path, FxeReadCodeBlock, 1); }

}  // namespace

/* Starts a GXB or AXF program file as the GXB reader does, at the FXE
 * clock. Internal: the GXB reader's LaunchGxb, which leaves the clock
 * alone, may be linked beside it. Returns when it did not start. */
static void LaunchGxb(const char *path) { LaunchCardFile(path, LaunchReadGxbImage, 1); }

int PlgdInit(void) {
    GpFileHandle file;
    int bad;
    ClearParams();
    if (GpFatInitialized()) GpFatInit();
    if (GpFileOpen(PLG_PARAM_FILE, GP_FILE_READ, &file) & 0xFF) return 1;
    bad = ReadParams(file);
    GpFileClose(file);
    GpFileRemove(PLG_PARAM_FILE);
    if (bad) {
        ClearParams();
        return 1;
    }
    return 0;
}

const char *PlgdGetFileName(void) { return PlgParam.szFileName; }

const char *PlgdGetFileExt(void) { return PlgParam.szFileExt; }

const char *PlgdGetPlgName(void) { return PlgParam.szPlgName; }

void PlgdQuit(void) {
    char path[kCandidateSize];
    WriteResultFile();
    if (PlgParam.szCallerPath[0] && !callerPathCut) {
        CandidatePath(path, ".FXE");
        LaunchFxeCaller(path);
        CandidatePath(path, ".GXB");
        LaunchGxb(path);
        CandidatePath(path, ".AXF");
        LaunchGxb(path);
    }
    GpAppExit();
}

void AppExecute(void) { PlgdQuit(); }
