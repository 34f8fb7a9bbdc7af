/*
 * The launcher's two stock program icons (32 x 32, laid out as the other
 * pictures of pictures.h). Kept apart so that programs without a launcher
 * leave them out.
 */
#ifndef MENU_PICTURES_ICONS_H
#define MENU_PICTURES_ICONS_H

#include "console/console.h"

#define STOCK_ICON_W 32
#define STOCK_ICON_H 32

/* Default program icon: a circular emblem on a blue disc. */
extern const u8 gplogo[STOCK_ICON_W * STOCK_ICON_H];
/* Icon of firmware images: the console with colour bars, the letters FW. */
extern const u8 gpfw_logo[STOCK_ICON_W * STOCK_ICON_H];

#endif
