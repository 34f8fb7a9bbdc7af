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

/* Reads the parameter file's fields in their order, each as far as the
 * file holds it: once the file has ended (or a read failed), every later
 * field stays empty. */
typedef struct ParamReader {
    GpFileHandle file;
    int ended;
} ParamReader;

/* Up to count bytes into buffer; what the file does not hold stays 0. */
void ReadPart(ParamReader *r, void *buffer, u32 count) {
    u32 got = 0;
    if (r->ended || count == 0) return;
    if (GpFileRead(r->file, buffer, count, &got) & 0xFF) {
        gm_memset(buffer, 0, count);
        got = 0;
    }
    if (got < count) r->ended = 1;
}

/* The file path, one byte at a time up to and including its NUL, or to
 * the end of the file. A path longer than its field is passed over whole
 * and left out (cut, it would name another file), so that the fields
 * behind it are still read where they stand. */
void ReadFilePath(ParamReader *r) {
    u32 n = 0;
    int cut = 0;
    for (;;) {
        char c = 0;
        ReadPart(r, &c, 1);
        if (r->ended || c == 0) break;
        if (n < PLG_PATH_MAX)
            PlgParam.szFileName[n++] = c;
        else
            cut = 1;
    }
    if (cut) gm_memset(PlgParam.szFileName, 0, PLGD_PATH_SIZE);
}

/* The caller path and its NUL end the file: up to 255 bytes are read, the
 * field's last byte stays 0. A longer path is kept cut, and marked so. */
void ReadCallerPath(ParamReader *r) {
    char next = 0;
    ReadPart(r, PlgParam.szCallerPath, PLG_PATH_MAX);
    if (r->ended || BoundedLength(PlgParam.szCallerPath, PLG_PATH_MAX) < PLG_PATH_MAX) return;
    ReadPart(r, &next, 1);
    if (next != 0) callerPathCut = 1;
}

/* Reads the fields in their order, as far as the file holds them; a flag
 * byte that is not there is a flag of 0: no caller path. */
void ReadParams(GpFileHandle file) {
    ParamReader r = {file, 0};
    u8 flag = 0;
    ReadPart(&r, PlgParam.szFileExt, kExtChars);
    ReadPart(&r, PlgParam.szPlgName, kNameChars);
    ReadFilePath(&r);
    ReadPart(&r, PlgParam.abData, PLGD_DATA_SIZE);
    ReadPart(&r, &flag, 1);
    if (flag != 0) ReadCallerPath(&r);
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
    ClearParams();
    if (GpFatInitialized()) GpFatInit();
    if (GpFileOpen(PLG_PARAM_FILE, GP_FILE_READ, &file) & 0xFF) return 1;
    ReadParams(file);
    GpFileClose(file);
    GpFileRemove(PLG_PARAM_FILE);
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
