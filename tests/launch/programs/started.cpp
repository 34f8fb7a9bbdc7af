// The program that the launch tests start: notes the path the bios kept
// for it and ends.
#include "note.h"

void GpMain(void *) {
    NoteText(NOTE_STARTED, GpRunningPath());
    GpAppExit();
}
