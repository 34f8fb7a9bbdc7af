// The menu program: start-up of the console, the intro, the launcher, and
// the end of the program when the launcher is left.
#include "launcher.h"
#include "shell.h"
#include "startup.h"

// ---- Globals of the menu shell -----------------------------------------------

GpDrawSurface screen[2];
u32 nflip = 1;
u8 *background = NULL;
const u8 *fond = NULL;
const u8 *sound_start = NULL;
u32 key = 0;
u32 tick = 0;

// ---- Start-up ----------------------------------------------------------------

void GpMain(void *arg) {
    (void)arg;
    ShellStart(1);
    Launcher();
    ShellEnd();
}
