// BIN programs: the firmware image test, its title and the start of its
// kernel.
#include "binstart.h"

#include "launchio.h"

// The two bytes at `offset` read "ED".
static int BinMarkAt(GpFileHandle file, u32 offset) {
    char mark[3] = {0, 0, 0};
    if (LaunchSeek(file, offset) || LaunchRead(file, mark, 2)) return 0;
    return mark[0] == 'E' && mark[1] == 'D';
}

int CheckBin(const char *path) {
    GpFileHandle file;
    int marked;
    if (LaunchHasExtension(path, ".BIN")) {
        u32 size = 0;
        if ((GpFileGetSize(path, &size) & 0xFF) || size != BIN_IMAGE_SIZE) return 1;
    }
    if (GpFileOpen(path, GP_FILE_READ, &file) & 0xFF) return 1;
    marked = BinMarkAt(file, BIN_FIRST_MARK_AT) && BinMarkAt(file, BIN_SECOND_MARK_AT);
    GpFileClose(file);
    return marked ? 0 : 1;
}

char *GetBinInfo(const char *path, char *name) {
    name = (char *)LaunchRecord(name, LAUNCH_FILE_NAME_SIZE, 0);
    if (name) LaunchFileName(path, name);
    return name;
}

// What a block holds past the end of a file shorter than an image: erased
// flash, as the console reads past the end of a firmware image.
#define BIN_ERASED 0xFF

// The kernel length word, the kernel, the module table and the rest of the
// image up to its end; the bios part is not read. A file shorter than an
// image gives the bytes it holds there and erased flash behind them; one
// too short to hold the kernel's marks gives none.
static u8 *BinReadBlock(GpFileHandle file) {
    u32 size = 0;
    u32 held;
    u8 *block;
    if (LaunchOpenFileSize(file, &size) || size < BIN_SECOND_MARK_AT + 2) return NULL;
    held = size - BIN_BLOCK_AT < BIN_BLOCK_SIZE ? size - BIN_BLOCK_AT : BIN_BLOCK_SIZE;
    if (LaunchSeek(file, BIN_BLOCK_AT)) return NULL;
    block = (u8 *)gm_malloc(BIN_BLOCK_SIZE);
    if (!block) return NULL;
    if (LaunchRead(file, block, held)) {
        gm_free(block);
        return NULL;
    }
    gm_memset(block + held, BIN_ERASED, BIN_BLOCK_SIZE - held);
    return block;
}

void LaunchBin(const char *path) { LaunchCardFile(path, BinReadBlock, 0); }
