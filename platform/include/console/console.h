/*
 * The console platform: everything a console program may call.
 */
#ifndef CONSOLE_CONSOLE_H
#define CONSOLE_CONSOLE_H

#include "types.h"
#include "bios.h"
#include "memory.h"
#include "lcd.h"
#include "card.h"
#include "sound.h"
#include "serial.h"

#endif
