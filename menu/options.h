/*
 * The user's settings: the nine option bytes, their stored record in the
 * E2PROM and the options screen.
 *
 * The record (OPTIONS_RECORD_BYTES at OPTIONS_RECORD_ADDRESS) is the
 * 10-character text "zorpFW0.73" without a NUL, then the nine option bytes
 * in the order language, sound, sort, autorun, intro, Boot.fxe, plug-in,
 * autolink, speed: intro is stored before Boot.fxe.
 */
#ifndef MENU_OPTIONS_H
#define MENU_OPTIONS_H

#include "console/console.h"

/* Indices of the option bytes. */
enum OptionIndex {
    OPT_LANGUAGE = 0, /* 0 to 5, a language block of langues */
    OPT_SOUND = 1,    /* 0 off, else on */
    OPT_SORT = 2,     /* 0 off, else on */
    OPT_AUTORUN = 3,  /* 0 to 4, one of the autorun texts (only stored and shown) */
    OPT_BOOTFXE = 4,  /* 0 off, else on (only stored and shown) */
    OPT_INTRO = 5,    /* 0 off, else on */
    OPT_PLUGIN = 6,   /* 0 off, else on: GXE programs through the GXE starter */
    OPT_AUTOLINK = 7, /* 0 off, else on (only stored and shown) */
    OPT_SPEED = 8,    /* processor speed in MHz */
    OPTIONS_COUNT = 9
};

#define OPTIONS_RECORD_ADDRESS 3500
#define OPTIONS_MAGIC "zorpFW0.73"
#define OPTIONS_MAGIC_BYTES 10
#define OPTIONS_RECORD_BYTES (OPTIONS_MAGIC_BYTES + OPTIONS_COUNT)

#define SPEED_LIST_COUNT 4
#define AUTORUN_COUNT 5

/* The settings in force; zero until GetOptions. */
extern u8 options[OPTIONS_COUNT];
/* The speeds the options screen offers, in MHz: 40, 66, 100, 132. */
extern const u8 speedList[SPEED_LIST_COUNT];

/* Sets options from the defaults and the stored record (defaults 1, 1, 1,
 * 0, 1, 1, 1, 0, 66 where there is none) and applies the speed. */
void GetOptions(void);

/* The options screen: A stores the edited settings and applies the speed,
 * B drops them. Returns with no key held and key at 0; the screen is left
 * as drawn. */
void OptionsMenu(void);

#endif
