// The menu program: start-up of the console, the intro, the launcher, and
// the end of the program when the launcher is left.
#include "intro.h"
#include "launcher.h"
#include "modules.h"
#include "options.h"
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

// Bytes of the start-up sound that are played at most.
#define START_SOUND_BYTES 28280
static u32 sound_start_bytes = 0;

#define START_SOUND_TITLE "rStart sound"
#define BACKGROUND_TITLE "rBackGround picture"

// ---- Resources of the firmware image -----------------------------------------

// The item of a record when all of its first `bytes` bytes lie in the
// firmware image, else null.
static const u8 *ItemInImage(const ModuleRecord *record, u32 bytes) {
    if ((u64)record->address + bytes > GP_FLASH_IMAGE_SIZE) return NULL;
    return (const u8 *)GpFlashAddress(record->address);
}

// Takes the start-up sound and the background picture by their titles. The
// records are walked from the last to the first, so where several carry a
// title the one with the lowest index decides. A background picture
// shorter than a screen counts as none; the sound is played for at most
// its resource's size.
static void TakeResources(void) {
    int count = 0;
    ModuleRecord *list = GetModuleList(&count);
    if (!list) return;
    for (int i = count - 1; i >= 0; i--) {
        const ModuleRecord *record = &list[i];
        if (gm_compare(record->name, START_SOUND_TITLE) == 0) {
            sound_start_bytes = record->size < START_SOUND_BYTES ? record->size : START_SOUND_BYTES;
            sound_start = sound_start_bytes ? ItemInImage(record, sound_start_bytes) : NULL;
            if (!sound_start) sound_start_bytes = 0;
        }
        if (gm_compare(record->name, BACKGROUND_TITLE) == 0) {
            fond = record->size >= SCREEN_BYTES ? ItemInImage(record, SCREEN_BYTES) : NULL;
        }
    }
    gm_free(list);
}

// ---- Start-up ----------------------------------------------------------------

void GpMain(void *arg) {
    (void)arg;
    GpClockSpeedChange(132000000, 0x24001, 3);
    GpLcdSurfaceGet(&screen[0], 0);
    GpLcdSurfaceGet(&screen[1], 1);
    GpSurfaceSet(&screen[0]);
    TakeResources();
    ModuleFree();
    GetOptions();
    GpFatInit();
    GpPcmInit(0, 0);
    background = (u8 *)gm_malloc(SCREEN_BYTES);
    // Every window is saved in and restored from this copy; without it
    // there is nothing to show.
    if (!background) GpAppExit();
    PlaySound(sound_start, (int)sound_start_bytes, 0);
    Intro();
    Launcher();
    gm_free(background);
    background = NULL;
    GpAppExit();
}
