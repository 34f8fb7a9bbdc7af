/*
 * The bmp module. The headers are read and written one field at a time,
 * little-endian; each pixel is one seek and one read (or write).
 *
 * Values from the file are kept as they stand, but never trusted for a
 * size: a pixel value holds at most four bytes, a negative bit count reads
 * as no bytes a pixel, and pixel addresses are worked out in 64 bits; one
 * that a seek cannot reach, or a seek that fails, reads as 0 and writes
 * nothing.
 */
#include "bmp.h"

/* Furthest position a seek reaches. */
#define BMP_MAX_POSITION 0x7FFFFFFFll
/* Most bytes a pixel value holds. */
#define BMP_VALUE_BYTES 4
/* Bytes a pixel of the writing side. */
#define BMP_WRITE_BPP 3
#define BMP_MAX_FILE 0xFFFFFFFFll

/* The module's one memory copy. */
static void CopyBytes(void *dest, const void *src, u32 count) { gm_memcpy(dest, src, count); }

static u32 BoundedLength(const char *text, u32 room) {
    u32 n = 0;
    while (n < room && text[n]) n++;
    return n;
}

/* The path into the record's name, cut to its field. */
static void SetName(BmpFile *bmp, const char *path) {
    if (path == bmp->name) return;
    u32 n = BoundedLength(path, BMP_NAME_SIZE - 1);
    CopyBytes(bmp->name, path, n);
    bmp->name[n] = 0;
}

static void EmptyRecord(BmpFile *bmp) {
    bmp->name[0] = 0;
    bmp->handle = 0;
}

/* Every header field of the record to 0. */
static void ClearHeader(BmpFile *bmp) {
    u8 *first = bmp->signature;
    gm_memset(first, 0, (u32)((u8 *)(bmp + 1) - first));
}

/* ---- Header fields ------------------------------------------------------ */

typedef struct FieldReader {
    GpFileHandle handle;
    int cut; /* the file ended inside a field */
} FieldReader;

/* A little-endian field of width bytes (1, 2 or 4). */
static u32 ReadField(FieldReader *r, u32 width) {
    u8 bytes[BMP_VALUE_BYTES] = {0, 0, 0, 0};
    u32 got = 0;
    if ((GpFileRead(r->handle, bytes, width, &got) & 0xFF) || got != width) r->cut = 1;
    return (u32)bytes[0] | ((u32)bytes[1] << 8) | ((u32)bytes[2] << 16) | ((u32)bytes[3] << 24);
}

/* The fifteen header fields in file order; 0 when the file ends first. */
static int ReadHeaders(BmpFile *bmp) {
    FieldReader r = {bmp->handle, 0};
    bmp->signature[0] = (u8)ReadField(&r, 1);
    bmp->signature[1] = (u8)ReadField(&r, 1);
    bmp->fileSize = ReadField(&r, 4);
    bmp->reserved = ReadField(&r, 4);
    bmp->dataOffset = ReadField(&r, 4);
    bmp->infoSize = ReadField(&r, 4);
    bmp->width = (s32)ReadField(&r, 4);
    bmp->height = (s32)ReadField(&r, 4);
    bmp->planes = (u16)ReadField(&r, 2);
    bmp->bitCount = (s16)ReadField(&r, 2);
    bmp->compression = ReadField(&r, 4);
    bmp->imageSize = ReadField(&r, 4);
    bmp->xResolution = ReadField(&r, 4);
    bmp->yResolution = ReadField(&r, 4);
    bmp->coloursUsed = ReadField(&r, 4);
    bmp->coloursImportant = ReadField(&r, 4);
    return !r.cut;
}

/* Writes value as a little-endian field of width bytes; 1 on failure. */
static int WriteField(GpFileHandle handle, u32 value, u32 width) {
    u8 bytes[BMP_VALUE_BYTES];
    for (u32 i = 0; i < width; i++) bytes[i] = (u8)(value >> (8 * i));
    return (GpFileWrite(handle, bytes, width) & 0xFF) != 0;
}

/* "BM" and the record's fields from file size to important colours. */
static int WriteHeaders(BmpFile *bmp) {
    GpFileHandle h = bmp->handle;
    int failed = WriteField(h, bmp->signature[0], 1);
    failed |= WriteField(h, bmp->signature[1], 1);
    failed |= WriteField(h, bmp->fileSize, 4);
    failed |= WriteField(h, bmp->reserved, 4);
    failed |= WriteField(h, bmp->dataOffset, 4);
    failed |= WriteField(h, bmp->infoSize, 4);
    failed |= WriteField(h, (u32)bmp->width, 4);
    failed |= WriteField(h, (u32)bmp->height, 4);
    failed |= WriteField(h, bmp->planes, 2);
    failed |= WriteField(h, (u32)(u16)bmp->bitCount, 2);
    failed |= WriteField(h, bmp->compression, 4);
    failed |= WriteField(h, bmp->imageSize, 4);
    failed |= WriteField(h, bmp->xResolution, 4);
    failed |= WriteField(h, bmp->yResolution, 4);
    failed |= WriteField(h, bmp->coloursUsed, 4);
    failed |= WriteField(h, bmp->coloursImportant, 4);
    return failed;
}

/* ---- Pixel addresses ---------------------------------------------------- */

/* Bit count / 8, rounded toward zero; none for a negative bit count. */
static s32 BytesPerPixel(const BmpFile *bmp) {
    s32 bpp = bmp->bitCount / 8;
    return bpp < 0 ? 0 : bpp;
}

/* width x bpp rounded up to a multiple of 4. */
static s64 RowLength(s32 width, s32 bpp) {
    s64 bytes = (s64)width * bpp;
    if (bytes < 0) return 0;
    return (bytes + 3) & ~(s64)3;
}

static int Outside(const BmpFile *bmp, int x, int y) {
    return x < 0 || x >= bmp->width || y < 0 || y >= bmp->height;
}

/* The file position of pixel (x, y), 0 <= y < height, of a picture of bpp
 * bytes a pixel: data offset + (height - 1 - y) x row length + x x bpp.
 * 0 when it lies beyond the reach of a seek. Each term is bounded before
 * the next is added, so no product or sum can wrap: a wrapped position
 * would name another place in the file. */
static int PixelPosition(const BmpFile *bmp, int x, int y, s32 bpp, s64 *at) {
    s64 rowsBelow = (s64)bmp->height - 1 - y;
    s64 row = RowLength(bmp->width, bpp);
    s64 start = (s64)bmp->dataOffset + (s64)x * bpp;
    if (rowsBelow < 0 || x < 0 || start > BMP_MAX_POSITION) return 0;
    /* row < 2^31 and rowsBelow < 2^31 here, so the product cannot wrap;
     * no division, which is a library call on the console's CPU. */
    if (rowsBelow > 0 && (row > BMP_MAX_POSITION || rowsBelow * row > BMP_MAX_POSITION - start)) return 0;
    *at = start + rowsBelow * row;
    return 1;
}

/* Moves the file to pixel (x, y) of a picture of bpp bytes a pixel; 0 when
 * the address is beyond the reach of a seek or the seek fails. */
static int SeekPixel(BmpFile *bmp, int x, int y, s32 bpp) {
    s64 at = 0;
    if (!PixelPosition(bmp, x, y, bpp, &at)) return 0;
    return (GpFileSeek(bmp->handle, GP_SEEK_BEGIN, (s32)at, NULL) & 0xFF) == 0;
}

/* ---- Operations ----------------------------------------------------------- */

int OpenBitmap(const char *path, BmpFile *bmp) {
    GpFileHandle h = 0;
    if (GpFileOpen(path, GP_FILE_READ, &h) & 0xFF) return 0;
    bmp->handle = h;
    SetName(bmp, path);
    ClearHeader(bmp);
    GpFileSeek(h, GP_SEEK_BEGIN, 0, NULL);
    int whole = ReadHeaders(bmp);
    if (!whole || bmp->signature[0] != 'B' || bmp->signature[1] != 'M' || bmp->reserved != 0) {
        GpFileClose(h);
        EmptyRecord(bmp);
        return 0;
    }
    return 1;
}

/* Height rows of width white pixels, each padded with FF bytes to the row
 * length of three bytes a pixel; 1 on failure. */
static int WriteWhiteArea(BmpFile *bmp) {
    u8 white[64];
    gm_memset(white, 0xFF, sizeof white);
    s64 row = RowLength(bmp->width, BMP_WRITE_BPP);
    s64 rows = bmp->height > 0 ? bmp->height : 0;
    if ((s64)bmp->dataOffset + rows * row > BMP_MAX_FILE) return 1;
    for (s64 r = 0; r < rows; r++) {
        for (s64 done = 0; done < row;) {
            u32 n = row - done < (s64)sizeof white ? (u32)(row - done) : (u32)sizeof white;
            if (GpFileWrite(bmp->handle, white, n) & 0xFF) return 1;
            done += n;
        }
    }
    return 0;
}

int CreateBitmap(const char *path, BmpFile *bmp) {
    GpFileHandle h = 0;
    if (GpFileOpen(path, GP_FILE_WRITE, &h) & 0xFF) return 0;
    bmp->handle = h;
    SetName(bmp, path);
    bmp->signature[0] = 'B';
    bmp->signature[1] = 'M';
    int failed = (GpFileSeek(h, GP_SEEK_BEGIN, 0, NULL) & 0xFF) != 0;
    if (!failed) failed = WriteHeaders(bmp);
    if (!failed) failed = bmp->dataOffset > BMP_MAX_POSITION || (GpFileSeek(h, GP_SEEK_BEGIN, (s32)bmp->dataOffset, NULL) & 0xFF);
    if (!failed) failed = WriteWhiteArea(bmp);
    if (failed) {
        GpFileClose(h);
        EmptyRecord(bmp);
        return 0;
    }
    return 1;
}

int CloseBitmap(BmpFile *bmp) {
    int result = GpFileClose(bmp->handle);
    EmptyRecord(bmp);
    return result;
}

void DispBitmapHeader(BmpFile *bmp) { (void)bmp; }

u32 GetPixel(BmpFile *bmp, int x, int y) {
    if (Outside(bmp, x, y)) return BMP_OUTSIDE;
    s32 bpp = BytesPerPixel(bmp);
    u32 count = bpp < BMP_VALUE_BYTES ? (u32)bpp : BMP_VALUE_BYTES;
    u8 bytes[BMP_VALUE_BYTES] = {0, 0, 0, 0};
    if (count > 0 && SeekPixel(bmp, x, y, bpp)) GpFileRead(bmp->handle, bytes, count, NULL);
    return (u32)bytes[0] | ((u32)bytes[1] << 8) | ((u32)bytes[2] << 16) | ((u32)bytes[3] << 24);
}

int PixelInFile(const BmpFile *bmp, int x, int y, u32 length) {
    s64 at = 0;
    if (Outside(bmp, x, y) || !PixelPosition(bmp, x, y, BytesPerPixel(bmp), &at)) return 0;
    return at < (s64)length;
}

u32 GetRGBPixel(BmpFile *bmp, int x, int y, u8 *rgb) {
    u32 v = GetPixel(bmp, x, y);
    if (v != BMP_OUTSIDE && rgb) {
        rgb[0] = (u8)(v >> 16);
        rgb[1] = (u8)(v >> 8);
        rgb[2] = (u8)v;
    }
    return v;
}

u32 SetPixel(BmpFile *bmp, int x, int y, u32 colour) {
    u8 rgb[3] = {(u8)(colour >> 16), (u8)(colour >> 8), (u8)colour};
    return SetRGBPixel(bmp, x, y, rgb);
}

u32 SetRGBPixel(BmpFile *bmp, int x, int y, const u8 *rgb) {
    if (Outside(bmp, x, y) || !SeekPixel(bmp, x, y, BytesPerPixel(bmp))) return BMP_OUTSIDE;
    GpFileWrite(bmp->handle, &rgb[2], 1);
    GpFileWrite(bmp->handle, &rgb[1], 1);
    GpFileWrite(bmp->handle, &rgb[0], 1);
    return ((u32)rgb[0] << 16) | ((u32)rgb[1] << 8) | rgb[2];
}
