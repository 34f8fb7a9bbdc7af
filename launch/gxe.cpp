// GXE programs: test and header reader.
#include "gxe.h"

#include "launchio.h"

#define GXE_FORMAT_WORD 108u
#define GXE_HEADER_SIZE 132
#define GXE_TITLE_AT 12
#define GXE_TEXT_AT 76
#define GXE_TEXT_FIELD 32
#define GXE_WIDTH_AT 120
#define GXE_HEIGHT_AT 122
#define GXE_FRAMES_AT 124
#define GXE_ICON_LENGTH_AT 128

int CheckGxe(const char *path) {
    u8 head[5];
    if (!LaunchHasExtension(path, ".GXE")) return 1;
    if (LaunchReadHead(path, head)) return 1;
    return LaunchGet32(head) == GXE_FORMAT_WORD ? 0 : 1;
}

// The first characters of a header field, up to 32 and up to its first
// NUL, into a cleared 33-byte text.
static void GxeCopyText(char *text, const u8 *field) {
    int i;
    gm_memset(text, 0, GXE_TEXT_FIELD + 1);
    for (i = 0; i < GXE_TEXT_FIELD && field[i]; i++) text[i] = (char)field[i];
}

static s32 GxeGetS16(const u8 *p) { return (s32)(s16)(u16)(p[0] | (p[1] << 8)); }

GxeInfo *GetGxeInfo(const char *path, GxeInfo *info) {
    GpFileHandle file;
    u8 header[GXE_HEADER_SIZE];
    u32 size = 0;
    info = (GxeInfo *)LaunchRecord(info, sizeof(GxeInfo), 1);
    if (!info) return NULL;
    gm_memset(info, 0, sizeof(GxeInfo));
    info->Icon = NULL;
    if (GpFileOpen(path, GP_FILE_READ, &file) & 0xFF) return info;
    if (LaunchOpenFileSize(file, &size) == 0 && LaunchRead(file, header, GXE_HEADER_SIZE) == 0) {
        GxeCopyText(info->Title, header + GXE_TITLE_AT);
        GxeCopyText(info->Text, header + GXE_TEXT_AT);
        info->Width = GxeGetS16(header + GXE_WIDTH_AT);
        info->Height = GxeGetS16(header + GXE_HEIGHT_AT);
        info->FrameCount = header[GXE_FRAMES_AT];
        u32 iconLength = LaunchGet32(header + GXE_ICON_LENGTH_AT);
        info->Icon = LaunchReadBlock(file, GXE_HEADER_SIZE, iconLength, size, 0);
        info->IconSize = info->Icon ? iconLength : 0;
    }
    GpFileClose(file);
    return info;
}
