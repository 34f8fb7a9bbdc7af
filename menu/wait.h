/*
 * Busy waits of the menu shell's screens, on the tick counter and on the
 * keys.
 */
#ifndef MENU_WAIT_H
#define MENU_WAIT_H

#include "shell.h"

/* Sets tick to deadline and waits until the tick count is no longer below
 * it (unsigned compare). */
void WaitUntil(u32 deadline);

/* WaitUntil the tick count plus ticks. */
void WaitTicks(u32 ticks);

/* Reads the key word into key again and again until it is not 0. */
void WaitKey(void);

#endif
