// FXE programs: test, header reader, code-part restore and start.
#include "fxestart.h"

#include "launchio.h"

#define FXE_ANIMATION_OFFSET_AT 4
#define FXE_CODE_OFFSET_AT 8
#define FXE_TEXTS_AT 12
#define FXE_CODE_PART_SKIP 8

static const u8 kAnimationTag[4] = {0x00, 0x26, 0x33, 0x01};

int CheckFxe(const char *path) { return LaunchCheckMagic(path, "fxe ", "FXE "); }

// Reads a text field of `bytes` bytes into a cleared buffer one byte
// larger; a field the file does not hold whole stays empty.
static void FxeReadText(GpFileHandle file, char *text, u32 bytes) {
    gm_memset(text, 0, bytes + 1);
    if (LaunchRead(file, text, bytes)) gm_memset(text, 0, bytes + 1);
}

static void FxeReadHeader(GpFileHandle file, FxeInfo *info) {
    if (LaunchSeek(file, FXE_TEXTS_AT)) return;
    FxeReadText(file, info->AppName, FXE_APP_NAME_SIZE - 1);
    FxeReadText(file, info->Author, FXE_AUTHOR_SIZE - 1);
    FxeReadText(file, info->Reserved, FXE_RESERVED_SIZE - 1);
    if (LaunchRead(file, info->Icon, FXE_ICON_BYTES)) gm_memset(info->Icon, 239, FXE_ICON_BYTES);
}

// The animation frames at `animation`, when the tag is there and the file
// holds all n frames; else the record keeps its one frame.
static void FxeReadFrames(GpFileHandle file, u32 fileSize, u32 animation, FxeInfo *info) {
    u8 tag[4] = {0, 0, 0, 0};
    u8 count = 0;
    u32 bytes;
    u8 *frames;
    if (LaunchSeek(file, animation) || LaunchRead(file, tag, 4)) return;
    if (tag[0] != kAnimationTag[0] || tag[1] != kAnimationTag[1] || tag[2] != kAnimationTag[2] ||
        tag[3] != kAnimationTag[3])
        return;
    if (LaunchRead(file, &count, 1) || count < 2) return;
    bytes = (u32)count * FXE_ICON_BYTES;
    if ((u64)animation + 5 + bytes > fileSize) return;
    frames = (u8 *)gm_malloc(bytes);
    if (!frames) return;
    if (LaunchRead(file, frames, bytes)) {
        gm_free(frames);
        return;
    }
    info->Frames = frames;
    info->FrameCount = count;
}

FxeInfo *GetFxeInfo(const char *path, FxeInfo *info) {
    GpFileHandle file;
    u32 size = 0;
    u32 animation = 0;
    info = (FxeInfo *)LaunchRecord(info, sizeof(FxeInfo), 0);
    if (!info) return NULL;
    gm_memset(info, 0, sizeof(FxeInfo));
    gm_memset(info->Icon, 239, FXE_ICON_BYTES);
    info->Frames = info->Icon;
    info->FrameCount = 1;
    if (GpFileOpen(path, GP_FILE_READ, &file) & 0xFF) return info;
    if (LaunchOpenFileSize(file, &size) == 0 && LaunchSeek(file, FXE_ANIMATION_OFFSET_AT) == 0 &&
        LaunchReadWord(file, &animation) == 0) {
        FxeReadHeader(file, info);
        FxeReadFrames(file, size, animation, info);
    }
    GpFileClose(file);
    return info;
}

// A key of at most half this many bytes is copied end to end into a stack
// area this large, so that it is applied in runs of thousands of bytes.
#define FXE_KEY_AREA 4096
// Runs are a multiple of this many bytes where the key's length allows, so
// that every run lies as aligned as the first.
#define FXE_RUN_ALIGN 64

// code[i] ^= with[i] for n bytes.
static void FxeXorRun(u8 *code, const u8 *with, u32 n) {
    u32 i;
#pragma GCC unroll 4
    for (i = 0; i < n; i++) code[i] ^= with[i];
}

// The length of the runs: as many whole copies of the key as the area
// holds, in a multiple of FXE_RUN_ALIGN bytes where one fits.
static u32 FxeRunLength(u32 keyLength) {
    u32 step = keyLength;
    while (step % FXE_RUN_ALIGN && step + keyLength <= FXE_KEY_AREA) step += keyLength;
    if (step % FXE_RUN_ALIGN) step = keyLength;
    return FXE_KEY_AREA / step * step;
}

// Fills the area with the key copied end to end for a run and gives the
// run's length; only the first `need` bytes are written when the code needs
// fewer.
static u32 FxeRepeatKey(u8 *area, const u8 *key, u32 keyLength, u32 need) {
    u32 run = FxeRunLength(keyLength);
    u32 fill = need < run ? need : run;
    u32 done = fill < keyLength ? fill : keyLength;
    gm_memcpy(area, key, done);
    while (done < fill) {
        u32 n = fill - done < done ? fill - done : done;
        gm_memcpy(area + done, area, n);
        done += n;
    }
    return run;
}

void FxeRestoreCode(u8 *part, u32 codeLength, u32 keyLength) {
    u8 area[FXE_KEY_AREA];
    u8 *key = part + codeLength;
    const u8 *with = key;
    u32 run = keyLength;
    u32 done;
    u32 i;
    if (keyLength == 0) return;
    for (i = 0; i < keyLength; i++) key[i] = (u8)~key[i];
    // Each run starts at the key's first byte: the key runs along the code
    // and starts again each time it runs out.
    if (keyLength <= FXE_KEY_AREA / 2) {
        run = FxeRepeatKey(area, key, keyLength, codeLength);
        with = area;
    }
    for (done = 0; codeLength - done > run; done += run) FxeXorRun(part + done, with, run);
    FxeXorRun(part + done, with, codeLength - done);
}

// FxeReadCodeBlock, also giving the code length C.
static u8 *FxeReadCode(GpFileHandle file, u32 *codeLength) {
    u32 size = 0;
    u32 codeOffset = 0;
    u32 code = 0;
    u32 key = 0;
    u64 part;
    u8 *block;
    if (LaunchOpenFileSize(file, &size)) return NULL;
    if (LaunchSeek(file, FXE_CODE_OFFSET_AT) || LaunchReadWord(file, &codeOffset)) return NULL;
    part = (u64)codeOffset + FXE_CODE_PART_SKIP;
    if (LaunchSeek(file, part) || LaunchReadWord(file, &code) || LaunchReadWord(file, &key)) return NULL;
    // A key of no bytes cannot restore anything; a part that claims more
    // than the file holds is cut short.
    if (key == 0) return NULL;
    if (part + 8 + (u64)key + code > size) return NULL;
    block = (u8 *)gm_malloc(code + key + 4);
    if (!block) return NULL;
    LaunchPut32(block, code + key);
    if (LaunchRead(file, block + 4 + code, key) || LaunchRead(file, block + 4, code)) {
        gm_free(block);
        return NULL;
    }
    FxeRestoreCode(block + 4, code, key);
    if (codeLength) *codeLength = code;
    return block;
}

u8 *FxeReadCodeBlock(GpFileHandle file) { return FxeReadCode(file, NULL); }

void LaunchFxe(const char *path) {
    char appPath[LAUNCH_APP_PATH_SIZE];
    GpFileHandle file;
    u32 code = 0;
    u8 *block;
    u8 *start;
    int length = LaunchAppPath(path, appPath);
    if (length < 0) return;
    if (GpFileOpen(path, GP_FILE_READ, &file) & 0xFF) return;
    block = FxeReadCode(file, &code);
    GpFileClose(file);
    if (!block) return;
    // Restored code that is an ELF file starts behind its 52-byte header;
    // the header's last word then stands where the length word stands.
    start = block;
    if (code >= LAUNCH_ELF_HEADER_SIZE && LaunchIsElf(block + 4)) start = block + LAUNCH_ELF_HEADER_SIZE;
    LaunchHandOver(block, start, appPath, length, 1);
}
