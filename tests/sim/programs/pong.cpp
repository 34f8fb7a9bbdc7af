// Notes the kept path and hands back to ping.
#include "handover.h"

void GpMain(void *) {
    note_text(NOTE_PONG, GpRunningPath());
    start_program("ping", "gp:\\ping");
    GpAppExit();
}
