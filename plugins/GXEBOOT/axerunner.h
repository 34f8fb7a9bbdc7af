/*
 * The AXE runner: the program in the GXE starter's stored block. The
 * starter leaves in gp:\game\ one .AXE file, a byte copy of a GXE program,
 * and starts the runner without a path. The runner finds that copy and
 * starts the program it carries: the bytes behind the GXE header and its
 * icon data, a program image as a GXB file holds one (or, when they begin
 * with the ELF magic, an ELF file whose image follows its 52-byte header,
 * as in an AXF file), with the copy's path less its extension as the
 * application path and the clock left as it is. When there is no single
 * copy, the copy is not a GXE program, or the start fails, it shows why
 * on LCD page 0 for AXE_REPORT_TICKS ticks, in lines that fit the screen,
 * and ends.
 */
#ifndef GXEBOOT_AXERUNNER_H
#define GXEBOOT_AXERUNNER_H

#include "console/console.h"

/* GXE header: format word at 0, icon data length at 128, icon data from
 * 132 on. */
#define AXE_FORMAT_WORD 108u
#define AXE_ICON_LENGTH_AT 128
#define AXE_HEADER_SIZE 132

#define AXE_REPORT_TICKS 3000

/* Outcomes of AxeFind and AxeStart. */
#define AXE_FOUND 0
#define AXE_NONE 1
#define AXE_SEVERAL 2
#define AXE_NOT_GXE 3
#define AXE_NOT_STARTED 4

/* The one .AXE file of gp:\game\ (folders of such a name are not
 * counted): its card path in path (GAME_PATH_SIZE bytes). AXE_FOUND,
 * AXE_NONE or AXE_SEVERAL. */
int AxeFind(char *path);

/* Starts the program that the GXE copy at path carries; returns only when
 * it did not start: AXE_NOT_GXE or AXE_NOT_STARTED. */
int AxeStart(const char *path);

/* Shows the text for a failure on LCD page 0, waits AXE_REPORT_TICKS ticks
 * and ends the program. */
void AxeReport(int outcome, const char *path);

#endif
