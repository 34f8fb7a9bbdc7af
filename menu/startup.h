/*
 * The start-up and the end that the shell's programs share: the console
 * prepared, the start-up sound and the intro; at the end the screen copy
 * freed and the program ended through the bios.
 */
#ifndef MENU_STARTUP_H
#define MENU_STARTUP_H

#include "shell.h"

/* Clock at 132 MHz, both LCD pages taken (page 0 put on show when
 * showFirstPage is non-zero), the resources taken from the module table,
 * the options loaded (with their speed), the card mounted, sound output set
 * up, the screen copy `background` allocated, the start-up sound started
 * and the intro run. A screen copy that cannot be had ends the program:
 * every window is saved in it and restored from it. */
void ShellStart(int showFirstPage);

/* Frees `background` and ends the program; does not return. */
void ShellEnd(void);

#endif
