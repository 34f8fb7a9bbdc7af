/*
 * Pictures and sound clips of the menu shell's screens, built from the
 * artwork in art/.
 *
 * A picture w pixels wide and h high is w * h palette indices stored
 * column by column from the left, each column from its bottom pixel up:
 * pixel (x, y) is byte x * h + (h - 1 - y). Heights are multiples of 4.
 * COLOUR_TRANSPARENT marks the pixels that leave the screen as it was.
 * Clips are 8-bit unsigned mono samples at 11,025 a second (silence 128).
 */
#ifndef MENU_PICTURES_H
#define MENU_PICTURES_H

#include "console/console.h"

#define MENU_TITRE_W 268
#define MENU_TITRE_H 8
#define BIGLOGO_W 64
#define BIGLOGO_H 64
#define MENU_LABEL_W 82
#define MENU_LABEL_H 16
#define DECO_W 12
#define DECO_H 12
#define CURSOR_W 108
#define CURSOR_H 24

#define SOUND_LAUNCHERCHOICE_BYTES 505
#define SOUND_ALERT_BYTES 505
#define SOUND_CHANGEWINDOW_BYTES 1010

/* Lettering of the main window's title strip. */
extern const u8 menu_titre[MENU_TITRE_W * MENU_TITRE_H];
/* The firmware's logo. */
extern const u8 BigLogo[BIGLOGO_W * BIGLOGO_H];
/* Labels of the main window's five entries. */
extern const u8 menu_launcher[MENU_LABEL_W * MENU_LABEL_H];
extern const u8 menu_explorer[MENU_LABEL_W * MENU_LABEL_H];
extern const u8 menu_pclink[MENU_LABEL_W * MENU_LABEL_H];
extern const u8 menu_rflink[MENU_LABEL_W * MENU_LABEL_H];
extern const u8 menu_format[MENU_LABEL_W * MENU_LABEL_H];
/* Decorations of the bottom panels: a window symbol, dots in a corner. */
extern const u8 deco1[DECO_W * DECO_H];
extern const u8 deco2[DECO_W * DECO_H];
/* A selection frame with a pointer arrow (no screen draws it). */
extern const u8 cursor[CURSOR_W * CURSOR_H];

/* Clips: a move of the selection, the options screen opening, and one no
 * screen plays. */
extern const u8 sound_launcherchoice[SOUND_LAUNCHERCHOICE_BYTES];
extern const u8 sound_alert[SOUND_ALERT_BYTES];
extern const u8 sound_changewindow[SOUND_CHANGEWINDOW_BYTES];

#endif
