// First start: note the kept path, set the FXE clock and hand over to pong.
// Second start: note the kept path and end.
#include "handover.h"

void GpMain(void *) {
    u8 round = 0;
    _gp_e2prom_read(NOTE_ROUND, 1, &round);
    if (round == 0xFF) {
        round = 1;
        _gp_e2prom_write(NOTE_ROUND, 1, &round);
        note_text(NOTE_PING_FIRST, GpRunningPath());
        GpClockSpeedChange(67800000, 0x69032, 3);
        start_program("pong", "gp:\\pong");
        note_text(NOTE_REFUSED, "refused");
        GpAppExit();
    }
    note_text(NOTE_PING_AGAIN, GpRunningPath());
    GpAppExit();
}
