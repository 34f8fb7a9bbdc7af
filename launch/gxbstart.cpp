// GXB and AXF programs: the name test, the title and the starts of a card
// file and of an image in memory.
#include "gxbstart.h"

#include "launchio.h"

int CheckGxb(const char *path) {
    return LaunchHasExtension(path, ".GXB") || LaunchHasExtension(path, ".AXF") ? 0 : 1;
}

char *GetGxbInfo(const char *path, char *name) {
    name = (char *)LaunchRecord(name, LAUNCH_FILE_NAME_SIZE, 0);
    if (name) LaunchFileName(path, name);
    return name;
}

void LaunchGxb(const char *path) { LaunchCardFile(path, LaunchReadGxbImage, 0); }

void LaunchGxbInt(const void *image, u32 size, const char *path) {
    const u8 *bytes = (const u8 *)image;
    u8 *block;
    if (!bytes) return;
    if (size >= 4 && LaunchIsElf(bytes)) {
        if (size < LAUNCH_ELF_HEADER_SIZE) return;
        bytes += LAUNCH_ELF_HEADER_SIZE;
        size -= LAUNCH_ELF_HEADER_SIZE;
    }
    if ((u64)size + 4 > 0xFFFFFFFFull) return;
    block = (u8 *)gm_malloc(size + 4);
    if (!block) return;
    LaunchPut32(block, size);
    gm_memcpy(block + 4, bytes, size);
    GpAppExecute(block, path);
    gm_free(block);
}
