/*
 * The GXE starter's stored program block: a length word of 0 and the
 * program image of the AXE runner, padded to LNCH_SIZE bytes. Generated at
 * build time from the runner's image (make_lnch.cmake).
 */
#ifndef GXEBOOT_LNCH_H
#define GXEBOOT_LNCH_H

#include "console/console.h"

#define LNCH_SIZE 189676

extern u8 lnch[LNCH_SIZE];

#endif
