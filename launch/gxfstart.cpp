// GXF programs: test, header reader and start. The title, icon and second
// block are passed over by seeking, whatever their lengths.
#include "gxfstart.h"

#include "launchio.h"

#define GXF_TITLE_LENGTH_AT 8
#define GXF_TITLE_AT 12
// Width, height, three unread bytes and the transparent colour.
#define GXF_ICON_FIELDS 12

int CheckGxf(const char *path) { return LaunchCheckMagic(path, "gxf ", "GXF "); }

// Reads the u32 at `offset` of a file of `fileSize` bytes; 0 on success.
static int GxfWordAt(GpFileHandle file, u32 fileSize, u64 offset, u32 *value) {
    *value = 0;
    if (offset + 4 > fileSize || LaunchSeek(file, offset)) return 1;
    return LaunchReadWord(file, value);
}

// Passes over a field given by its length word at *offset.
static int GxfSkipField(GpFileHandle file, u32 fileSize, u64 *offset) {
    u32 length;
    if (GxfWordAt(file, fileSize, *offset, &length)) return 1;
    *offset += 4 + (u64)length;
    return 0;
}

// The title's first characters, up to 32 and up to its first NUL.
static void GxfReadTitle(GpFileHandle file, u32 titleLength, char *title) {
    u32 take = titleLength < GXF_TITLE_SIZE - 1 ? titleLength : GXF_TITLE_SIZE - 1;
    int used;
    gm_memset(title, 0, GXF_TITLE_SIZE);
    if (LaunchRead(file, title, take)) {
        gm_memset(title, 0, GXF_TITLE_SIZE);
        return;
    }
    used = gm_strlen(title);
    gm_memset(title + used, 0, (u32)(GXF_TITLE_SIZE - used));
}

// The icon's `length` bytes at `offset`, whatever the width and height,
// when the file holds them all.
static void GxfReadIcon(GpFileHandle file, u32 fileSize, u64 offset, u32 length, GxfInfo *info) {
    info->Icon = LaunchReadBlock(file, offset, length, fileSize, 0);
    info->IconSize = info->Icon ? length : 0;
}

static void GxfReadInfo(GpFileHandle file, u32 fileSize, GxfInfo *info) {
    u32 titleLength;
    u32 iconLength;
    u8 fields[GXF_ICON_FIELDS];
    u64 offset;
    if (GxfWordAt(file, fileSize, GXF_TITLE_LENGTH_AT, &titleLength)) return;
    offset = GXF_TITLE_AT + (u64)titleLength;
    if (offset > fileSize) return;
    GxfReadTitle(file, titleLength, info->Title);
    if (offset + GXF_ICON_FIELDS > fileSize || LaunchSeek(file, offset) ||
        LaunchRead(file, fields, GXF_ICON_FIELDS))
        return;
    info->Width = LaunchGet32(fields);
    info->Height = LaunchGet32(fields + 4);
    info->TransparentColour = fields[11];
    offset += GXF_ICON_FIELDS;
    if (GxfWordAt(file, fileSize, offset, &iconLength)) return;
    GxfReadIcon(file, fileSize, offset + 4, iconLength, info);
}

GxfInfo *GetGxfInfo(const char *path, GxfInfo *info) {
    GpFileHandle file;
    u32 size = 0;
    info = (GxfInfo *)LaunchRecord(info, sizeof(GxfInfo), 0);
    if (!info) return NULL;
    gm_memset(info, 0, sizeof(GxfInfo));
    info->Icon = NULL;
    if (GpFileOpen(path, GP_FILE_READ, &file) & 0xFF) return info;
    if (LaunchOpenFileSize(file, &size) == 0) GxfReadInfo(file, size, info);
    GpFileClose(file);
    return info;
}

// The program image behind the header, in a new program block; null for a
// file that is not GXF or is cut short.
static u8 *GxfReadProgram(GpFileHandle file) {
    u8 head[5];
    u32 size = 0;
    u32 programLength;
    u64 offset = GXF_TITLE_LENGTH_AT;
    gm_memset(head, 0, sizeof head);
    if (LaunchRead(file, head, 4)) return NULL;
    if (LaunchMagicIs(head, "gxf ", "GXF ")) return NULL;
    if (LaunchOpenFileSize(file, &size)) return NULL;
    if (GxfSkipField(file, size, &offset)) return NULL;  // the title
    offset += GXF_ICON_FIELDS;
    if (GxfSkipField(file, size, &offset)) return NULL;  // the icon
    if (GxfSkipField(file, size, &offset)) return NULL;  // the second block
    if (GxfWordAt(file, size, offset, &programLength)) return NULL;
    return LaunchReadImage(file, offset + 4, programLength, size);
}

void LaunchGxf(const char *path) { LaunchCardFile(path, GxfReadProgram, 0); }
