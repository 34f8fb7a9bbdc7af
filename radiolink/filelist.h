/*
 * The directory listing of radiolink: one card directory read into a
 * FileList record, the name and kind of each entry, sorted when the sort
 * option is on. The record is also what the RF link carries between two
 * consoles, byte for byte as it lies in memory (little-endian words), so
 * its layout is fixed.
 */
#ifndef RADIOLINK_FILELIST_H
#define RADIOLINK_FILELIST_H

#include "console/console.h"

#define FILE_LIST_PATH_SIZE 256
#define FILE_LIST_ENTRIES 1000
#define FILE_ENTRY_NAME_SIZE 16
#define FILE_LIST_BYTES 20272

/* Kinds of entries. */
#define FILE_KIND_OTHER 0
#define FILE_KIND_NAVIG 1
#define FILE_KIND_DIR 2
#define FILE_KIND_PROGRAM 3

/* Attribute bits that mark a directory. */
#define FILE_ATTR_DIRECTORY_BITS 0x1010u

/* One entry: its name as the file system gives it (at most 12 characters,
 * NUL-terminated, the rest of the field 0) and its kind. */
typedef struct FileListEntry {
    char name[FILE_ENTRY_NAME_SIZE];
    u32 kind;
} FileListEntry;

typedef struct FileList {
    char path[FILE_LIST_PATH_SIZE];  /* the directory listed, ending in a backslash; set by the caller */
    u32 count;                       /* valid entries, 0 to FILE_LIST_ENTRIES */
    FileListEntry entries[FILE_LIST_ENTRIES];  /* all 0 from index count on */
    u32 active;                      /* non-zero: the panel of this record has the focus */
    u32 selected;                    /* index of the selected entry */
    u32 top;                         /* index of the entry in the panel's first row */
} FileList;

static_assert(sizeof(FileListEntry) == 20, "FileListEntry is 20 bytes");
static_assert(__builtin_offsetof(FileListEntry, kind) == 16, "FileListEntry.kind");
static_assert(sizeof(FileList) == FILE_LIST_BYTES, "FileList is 20,272 bytes");
static_assert(__builtin_offsetof(FileList, count) == 256, "FileList.count");
static_assert(__builtin_offsetof(FileList, entries) == 260, "FileList.entries");
static_assert(__builtin_offsetof(FileList, active) == 20260, "FileList.active");
static_assert(__builtin_offsetof(FileList, selected) == 20264, "FileList.selected");
static_assert(__builtin_offsetof(FileList, top) == 20268, "FileList.top");

/* Reads the directory named by list->path into the record: count, entries,
 * selected and top (both 0); path and active stay. Shows "LOADING: path"
 * on the page shown while it reads. A directory that cannot be read gives
 * count 0. Entries whose name cannot be read are left out; of a directory
 * with more entries than the record holds, the first FILE_LIST_ENTRIES are
 * kept. */
void GetFileList(FileList *list);

/* Comparators for qsort over FileListEntry elements. navigTop puts ".."
 * and "." before everything else; dirTop puts directories before the rest.
 * Neither ever answers 0. */
int navigTop(const void *a, const void *b);
int dirTop(const void *a, const void *b);

/* Makes a record received from a peer safe to show: false when its count
 * is above FILE_LIST_ENTRIES (the record is no listing); otherwise every
 * text ends in a NUL within its field, the entries from count on are 0,
 * and true. */
int CheckFileList(FileList *list);

#endif
