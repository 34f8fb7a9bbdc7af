// The program formats: the tests and information readers of every format
// on every file, the FXE code-part restore, and the start dispatcher with
// every start refused by the bios.
#include "binstart.h"
#include "fxestart.h"
#include "gxbstart.h"
#include "gxe.h"
#include "gxfstart.h"
#include "launch.h"
#include "proof.h"

static void ForEachCardFile(void (*visit)(const char *path)) {
    for (u32 d = 0; proofDirectories[d]; ++d) ForEachFile(proofDirectories[d], visit);
}

static void ReadNames(const char *path) {
    char bin[13];
    char gxb[13];
    char *named = GetGxbInfo(path, NULL);
    GetBinInfo(path, bin);
    GetGxbInfo(path, gxb);
    REPORT("  names \"%s\" \"%s\" \"%s\"", bin, gxb, named ? named : "(none)");
    if (named) gm_free(named);
}

static void ReadFxe(const char *path) {
    FxeInfo *info = GetFxeInfo(path, NULL);
    if (!info) return;
    REPORT("  fxe \"%s\" \"%s\" \"%s\" icon %08x frames %u %08x", info->AppName, info->Author, info->Reserved,
           Hash(info->Icon, FXE_ICON_BYTES), info->FrameCount, Hash(info->Frames, info->FrameCount * FXE_ICON_BYTES));
    if (info->Frames != info->Icon) gm_free(info->Frames);
    gm_free(info);
}

static void ReadGxf(const char *path) {
    GxfInfo *info = GetGxfInfo(path, NULL);
    if (!info) return;
    REPORT("  gxf \"%s\" %ux%u colour %u icon %u %08x", info->Title, info->Width, info->Height,
           info->TransparentColour, info->IconSize, Hash(info->Icon, info->IconSize));
    if (info->Icon) gm_free(info->Icon);
    gm_free(info);
}

static void ReadGxe(const char *path) {
    GxeInfo *info = GetGxeInfo(path, NULL);
    if (!info) return;
    REPORT("  gxe \"%s\" \"%s\" %dx%d frames %u icon %u %08x", info->Title, info->Text, info->Width, info->Height,
           info->FrameCount, info->IconSize, Hash(info->Icon, info->IconSize));
    if (info->Icon) gm_free(info->Icon);
    gm_free(info);
}

static void ReadFile(const char *path) {
    // One after the other: the order of a call's arguments is the compiler's.
    int bin = CheckBin(path);
    int gxb = CheckGxb(path);
    int fxe = CheckFxe(path);
    int gxf = CheckGxf(path);
    int gxe = CheckGxe(path);
    REPORT("file %s: bin %d gxb %d fxe %d gxf %d gxe %d", path, bin, gxb, fxe, gxf, gxe);
    ReadNames(path);
    ReadFxe(path);
    ReadGxf(path);
    ReadGxe(path);
}

void ProveFormats(void) { ForEachCardFile(ReadFile); }

static void RestoreFile(const char *path) {
    if (CheckFxe(path) != 0) return;
    GpFileHandle file = 0;
    if (GpFileOpen(path, GP_FILE_READ, &file) != 0) return;
    u8 *block = FxeReadCodeBlock(file);
    GpFileClose(file);
    if (!block) {
        REPORT("restore %s: none", path);
        return;
    }
    u32 length = (u32)block[0] | (u32)block[1] << 8 | (u32)block[2] << 16 | (u32)block[3] << 24;
    REPORT("restore %s: length %u block %08x", path, length, Hash(block, 4 + length));
    gm_free(block);
}

// A code part restored in memory, of key lengths that divide its code
// length, that do not, and of 0 (nothing is done).
static void RestoreInMemory(void) {
    static const u32 keyLengths[] = {1, 3, 7, 0};
    u8 part[64 + 7];
    for (u32 k = 0; k < sizeof keyLengths / sizeof keyLengths[0]; ++k) {
        for (u32 i = 0; i < sizeof part; ++i) part[i] = (u8)(i * 37 + 11);
        FxeRestoreCode(part, 64, keyLengths[k]);
        REPORT("restore in memory, key %u: %08x", keyLengths[k], Hash(part, 64 + keyLengths[k]));
    }
}

void ProveFxeRestore(void) {
    ForEachCardFile(RestoreFile);
    RestoreInMemory();
}

static void LaunchOne(const char *path) {
    REPORT("launch %s", path);
    LaunchFile(path);
}

void ProveDispatcher(void) {
    ForEachCardFile(LaunchOne);
    LaunchOne("gp:\\gpmm\\MISSING.FXE");
    LaunchOne("");
}
