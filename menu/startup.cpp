// The start-up and the end that the shell's programs share.
#include "startup.h"

#include "intro.h"
#include "modules.h"
#include "options.h"
#include "resources.h"
#include "sound.h"

void ShellStart(int showFirstPage) {
    GpClockSpeedChange(132000000, 0x24001, 3);
    GpLcdSurfaceGet(&screen[0], 0);
    GpLcdSurfaceGet(&screen[1], 1);
    if (showFirstPage) GpSurfaceSet(&screen[0]);
    u32 soundBytes = TakeResources();
    ModuleFree();
    // Has to precede PlaySound: options is zero until this call, so the sound option would read as
    // off. A stored speed that SetSpeed knows also replaces the 132 MHz clock set above.
    GetOptions();
    GpFatInit();
    GpPcmInit(0, 0);
    background = (u8 *)gm_malloc(SCREEN_BYTES);
    if (!background) GpAppExit();
    PlaySound(sound_start, (int)soundBytes, 0);
    Intro();
}

void ShellEnd(void) {
    gm_free(background);
    background = NULL;
    GpAppExit();
}
