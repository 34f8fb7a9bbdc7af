/*
 * The plug-in runtime, linked into every plug-in: reads the parameter file
 * that the host wrote (gp:\gpsys\param.tmp) into one static block, hands
 * out its fields, and on leaving writes the result file gp:\gpsys\exit.tmp
 * and starts the caller again (an FXE, else a GXB, else an AXF program at
 * the caller path), or ends the plug-in.
 *
 * Also delivered alone as the plug-in runtime object (C linkage). That
 * object carries the FXE reader (fxestart), whose code-part restore the
 * restart of an FXE caller uses: a plug-in links it in place of the FXE
 * reader object, not beside it.
 */
#ifndef PLUGINS_PLGD_H
#define PLUGINS_PLGD_H

#include "console/console.h"

#define PLGD_RESULT_FILE "gp:\\gpsys\\exit.tmp"

#define PLGD_PATH_SIZE 256
#define PLGD_EXT_SIZE 4
#define PLGD_NAME_SIZE 33
#define PLGD_DATA_SIZE 4096

/* The runtime's copy of the parameter file. */
typedef struct PlgParamBlock {
    char szFileName[PLGD_PATH_SIZE];   /* the file to handle, at most 255 characters */
    char szFileExt[PLGD_EXT_SIZE];     /* its three extension characters */
    char szPlgName[PLGD_NAME_SIZE];    /* the plug-in name the host started it under */
    char szCallerPath[PLGD_PATH_SIZE]; /* the caller's path less its extension; may be empty */
    u8 abData[PLGD_DATA_SIZE];         /* the host's data block */
} PlgParamBlock;

GP_BEGIN_DECLS

/* Reads the parameter file and deletes it: 0 when it was read, each field
 * as far as the file holds it (a missing caller-path flag is a flag of 0:
 * no caller path; a file path longer than 255 characters is left out); 1
 * when it cannot be opened (then every field is empty). Mounts the card
 * first when it is not mounted. */
int PlgdInit(void);

/* Texts of the parameter file: the same pointers at every call, empty
 * until PlgdInit has read the file. */
const char *PlgdGetFileName(void);
const char *PlgdGetFileExt(void);
const char *PlgdGetPlgName(void);

/* Writes the result file (the 4,096-byte data block) and starts the
 * caller again; when no candidate starts, ends the plug-in. Does not
 * return. */
void PlgdQuit(void);
/* The same as PlgdQuit. */
void AppExecute(void);

GP_END_DECLS

#endif
