/*
 * Sound output of the menu shell: every clip the shell plays goes through
 * PlaySound, so the sound option silences them all.
 */
#ifndef MENU_SOUND_H
#define MENU_SOUND_H

#include "console/console.h"

/* Queues length bytes of 8-bit samples on the PCM mixer (repeat non-zero
 * loops them) when the sound option is on; does nothing when it is off or
 * there are no samples. Returns at once. */
void PlaySound(const u8 *samples, int length, int repeat);

#endif
