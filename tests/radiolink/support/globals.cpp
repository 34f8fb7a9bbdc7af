// The menu shell's globals, defined here for the tests as radiolink
// defines them in its start-up source (nflip starts at 0).
#include "shell.h"

GpDrawSurface screen[2];
u32 nflip = 0;
u8 *background = nullptr;
const u8 *fond = nullptr;
const u8 *sound_start = nullptr;
u32 key = 0;
u32 tick = 0;
