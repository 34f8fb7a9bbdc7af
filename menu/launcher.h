/*
 * The launcher: the list of the programs found in the card's three search
 * directories, the grid of their icons with the chosen entry's panel, and
 * the start of the chosen program.
 *
 * The list is built in two walks of the directories: the first counts the
 * programs, the second fills one heap array of exactly that many records.
 * A file is a program when one of the format tests accepts it, in the order
 * BIN, GXB/AXF, FXE, GXF and, when the plug-in option is on and the GXE
 * starter plug-in was found, GXE.
 */
#ifndef MENU_LAUNCHER_H
#define MENU_LAUNCHER_H

#include "console/console.h"
#include "plg.h"

/* Type codes of a list record. */
#define EXE_TYPE_FXE 1
#define EXE_TYPE_GXB 2 /* GXB and AXF */
#define EXE_TYPE_GXE 3 /* started through the GXE starter plug-in */
#define EXE_TYPE_GXF 4
#define EXE_TYPE_BIN 5 /* whole firmware images */

/* The search directories, walked in this order; each ends with a
 * backslash, so a directory text and a file name make a path. */
#define RECHERCHE_COUNT 3
#define RECHERCHE_SIZE 256
extern char recherche[RECHERCHE_COUNT][RECHERCHE_SIZE];

#define EXE_DIRECTORY_SIZE 256
#define EXE_FILE_NAME_SIZE 13
#define EXE_TITLE_SIZE 33
#define EXE_AUTHOR_SIZE 33
#define EXE_RESERVED_SIZE 17

/* File name of the GXE starter in the plug-in directory. */
#define GXE_STARTER_FILE "GXEBOOT.PLG"

/* One entry of the list. The icon is iconWidth x iconHeight palette
 * indices column by column, each column padded to a multiple of 4 bytes
 * (the length the blits take); an animated icon holds frameCount such
 * frames one after the other. iconOwned tells whether icon is a heap block
 * of this record (FXE, GXF and GXE icons taken from the file) or one of
 * the shared stock pictures; icon is null for a GXE file with no frames. */
typedef struct ExeRecord {
    u32 type;
    char directory[EXE_DIRECTORY_SIZE];
    char fileName[EXE_FILE_NAME_SIZE];
    char title[EXE_TITLE_SIZE];
    char author[EXE_AUTHOR_SIZE];
    char reserved[EXE_RESERVED_SIZE];
    u32 iconWidth;
    u32 iconHeight;
    u8 transparent;
    const u8 *icon;
    u8 frameCount;
    u8 iconOwned;
} ExeRecord;

/* The list: a heap array of nums records, null when it is empty. */
extern ExeRecord *exe;
extern u32 nums;
/* The launcher's copy of the GXE starter's plug-in record, or null. */
extern PlgRecord *gxe;
/* Animation counter of the chosen entry's icon. */
extern u8 frame;

/* Bytes of one frame of a record's icon. */
u32 ExeFrameBytes(const ExeRecord *record);

/* The number of programs in the search directories, counted as
 * GetExeList lists them; with flag non-zero the count stops at 2. */
u32 GetExeNum(int flag);

/* Rebuilds exe and nums. Flag 0: the full scan, with the scanning message
 * on the shown page; nums is the number of records filled. Flag non-zero:
 * no message; with two programs or more the list is dropped, nums is 2 and
 * exe null (no list is built). */
void GetExeList(int flag);

/* Frees the records' own icon blocks and the array; the list is empty
 * afterwards. */
void FreeExe(void);

/* Sort order of two records: their titles compared byte by byte with A to
 * Z taken as a to z. */
int alphaAscSort(const void *a, const void *b);

/* Moves the choice of a grid of seven columns and four rows over a list of
 * count entries by one whole key word: the arrows by one entry or one row,
 * the page keys by 27 entries. 1 when the choice moved (the caller plays
 * the cursor sound), 0 for a key word that does not move it. Keeps
 * 0 <= first <= selection <= first + 27 and selection below count. */
int GridMove(u32 keyWord, int *selection, int *first, u32 count);

/* Brings a choice back into a list of count entries (after the list was
 * rebuilt): the selection onto the last entry when it lies beyond it, the
 * first shown entry up by whole rows until the selection is on the grid. */
void GridClamp(int *selection, int *first, u32 count);

/* Draws the grid page that begins at list index first onto screen[nflip]
 * and saves the page in background. */
void icon(u32 first);

/* Runs the launcher until B. Expects the screens, background, options and
 * the card to be set up. */
void Launcher(void);

/* Starts the card's only program when it holds exactly one; returns when
 * it holds none or several, or when the start failed. */
void RunFirstExe(void);

#endif
