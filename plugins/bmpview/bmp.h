/*
 * The bmp module: uncompressed BMP picture files on the card, read (and
 * written) pixel by pixel straight from the file.
 *
 * A file is the 14-byte file header, the 40-byte information header and
 * the pixel rows, stored bottom-up, each padded to a multiple of 4 bytes;
 * 24-bit pixels are stored blue, green, red. Only whole-byte pixels are
 * read; compression and colour table are not examined.
 */
#ifndef PLUGINS_BMP_H
#define PLUGINS_BMP_H

#include "console/console.h"

#define BMP_NAME_SIZE 256
#define BMP_HEADER_BYTES 54
/* GetPixel's value for a point outside the picture. */
#define BMP_OUTSIDE 0xFFFFFFFFu

/* One open picture file: its path, handle and the header fields as they
 * stand in the file. */
typedef struct BmpFile {
    char name[BMP_NAME_SIZE]; /* path; first character 0 when no file is open */
    u32 handle;               /* 0 when no file is open */
    u8 signature[2];          /* 'B' 'M' */
    u32 fileSize;
    u32 reserved;             /* must be 0 */
    u32 dataOffset;           /* of the pixel rows from the start of the file */
    u32 infoSize;
    s32 width;
    s32 height;               /* rows are stored bottom-up */
    u16 planes;
    s16 bitCount;             /* bits a pixel */
    u32 compression;
    u32 imageSize;
    u32 xResolution;
    u32 yResolution;
    u32 coloursUsed;
    u32 coloursImportant;
} BmpFile;

GP_BEGIN_DECLS

/* Opens the file for reading and reads its headers into the record: 1 when
 * they are accepted (signature "BM", reserved word 0), else 0. A file that
 * does not open leaves the record's name as it was; a rejected one, or one
 * too short for its headers, is closed and leaves the record empty. */
int OpenBitmap(const char *path, BmpFile *bmp);
/* Opens an existing file for writing and writes "BM", the record's header
 * fields and a white pixel area of three bytes a pixel; the file stays
 * open. 1 when written, 0 when the file does not open or a write fails
 * (then the file is closed and the record empty). */
int CreateBitmap(const char *path, BmpFile *bmp);
/* Closes the file and empties the record; gives the close result. */
int CloseBitmap(BmpFile *bmp);
/* Has no effect. */
void DispBitmapHeader(BmpFile *bmp);

/* Pixel (x, y), y counted from the top row: its bytes as stored, the first
 * in bits 0-7 (a 24-bit pixel is 0x00RRGGBB), at most four; BMP_OUTSIDE
 * outside the picture. A pixel the file does not hold reads as 0. */
u32 GetPixel(BmpFile *bmp, int x, int y);
/* Whether pixel (x, y) of the picture begins within the first `length`
 * bytes of the file. One that does not reads as 0 (GetPixel reads no byte
 * of it), and so does every pixel above it in its column, which the file
 * holds further on. */
int PixelInFile(const BmpFile *bmp, int x, int y, u32 length);
/* GetPixel, and red, green, blue into rgb[0..2] unless outside. */
u32 GetRGBPixel(BmpFile *bmp, int x, int y, u8 *rgb);
/* Writes colour 0x00RRGGBB at (x, y) of a record from CreateBitmap. */
u32 SetPixel(BmpFile *bmp, int x, int y, u32 colour);
/* Writes blue, green, red at (x, y); gives (red << 16) | (green << 8) |
 * blue, or BMP_OUTSIDE and writes nothing outside the picture. */
u32 SetRGBPixel(BmpFile *bmp, int x, int y, const u8 *rgb);

GP_END_DECLS

#endif
