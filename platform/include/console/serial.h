/*
 * The RF serial link (bios services 0x101 and 0x102).
 */
#ifndef CONSOLE_SERIAL_H
#define CONSOLE_SERIAL_H

#include "types.h"

/* Link descriptor: eight words, filled by the caller. */
typedef struct GpCommDesc {
    u32 word[8];
} GpCommDesc;

/* Table of link operations, filled by GpCommCreate and called by index;
 * each entry is called through a pointer of the type its operation needs. */
#define GP_COMM_OPS 23
typedef void (*GpCommFn)(void);
typedef struct GpCommOps {
    GpCommFn op[GP_COMM_OPS];
} GpCommOps;

/* 0 when the link was created and the table filled. */
GPAPI int GpCommCreate(GpCommDesc *desc, GpCommOps *ops);
GPAPI int GpCommDelete(GpCommDesc *desc);

#endif
