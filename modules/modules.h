/*
 * The module table reader: finds the module table of the firmware image in
 * flash, reads it once into one record per entry and hands out copies of
 * those records and single item addresses. The items stay where they lie:
 * a record carries the console flash address of its item.
 *
 * Two forms are built from the same source. The full form (library
 * `modules`) is what modlist links. The reduced form (library
 * `modules_reduced`, which defines MODULES_REDUCED for its users) is what
 * menu and radiolink link: the table read first stays for the whole run
 * (ModuleFree does nothing), its blocks are not cleared, and it has no
 * address look-ups.
 */
#ifndef MODULES_MODULES_H
#define MODULES_MODULES_H

#include "console/console.h"

/* A title of at most 32 characters and its terminating zero fit the name. */
#define MODULE_NAME_SIZE 36

/* One entry of the module table, as handed out. */
typedef struct ModuleRecord {
    char name[MODULE_NAME_SIZE]; /* the entry's title, zero-terminated */
    u32 size;                    /* module: file size + 4; resource: file size */
    u32 address;                 /* flash address of the item: a module's size word, a resource's first byte */
} ModuleRecord;

GP_BEGIN_DECLS

/* Reads the table from flash unless it has been read (or found missing)
 * already. 0 when the table has been read, also when it is empty; 1 when
 * there is no usable table, or its records could not be allocated. */
int ModuleInit(void);

/* Full form: releases the records and forgets the table, so that the next
 * call reads flash again. Reduced form: does nothing. */
void ModuleFree(void);

/* A heap copy of the records, followed by one more record (all zero in the
 * full form), for the caller to free with gm_free; the number of entries
 * in *count (count may be null). Null with *count = 0 for no table, a bad
 * or empty one, or when the copy cannot be allocated. */
ModuleRecord *GetModuleList(int *count);

#ifndef MODULES_REDUCED
/* The address of record index, or 0 when there is no such record. */
u32 GetModuleNAddress(unsigned index);

/* The address of the first record whose name equals name exactly (case
 * counts), or 0 when there is none. */
u32 GetModuleAddress(const char *name);
#endif

GP_END_DECLS

#endif
