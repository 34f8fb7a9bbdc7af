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

/* Error codes. */
#define GP_CARD_OK 0
#define GP_CARD_ERR_NO_CARD 2
#define GP_CARD_ERR_NOT_FOUND 4
#define GP_CARD_ERR_DENIED 5
#define GP_CARD_ERR_BAD_HANDLE 6
#define GP_CARD_ERR_FULL 28
#define GP_CARD_ERR_IO 30
#define GP_CARD_ERR_NOT_MOUNTED 39

/* Open and create modes. */
#define GP_FILE_READ 1
#define GP_FILE_WRITE 2     /* GpFileOpen: existing file, read and write, not truncated */
#define GP_FILE_REPLACE 1   /* GpFileCreate: an existing file is replaced */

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

typedef struct GpFileAttrRecord {
    u32 attributes;
    u32 size;
} GpFileAttrRecord;

GPAPI int GpFatInit(void);
GPAPI int GpFatInitialized(void);
GPAPI int GpSMCDetected(void);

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
