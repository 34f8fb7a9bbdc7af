/*
 * Processor speed: the speed option, a number of MHz, turned into one
 * setting of the bios clock service.
 */
#ifndef MENU_SPEED_H
#define MENU_SPEED_H

#include "console/console.h"

/* Sets the clock setting of a speed in MHz (30, 40, 66, 80, 100 or 132;
 * 80 and 100 take the 132 MHz setting) and sets the sound output up again;
 * any other speed changes nothing. */
void SetSpeed(u32 speed);

/* The clock in Hz that SetSpeed gives a speed, 0 for a speed it does not
 * know. */
u32 SpeedClockHz(u32 speed);

#endif
