/*
 * PCM sound output: a four-channel mixer.
 */
#ifndef CONSOLE_SOUND_H
#define CONSOLE_SOUND_H

#include "types.h"

/* GpPcmInit(0, 0): 11,025 samples a second, mono, 8-bit unsigned; other
 * codes are refused (non-zero). A set-up ends the clips that play. */
#define GP_PCM_RATE_11K 0
#define GP_PCM_8BIT 0
#define GP_PCM_CHANNELS 4
GPAPI int GpPcmInit(int rate, int bits);
/* Queues a clip on a free channel (0); a clip that finds none is not played
 * (non-zero). A channel is free again once its clip's samples have played;
 * a non-zero repeat loops the clip until the next GpPcmInit or the end of
 * the program. */
GPAPI int GpPcmPlay(const void *samples, int length, int repeat);

/* MOD music player: ProTracker modules, 44,100 Hz stereo through the same
 * output. MODPlay_Init clears the player; MODPlay_Load reads a module file
 * (a failed load leaves the player empty); MODPlay_Start plays it in the
 * background from its start, looping at its end, until MODPlay_Stop. The
 * player must stay in place while it plays. Results: 0 on success. */
typedef struct ModPlayer {
    char songname[21];  /* the title: the file's first 20 bytes, NUL-terminated; "" when nothing is loaded */
    u8 loaded;          /* 1 while a module is loaded */
    u8 playing;         /* 1 from MODPlay_Start to MODPlay_Stop */
    u8 channels;        /* output channels: 2 */
    u32 rate;           /* output samples a second: 44,100 */
    u32 module;         /* the library's handle of the loaded module; 0 = none */
} ModPlayer;
GPAPI int MODPlay_Init(ModPlayer *player);
GPAPI int MODPlay_Load(ModPlayer *player, const char *path);
GPAPI int MODPlay_Start(ModPlayer *player);
GPAPI int MODPlay_Stop(ModPlayer *player);

#endif
