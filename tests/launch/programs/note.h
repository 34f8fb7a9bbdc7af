/*
 * Notes that the launch test programs leave in the E2PROM for the tests.
 */
#ifndef LAUNCHTEST_NOTE_H
#define LAUNCHTEST_NOTE_H

#include "console/console.h"

#define NOTE_SIZE 64
/* cardstart: "nothing started" when no start succeeded. */
#define NOTE_CARDSTART 1000
/* started: the path the bios kept for it. */
#define NOTE_STARTED 1100

/* Writes text, cut to 63 characters and NUL-padded, at address. */
void NoteText(int address, const char *text);

#endif
