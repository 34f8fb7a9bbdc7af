/*
 * The firmware image's resources that the shell's programs take at start:
 * the start-up sound and the background picture, found by their titles in
 * the module table.
 */
#ifndef MENU_RESOURCES_H
#define MENU_RESOURCES_H

#include "shell.h"

/* Bytes of the start-up sound that are played at most. */
#define START_SOUND_BYTES 28280

#define START_SOUND_TITLE "rStart sound"
#define BACKGROUND_TITLE "rBackGround picture"

/* Sets sound_start and fond from the module table. The records are walked
 * from the last to the first, so where several carry a title the one with
 * the lowest index decides; titles are compared exactly. A background
 * picture shorter than a screen counts as none. Returns the bytes of the
 * start-up sound to play: its resource's size, at most START_SOUND_BYTES;
 * 0 without one. */
u32 TakeResources(void);

#endif
