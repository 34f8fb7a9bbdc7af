/*
 * The SmartMedia card: file functions over its FAT file system (drive
 * gp:\), the presence test and the chip's low-level operations.
 *
 * Results: 0 (in the low byte) on success. Paths are absolute, begin with
 * "gp:\" and use backslashes.
 */
#ifndef CONSOLE_CARD_H
#define CONSOLE_CARD_H

#include "types.h"

/* Error codes. A path that does not begin with gp:\, holds a "." or ".."
 * component (but for the navigation entries of a subdirectory), a name that
 * is not 8.3 or anything else that is not a card path names nothing: the
 * call fails with GP_CARD_ERR_NOT_FOUND, as for a missing file. */
#define GP_CARD_OK 0
#define GP_CARD_ERR_NO_CARD 2
#define GP_CARD_ERR_NOT_FOUND 4
#define GP_CARD_ERR_DENIED 5       /* a directory where a file is wanted, or the reverse; a read-only handle; a file in use */
#define GP_CARD_ERR_BAD_HANDLE 6
#define GP_CARD_ERR_BAD_ARG 22     /* unknown mode or origin, null pointer, position out of range */
#define GP_CARD_ERR_TOO_MANY 24    /* GP_CARD_MAX_OPEN files are open already */
#define GP_CARD_ERR_FULL 28
#define GP_CARD_ERR_IO 30
#define GP_CARD_ERR_NOT_MOUNTED 39

/* Files open at once. */
#define GP_CARD_MAX_OPEN 16

/* Open and create modes. */
#define GP_FILE_READ 1
#define GP_FILE_WRITE 2     /* GpFileOpen: existing file, read and write, not truncated */
#define GP_FILE_REPLACE 1   /* GpFileCreate: an existing file is replaced */
#define GP_FILE_NEW 0       /* GpFileCreate: fails with GP_CARD_ERR_DENIED when the file exists */

/* Seek origins. */
#define GP_SEEK_CURRENT 0
#define GP_SEEK_BEGIN 1
#define GP_SEEK_END 2

/* Attribute bits. */
#define GP_ATTR_READONLY 0x01u
#define GP_ATTR_HIDDEN 0x02u
#define GP_ATTR_SYSTEM 0x04u
#define GP_ATTR_DIRECTORY 0x10u
#define GP_ATTR_ARCHIVE 0x20u

/* A directory slot: one NUL-terminated 8.3 name. */
#define GP_DIR_SLOT_SIZE 16

typedef u32 GpFileHandle;

/* GpFileAttr: attributes GP_ATTR_DIRECTORY for a directory (the navigation
 * entries included), GP_ATTR_ARCHIVE for a file (with GP_ATTR_READONLY when
 * it cannot be written); size in bytes, 0 for a directory. */
typedef struct GpFileAttrRecord {
    u32 attributes;
    u32 size;
} GpFileAttrRecord;

/* GpFatInit mounts the card (each program mounts for itself);
 * GpFatInitialized gives 0 when it is mounted; GpSMCDetected gives 0 when a
 * card is in the slot, GP_CARD_ERR_NO_CARD when none is. */
GPAPI int GpFatInit(void);
GPAPI int GpFatInitialized(void);
GPAPI int GpSMCDetected(void);

/* Reads stop at the end of the file (*readCount tells how much was read;
 * readCount may be null). Seeks take GP_SEEK_BEGIN, GP_SEEK_CURRENT or
 * GP_SEEK_END and may go past the end; previous (may be null) receives the
 * position before the move. */

GPAPI int GpFileOpen(const char *path, u32 mode, GpFileHandle *handle);
GPAPI int GpFileCreate(const char *path, u32 mode, GpFileHandle *handle);
GPAPI int GpFileRead(GpFileHandle handle, void *buffer, u32 count, u32 *readCount);
GPAPI int GpFileWrite(GpFileHandle handle, const void *buffer, u32 count);
GPAPI int GpFileSeek(GpFileHandle handle, u32 origin, s32 offset, s32 *previous);
GPAPI int GpFileClose(GpFileHandle handle);
GPAPI int GpFileRemove(const char *path);
GPAPI int GpFileGetSize(const char *path, u32 *size);
GPAPI int GpFileAttr(const char *path, GpFileAttrRecord *attr);
GPAPI int GpDirEnumNum(const char *dir, u32 *count);
/* Names of count entries from index first into 16-byte slots; readCount
 * may be null. */
GPAPI int GpDirEnumList(const char *dir, u32 first, u32 count, void *slots, u32 *readCount);

/* Low-level card chip operations, filled by GpFatInit (null before). */
GPAPI void (*SM_CHIP_EN)(void);
GPAPI void (*SM_CHIP_DIS)(void);
GPAPI void (*SM_CLE_EN)(void);
GPAPI void (*SM_CLE_DIS)(void);
GPAPI void (*SM_ALE_EN)(void);
GPAPI void (*SM_ALE_DIS)(void);
GPAPI void (*sm_write_gp32)(u8 value);
GPAPI u8 (*sm_read_gp32)(void);
GPAPI void (*sm_read_en_gp32)(void);
GPAPI void (*sm_read_dis_gp32)(void);
GPAPI void (*sm_busy_gp32)(void);

#endif
