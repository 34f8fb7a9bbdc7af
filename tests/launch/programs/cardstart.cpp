// Starts gp:\GPMM\START through the dispatcher, as a BIN, an FXE, a GXB,
// an AXF and a GXF file in turn; when none of them starts, notes it and
// ends.
#include "launch.h"
#include "note.h"

void GpMain(void *) {
    GpFatInit();
    LaunchFile("gp:\\GPMM\\START.BIN");
    LaunchFile("gp:\\GPMM\\START.FXE");
    LaunchFile("gp:\\GPMM\\START.GXB");
    LaunchFile("gp:\\GPMM\\START.AXF");
    LaunchFile("gp:\\GPMM\\START.GXF");
    NoteText(NOTE_CARDSTART, "nothing started");
    GpAppExit();
}
