/*
 * The plug-in host: the list of the plug-ins in gp:\gpsys\plugins\, the
 * searches over it and the start of a plug-in on a file through the
 * parameter file gp:\gpsys\param.tmp.
 *
 * Also delivered alone as the plug-in host object (C linkage). That object
 * carries the FXE reader (fxestart) as well, whose code-part restore the
 * start of a link uses: a program links it in place of the FXE reader
 * object, not beside it.
 */
#ifndef LAUNCH_PLG_H
#define LAUNCH_PLG_H

#include "console/console.h"

#define PLG_DIRECTORY "gp:\\gpsys\\plugins\\"
#define PLG_PARAM_FILE "gp:\\gpsys\\param.tmp"

/* Size of the data block a host hands to a plug-in. */
#define PLG_DATA_SIZE 4096
/* Longest file path or caller path the plug-in's reader keeps. */
#define PLG_PATH_MAX 255

/* One plug-in of the list. pExtList: null when bExtNum is 0, else the
 * 3 x bExtNum extension characters, upper-cased, and a NUL. Extension texts
 * are never freed, so that the copies handed out by the searches keep them
 * for as long as their holders keep the copies. */
typedef struct PlgRecord {
    char szFileName[13];
    char szMagic[4];
    char szPlgName[33];
    char szText[33];
    u8 abIcon[1024];
    u8 bLink;
    u8 bExtNum;
    char *pExtList;
} PlgRecord;

GP_BEGIN_DECLS

/* The list: null and 0 when there is none. */
extern PlgRecord *pPlgList;
extern u32 dwPlgNum;

/* Drops the list and builds it again from the plug-in directory; gives the
 * number of plug-ins found (0 when none, or the directory cannot be read). */
int PlgInit(void);
u32 PlgGetNum(void);
/* Releases the list (harmless when there is none). */
void PlgFree(void);

/* Searches: heap copies that the caller frees with one gm_free (never
 * their pExtList). Comparisons are exact, case included. */
PlgRecord *PlgSearchByExt(const char *ext, u32 *count);
PlgRecord *PlgSearchByPlgName(const char *name);
PlgRecord *PlgSearchByFileName(const char *fileName);

/* 1 when the open .PLG file is a link whose target does not open for
 * reading, else 0; the file's position stays where it was. */
int IsLinkExist(GpFileHandle file);

/* Starts the plug-in plg on the file filePath: writes the parameter file
 * (ext: three characters; data: PLG_DATA_SIZE bytes or null) and hands the
 * plug-in's program to the bios. Returns only when the plug-in did not
 * start; the parameter file is gone again then. A file path or caller path
 * longer than PLG_PATH_MAX is not handed on: nothing is started. */
void PlgLaunch(PlgRecord *plg, const char *filePath, const char *ext, const unsigned char *data);

GP_END_DECLS

#endif
