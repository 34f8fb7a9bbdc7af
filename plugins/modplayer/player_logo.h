/*
 * The MOD player's logo: 64 x 64 palette indices, column by column from the
 * left, each column from its bottom pixel up; drawn opaque.
 */
#ifndef PLUGINS_PLAYER_LOGO_H
#define PLUGINS_PLAYER_LOGO_H

#include "console/console.h"

#define PLAYER_LOGO_SIZE 64

extern const u8 player_logo[PLAYER_LOGO_SIZE * PLAYER_LOGO_SIZE];

#endif
