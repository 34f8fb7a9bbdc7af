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

/* MOD music player (44,100 Hz stereo through the same output). */
typedef struct ModPlayer {
    char songname[21];
    u8 loaded;
    u8 playing;
    u8 reserved;
    void *module;
} ModPlayer;
GPAPI int MODPlay_Init(ModPlayer *player);
GPAPI int MODPlay_Load(ModPlayer *player, const char *path);
GPAPI int MODPlay_Start(ModPlayer *player);
GPAPI int MODPlay_Stop(ModPlayer *player);

#endif
