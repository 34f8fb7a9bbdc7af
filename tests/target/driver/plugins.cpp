// The plug-in list with its searches, and the BMP reader.
#include "bmp.h"
#include "plg.h"
#include "proof.h"

static void ReportPlugin(const char *what, const PlgRecord *p) {
    REPORT("  %s %s magic \"%.3s\" \"%s\" \"%s\" icon %08x link %u exts %u %s", what, p->szFileName, p->szMagic,
           p->szPlgName, p->szText, Hash(p->abIcon, sizeof p->abIcon), p->bLink, p->bExtNum,
           p->pExtList ? p->pExtList : "-");
}

static void SearchExtension(const char *ext) {
    u32 count = 0;
    PlgRecord *found = PlgSearchByExt(ext, &count);
    REPORT("  by extension %s: %u", ext, count);
    for (u32 i = 0; found && i < count; ++i) ReportPlugin("found", &found[i]);
    if (found) gm_free(found);
}

static void SearchOne(const char *what, PlgRecord *found) {
    if (found) ReportPlugin(what, found);
    else REPORT("  %s: none", what);
    if (found) gm_free(found);
}

static void CheckLink(const char *path) {
    GpFileHandle file = 0;
    if (GpFileOpen(path, GP_FILE_READ, &file) != 0) return;
    REPORT("  link %s: %d", path, IsLinkExist(file));
    GpFileClose(file);
}

void ProvePlugins(void) {
    int found = PlgInit();
    REPORT("plug-ins %d, %u", found, PlgGetNum());
    for (u32 i = 0; i < dwPlgNum; ++i) ReportPlugin("listed", &pPlgList[i]);
    SearchExtension("BMP");
    SearchExtension("MOD");
    SearchExtension("XYZ");
    SearchOne("by name bmpview", PlgSearchByPlgName("bmpview"));
    SearchOne("by name BMPVIEW", PlgSearchByPlgName("BMPVIEW"));
    SearchOne("by file GXEBOOT.PLG", PlgSearchByFileName("GXEBOOT.PLG"));
    SearchOne("by file NONE.PLG", PlgSearchByFileName("NONE.PLG"));
    ForEachFile(PLG_DIRECTORY, CheckLink);
    PlgFree();
}

// Points of a picture: its corners, the middle, and points outside.
static void ReadPixels(BmpFile *bmp) {
    const int xs[] = {0, bmp->width / 2, bmp->width - 1, -1, bmp->width};
    const int ys[] = {0, (bmp->height < 0 ? -bmp->height : bmp->height) / 2, bmp->height - 1, -1};
    for (u32 i = 0; i < sizeof xs / sizeof xs[0]; ++i)
        for (u32 j = 0; j < sizeof ys / sizeof ys[0]; ++j) {
            u8 rgb[3] = {0, 0, 0};
            u32 value = GetRGBPixel(bmp, xs[i], ys[j], rgb);
            REPORT("  pixel %d,%d: %08x rgb %u %u %u plain %08x", xs[i], ys[j], value, rgb[0], rgb[1], rgb[2],
                   GetPixel(bmp, xs[i], ys[j]));
        }
}

static void ReadBitmap(const char *path) {
    BmpFile bmp;
    gm_memset(&bmp, 0, sizeof bmp);
    int opened = OpenBitmap(path, &bmp);
    REPORT("bmp %s: %d \"%c%c\" size %u reserved %u offset %u info %u %dx%d planes %u bits %d compression %u "
           "image %u",
           path, opened, bmp.signature[0] ? bmp.signature[0] : '-', bmp.signature[1] ? bmp.signature[1] : '-',
           bmp.fileSize, bmp.reserved, bmp.dataOffset, bmp.infoSize, bmp.width, bmp.height, bmp.planes,
           bmp.bitCount, bmp.compression, bmp.imageSize);
    if (!opened) return;
    ReadPixels(&bmp);
    REPORT("  close %d", CloseBitmap(&bmp));
}

void ProveBitmaps(void) { ForEachFile("gp:\\game\\", ReadBitmap); }
