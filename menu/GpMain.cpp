// The menu program: start-up of the console, the intro, the launcher, and
// the end of the program when the launcher is left.
#include "intro.h"
#include "launcher.h"
#include "modules.h"
#include "options.h"
#include "resources.h"
#include "shell.h"
#include "sound.h"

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
    GpClockSpeedChange(132000000, 0x24001, 3);
    GpLcdSurfaceGet(&screen[0], 0);
    GpLcdSurfaceGet(&screen[1], 1);
    GpSurfaceSet(&screen[0]);
    u32 soundBytes = TakeResources();
    ModuleFree();
    GetOptions();
    GpFatInit();
    GpPcmInit(0, 0);
    background = (u8 *)gm_malloc(SCREEN_BYTES);
    // Every window is saved in and restored from this copy; without it
    // there is nothing to show.
    if (!background) GpAppExit();
    PlaySound(sound_start, (int)soundBytes, 0);
    Intro();
    Launcher();
    gm_free(background);
    background = NULL;
    GpAppExit();
}
