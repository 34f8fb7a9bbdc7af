/*
 * Gives ping and pong their E2PROM notes and their hand-over: a small program image is built on
 * the heap, passed to GpAppExecute and freed if that call returns.
 */
#include "handover.h"

static void put32(u8 *p, u32 w) {
    p[0] = (u8)w;
    p[1] = (u8)(w >> 8);
    p[2] = (u8)(w >> 16);
    p[3] = (u8)(w >> 24);
}

void note_text(int address, const char *text) {
    char buf[32];
    gm_memset(buf, 0, sizeof buf);
    // At most 31 characters go into the cleared buffer, so a zero always ends the note and a
    // shorter text wipes a longer one.
    gm_strncpy(buf, text, sizeof buf - 1);
    _gp_e2prom_write(address, sizeof buf, buf);
}

// Block: length word, then the 92-byte header and the marker.
void start_program(const char *name, const char *path) {
    const u32 size = 4 + 0x5C + 40;
    u8 *block = (u8 *)gm_zi_malloc(size);
    if (!block) return;
    u8 *image = block + 4;
    put32(image, 0xEA000015u);
    put32(image + 4, 0x0C000000u);
    gm_memcpy(image + 0x5C, "GPSIMPRG", 8);
    gm_strncpy((char *)image + 0x5C + 8, name, 31);
    if (path) GpAppPathSet(path, gm_lstrlen(path));
    GpAppExecute(block, path);
    gm_free(block);
}
