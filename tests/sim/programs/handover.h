// Shared by the two test programs that hand over to each other: a program
// block that names a host program, as the images of our programs do.
#ifndef TESTS_SIM_HANDOVER_H
#define TESTS_SIM_HANDOVER_H

#include "console/console.h"

// E2PROM bytes where the programs note what they saw.
#define NOTE_ROUND 100
#define NOTE_PING_FIRST 200
#define NOTE_PONG 300
#define NOTE_PING_AGAIN 400
#define NOTE_REFUSED 500

void note_text(int address, const char *text);
void start_program(const char *name, const char *path);

#endif
