// The GXE starter plug-in: started by the menu on a GXE program, it makes
// the .AXE copy in gp:\game\ and starts the AXE runner.
#include "LaunchGXE.h"

#include "gamedir.h"
#include "lnch.h"
#include "plgd.h"

// The bare file name of a path: from the character after its last
// backslash to its end (the whole path when it holds none).
static const char *BareName(const char *path) {
    int i = gm_strlen(path) - 1;
    if (i < 0) return path;
    while (i > 0 && path[i - 1] != '\\') i--;
    return path + i;
}

// The source path gp:\game\<name> and the destination, the same with 'A'
// after the name's first '.'. 0 when they cannot be formed: the name is
// empty or too long, has nothing after a '.', or already has an 'a' there,
// so that both would name one file (the copy would delete its source).
static int CopyPaths(const char *name, char *source, char *destination) {
    char *dot;
    if (!name[0] || !GamePath(source, name) || !GamePath(destination, name)) return 0;
    for (dot = destination + GAME_DIR_LENGTH; *dot && *dot != '.'; dot++) {
    }
    if (!dot[0] || !dot[1] || dot[1] == 'A' || dot[1] == 'a') return 0;
    dot[1] = 'A';
    return 1;
}

// Deletes a listed entry that is an .AXE copy (a folder of such a name is
// none).
static int DeleteAxe(const char *name, void *) {
    char path[GAME_PATH_SIZE];
    if (!GameAxeFile(name, path)) return 0;
    return (GpFileRemove(path) & 0xFF) == 0;
}

// Reads and writes `size` bytes in chunks of `chunk` bytes through buffer;
// 0 when every byte came and went.
static int CopyChunks(GpFileHandle in, GpFileHandle out, u8 *buffer, u32 size, u32 chunk) {
    u32 rest = size;
    while (rest > 0) {
        u32 n = rest < chunk ? rest : chunk;
        u32 got = 0;
        if ((GpFileRead(in, buffer, n, &got) & 0xFF) || got != n) return 1;
        if (GpFileWrite(out, buffer, n) & 0xFF) return 1;
        rest -= n;
    }
    return 0;
}

int FileCopy(const char *source, const char *destination) {
    u32 available = gm_availablesize();
    u32 limit = available > GXE_COPY_RESERVE ? available - GXE_COPY_RESERVE : 0;
    u32 size = 0;
    u32 chunk;
    u8 *buffer = NULL;
    GpFileHandle in;
    GpFileHandle out;
    int bad;
    GpFileRemove(destination);
    if (GpFileOpen(source, GP_FILE_READ, &in) & 0xFF) return 1;
    if (GpFileGetSize(source, &size) & 0xFF) {
        GpFileClose(in);
        return 1;
    }
    // An empty file needs no buffer; any other needs room for a chunk.
    chunk = size < limit ? size : limit;
    if (size > 0 && (chunk == 0 || (buffer = (u8 *)gm_malloc(chunk)) == NULL)) {
        GpFileClose(in);
        return 1;
    }
    if (GpFileCreate(destination, GP_FILE_REPLACE, &out) & 0xFF) {
        if (buffer) gm_free(buffer);
        GpFileClose(in);
        return 1;
    }
    bad = CopyChunks(in, out, buffer, size, chunk);
    if (buffer) gm_free(buffer);
    GpFileClose(in);
    GpFileClose(out);
    if (bad) GpFileRemove(destination);
    return bad;
}

void LaunchGXE(const char *name) {
    char source[GAME_PATH_SIZE];
    char destination[GAME_PATH_SIZE];
    if (!CopyPaths(name, source, destination)) return;
    GameWalk(DeleteAxe, NULL);
    if (FileCopy(source, destination)) return;
    GpAppExecute(lnch, NULL);
}

void GpMain(void *) {
    // The runtime's texts are there before it has read them.
    const char *path = PlgdGetFileName();
    const char *ext = PlgdGetFileExt();
    if (PlgdInit()) GpAppExit();
    if (gm_compare(ext, "GXE") != 0) GpAppExit();
    LaunchGXE(BareName(path));
    PlgdQuit();
}
