/*
 * Stores a short text as one fixed-size, zero-padded record in the E2PROM.
 */
#include "note.h"

void NoteText(int address, const char *text) {
    char buffer[NOTE_SIZE];
    gm_memset(buffer, 0, sizeof buffer);
    gm_strncpy(buffer, text, sizeof buffer - 1);
    _gp_e2prom_write(address, sizeof buffer, buffer);
}
