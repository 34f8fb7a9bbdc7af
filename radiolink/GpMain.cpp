// The radiolink program: start-up of the console as the menu does it, the
// intro, the link screen, and the end of the program when the screen is
// left.
#include "intro.h"
#include "modules.h"
#include "options.h"
#include "resources.h"
#include "rflink.h"
#include "shell.h"
#include "sound.h"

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
    GpClockSpeedChange(132000000, 0x24001, 3);
    // No page is put on show: the display keeps what it showed until the
    // first flip, or until the intro shows a page.
    GpLcdSurfaceGet(&screen[0], 0);
    GpLcdSurfaceGet(&screen[1], 1);
    u32 soundBytes = TakeResources();
    ModuleFree();
    GetOptions();
    GpFatInit();
    GpPcmInit(0, 0);
    background = (u8 *)gm_malloc(SCREEN_BYTES);
    // Every window of the link screen is saved in and restored from this
    // copy; without it there is nothing to show.
    if (!background) GpAppExit();
    PlaySound(sound_start, (int)soundBytes, 0);
    Intro();
    Rflink();
    gm_free(background);
    background = NULL;
    GpAppExit();
}
