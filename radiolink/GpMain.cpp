// The radiolink program: start-up of the console as the menu does it, the
// intro, the link screen, and the end of the program when the screen is
// left.
#include "rflink.h"
#include "shell.h"
#include "startup.h"

// ---- Globals of the menu shell -----------------------------------------------

GpDrawSurface screen[2];
u32 nflip = 0;
u8 *background = NULL;
const u8 *fond = NULL;
const u8 *sound_start = NULL;
u32 key = 0;
u32 tick = 0;

// ---- Start-up ----------------------------------------------------------------

void GpMain(void *arg) {
    (void)arg;
    // No page is put on show: the display keeps what it showed until the
    // first flip, or until the intro shows a page.
    ShellStart(0);
    Rflink();
    ShellEnd();
}
