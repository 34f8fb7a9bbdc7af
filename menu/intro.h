/*
 * The start-up animation: the logo on a white screen, then the two halves
 * of the main window slide in from the edges until they meet.
 */
#ifndef MENU_INTRO_H
#define MENU_INTRO_H

#include "shell.h"

/* Frames of the slide: the halves move one column a frame, from wholly
 * off the screen (frame 0) to meeting in the middle. */
#define INTRO_FRAMES 161

/* Runs the animation when the intro option is on, else returns at once
 * without drawing. Afterwards page 1 shows the main window, nflip is 0 and
 * background holds the main window. */
void Intro(void);

#endif
