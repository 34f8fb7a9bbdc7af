/*
 * The plug-in host.
 *
 * A .PLG file: "PLG" and a 0 byte; plug-in name (32 bytes, NUL-padded);
 * text (32); icon (1,024); link flag (1); extension count n (1); n
 * extensions of three characters; then, for a link, the 256-byte card path
 * of an FXE program (NUL-terminated), else the image size S (u32) and S
 * bytes of program image.
 */
#include "plg.h"

#include "fxestart.h"
#include "launchio.h"

PlgRecord *pPlgList = NULL;
u32 dwPlgNum = 0;

namespace {

const char kPlgDir[] = PLG_DIRECTORY;
const char kParamFile[] = PLG_PARAM_FILE;

const u32 kHeaderSize = 4;
const u32 kNameSize = 32;
const u32 kTextSize = 32;
const u32 kIconSize = 1024;
const u32 kLinkFlagOffset = 1092;
const u32 kExtListOffset = 1094;
const u32 kExtSize = 3;
const u32 kLinkPathSize = 256;
/* "gp:\gpsys\plugins\" and an 8.3 name with its NUL. */
const u32 kPlgPathSize = sizeof(PLG_DIRECTORY) + LAUNCH_FILE_NAME_SIZE;

int CardOk(int result) { return (result & 0xFF) == 0; }

/* Length of text, or room when it has no NUL within room bytes. */
u32 BoundedLength(const char *text, u32 room) {
    u32 n = 0;
    while (n < room && text[n]) n++;
    return n;
}

/* Offset of the link path or image size, behind the extension list. */
u32 BodyOffset(u32 extCount) { return kExtListOffset + kExtSize * extCount; }

/* "gp:\gpsys\plugins\" followed by name (at most 12 characters) in path of
 * kPlgPathSize bytes; 0 when the name does not fit. */
int MakePlgPath(char *path, const char *name) {
    u32 n = BoundedLength(name, LAUNCH_FILE_NAME_SIZE);
    if (n >= LAUNCH_FILE_NAME_SIZE) return 0;
    gm_strcpy(path, kPlgDir);
    gm_strcat(path, name);
    return 1;
}

/* 1 when the file begins with "PLG" and a 0 byte (read into a cleared
 * buffer, so a shorter file never passes). */
int HeaderOk(GpFileHandle file) {
    u8 head[kHeaderSize];
    gm_memset(head, 0, sizeof head);
    if (LaunchSeek(file, 0) || LaunchRead(file, head, kHeaderSize)) return 0;
    return head[0] == 'P' && head[1] == 'L' && head[2] == 'G' && head[3] == 0;
}

/* Reads the 256-byte link path at the file's position into path (256
 * bytes); 1 when it holds its NUL. */
int ReadLinkPath(GpFileHandle file, char *path) {
    u32 got = 0;
    gm_memset(path, 0, kLinkPathSize);
    if (!CardOk(GpFileRead(file, path, kLinkPathSize, &got))) return 0;
    return BoundedLength(path, got < kLinkPathSize ? got : kLinkPathSize) < got;
}

/* The name of directory entry index in name (13 bytes) when it may be a
 * plug-in file: an 8.3 name ending in "PLG", not "." or "..". */
int EntryName(u32 index, char *name) {
    char slot[GP_DIR_SLOT_SIZE];
    u32 got = 0;
    gm_memset(slot, 0, sizeof slot);
    if (!CardOk(GpDirEnumList(kPlgDir, index, 1, slot, &got)) || got != 1) return 0;
    u32 n = BoundedLength(slot, sizeof slot);
    if (n >= LAUNCH_FILE_NAME_SIZE || n < 3) return 0;
    if (gm_compare(slot, ".") == 0 || gm_compare(slot, "..") == 0) return 0;
    if (slot[n - 3] != 'P' || slot[n - 2] != 'L' || slot[n - 1] != 'G') return 0;
    gm_memset(name, 0, LAUNCH_FILE_NAME_SIZE);
    gm_memcpy(name, slot, n);
    return 1;
}

/* Opens the plug-in file name of the directory when it is a plug-in: its
 * header is "PLG" and 0, it holds its fields up to the end of its extension
 * list and, for a link, its target opens. 1 with *file open, else 0 with
 * nothing left open. */
int OpenPlugIn(const char *name, GpFileHandle *file) {
    char path[kPlgPathSize];
    u8 flags[2] = {0, 0};
    u32 size = 0;
    if (!MakePlgPath(path, name)) return 0;
    if (!CardOk(GpFileOpen(path, GP_FILE_READ, file))) return 0;
    int ok = HeaderOk(*file) && LaunchSeek(*file, kLinkFlagOffset) == 0 && LaunchRead(*file, flags, 2) == 0 &&
             LaunchOpenFileSize(*file, &size) == 0 && size >= BodyOffset(flags[1]) && IsLinkExist(*file) == 0;
    if (!ok) GpFileClose(*file);
    return ok;
}

/* Fills rec from the open plug-in file name; 0 when its fields cannot be
 * read or its extension list cannot be had (the plug-in is left out). */
int FillRecord(GpFileHandle file, const char *name, PlgRecord *rec) {
    gm_memset(rec, 0, sizeof *rec);
    gm_strcpy(rec->szMagic, "PLG");
    if (LaunchSeek(file, kHeaderSize) || LaunchRead(file, rec->szPlgName, kNameSize) ||
        LaunchRead(file, rec->szText, kTextSize) || LaunchRead(file, rec->abIcon, kIconSize) ||
        LaunchRead(file, &rec->bLink, 1) || LaunchRead(file, &rec->bExtNum, 1))
        return 0;
    if (rec->bExtNum > 0) {
        u32 bytes = kExtSize * rec->bExtNum;
        char *exts = (char *)gm_zi_malloc(bytes + 1);
        if (!exts) return 0;
        if (LaunchRead(file, exts, bytes)) {
            gm_free(exts);
            return 0;
        }
        for (u32 i = 0; i < bytes; i++)
            if (exts[i] >= 'a' && exts[i] <= 'z') exts[i] = (char)(exts[i] - 'a' + 'A');
        rec->pExtList = exts;
    }
    gm_strcpy(rec->szFileName, name);
    return 1;
}

/* Walks the entries of the plug-in directory. With list null, counts the
 * plug-ins; else fills list with at most room records. Gives the number. */
u32 WalkPlugIns(u32 entries, PlgRecord *list, u32 room) {
    u32 found = 0;
    for (u32 i = 0; i < entries && (!list || found < room); i++) {
        char name[LAUNCH_FILE_NAME_SIZE];
        GpFileHandle file;
        if (!EntryName(i, name) || !OpenPlugIn(name, &file)) continue;
        if (!list || FillRecord(file, name, &list[found])) found++;
        GpFileClose(file);
    }
    return found;
}

PlgRecord *CopyRecord(const PlgRecord *rec) {
    PlgRecord *copy = (PlgRecord *)gm_malloc(sizeof(PlgRecord));
    if (copy) gm_memcpy(copy, rec, sizeof(PlgRecord));
    return copy;
}

int AcceptsExt(const PlgRecord *rec, const char *ext) {
    if (rec->bExtNum == 0) return 1;
    if (!ext || !rec->pExtList) return 0;
    for (u32 i = 0; i < rec->bExtNum; i++) {
        char one[kExtSize + 1];
        gm_memcpy(one, rec->pExtList + kExtSize * i, kExtSize);
        one[kExtSize] = 0;
        if (gm_compare(one, ext) == 0) return 1;
    }
    return 0;
}

/* Writes the three extension characters to the file; a shorter text is
 * followed by zero bytes. */
void WriteExtension(GpFileHandle file, const char *ext) {
    char field[kExtSize];
    u32 n = BoundedLength(ext, kExtSize);
    gm_memset(field, 0, sizeof field);
    gm_memcpy(field, ext, n);
    GpFileWrite(file, field, kExtSize);
}

void WriteZeros(GpFileHandle file, u32 count) {
    u8 zeros[256];
    gm_memset(zeros, 0, sizeof zeros);
    while (count > 0) {
        u32 n = count < sizeof zeros ? count : (u32)sizeof zeros;
        GpFileWrite(file, zeros, n);
        count -= n;
    }
}

/* The parameter file: extension (3), plug-in name (32), file path and NUL,
 * data block (4,096), caller-path flag 1, caller path and NUL. When it
 * cannot be created, an older one is removed, so that the plug-in does not
 * take another start's parameters. */
void WriteParamFile(const char *ext, const char *plgName, const char *filePath, u32 pathLength,
                    const unsigned char *data, const char *caller, u32 callerLength) {
    GpFileHandle file;
    const u8 flag = 1;
    if (!CardOk(GpFileCreate(kParamFile, GP_FILE_REPLACE, &file))) {
        GpFileRemove(kParamFile);
        return;
    }
    WriteExtension(file, ext);
    // The record's 32 name bytes as the .PLG file holds them, whatever
    // follows a NUL among them.
    GpFileWrite(file, plgName, kNameSize);
    GpFileWrite(file, filePath, pathLength + 1);
    if (data)
        GpFileWrite(file, data, PLG_DATA_SIZE);
    else
        WriteZeros(file, PLG_DATA_SIZE);
    GpFileWrite(file, &flag, 1);
    GpFileWrite(file, caller, callerLength + 1);
    GpFileClose(file);
}

/* Starts the program image that the .PLG file carries behind its extension
 * list: no application path, the clock as it is. Closes the file. */
void StartImage(GpFileHandle file, u32 body) {
    u32 imageSize = 0;
    u32 fileSize = 0;
    u8 *block = NULL;
    if (LaunchOpenFileSize(file, &fileSize) == 0 && LaunchSeek(file, body) == 0 &&
        LaunchReadWord(file, &imageSize) == 0)
        block = LaunchReadImage(file, (u64)body + 4, imageSize, fileSize);
    GpFileClose(file);
    if (!block) return;
    GpAppExecute(block, NULL);
    gm_free(block);
}

/* Starts the FXE program that the .PLG file links to, as an FXE program
 * but without the ELF step: the block goes to the bios from its first
 * byte. Closes the file. */
void StartLink(GpFileHandle file, u32 body) {
    char *linkPath = (char *)gm_zi_malloc(kLinkPathSize);
    char appPath[LAUNCH_APP_PATH_SIZE];
    GpFileHandle fxe;
    if (!linkPath) {
        GpFileClose(file);
        return;
    }
    int ok = LaunchSeek(file, body) == 0 && ReadLinkPath(file, linkPath);
    GpFileClose(file);
    int appLength = ok ? LaunchAppPath(linkPath, appPath) : -1;
    if (appLength < 0 || !CardOk(GpFileOpen(linkPath, GP_FILE_READ, &fxe))) {
        gm_free(linkPath);
        return;
    }
    u8 *block = FxeReadCodeBlock(fxe);
    GpFileClose(fxe);
    if (block) LaunchHandOver(block, block, appPath, appLength, 1);
    gm_free(linkPath);
}

}  // namespace

int IsLinkExist(GpFileHandle file) {
    s32 position = 0;
    u8 flag = 0;
    u8 extCount = 0;
    int missing = 0;
    GpFileSeek(file, GP_SEEK_CURRENT, 0, &position);
    if (LaunchSeek(file, kLinkFlagOffset) == 0 && LaunchRead(file, &flag, 1) == 0 && flag != 0) {
        char path[kLinkPathSize];
        GpFileHandle target;
        missing = 1;
        if (LaunchRead(file, &extCount, 1) == 0 && LaunchSeek(file, BodyOffset(extCount)) == 0 &&
            ReadLinkPath(file, path) && CardOk(GpFileOpen(path, GP_FILE_READ, &target))) {
            GpFileClose(target);
            missing = 0;
        }
    }
    GpFileSeek(file, GP_SEEK_BEGIN, position, NULL);
    return missing;
}

int PlgInit(void) {
    u32 entries = 0;
    PlgFree();
    if (!CardOk(GpDirEnumNum(kPlgDir, &entries))) return 0;
    u32 count = WalkPlugIns(entries, NULL, 0);
    u64 bytes = (u64)count * sizeof(PlgRecord);
    if (count == 0 || bytes > 0xFFFFFFFFull) return 0;
    PlgRecord *list = (PlgRecord *)gm_malloc((u32)bytes);
    if (!list) return 0;
    u32 filled = WalkPlugIns(entries, list, count);
    if (filled == 0) {
        gm_free(list);
        return 0;
    }
    pPlgList = list;
    dwPlgNum = filled;
    return (int)filled;
}

u32 PlgGetNum(void) { return dwPlgNum; }

void PlgFree(void) {
    if (pPlgList) gm_free(pPlgList);
    pPlgList = NULL;
    dwPlgNum = 0;
}

PlgRecord *PlgSearchByExt(const char *ext, u32 *count) {
    u32 taken = 0;
    if (count) *count = 0;
    for (u32 i = 0; i < dwPlgNum; i++)
        if (AcceptsExt(&pPlgList[i], ext)) taken++;
    if (taken == 0) return NULL;
    PlgRecord *found = (PlgRecord *)gm_malloc(taken * (u32)sizeof(PlgRecord));
    if (!found) return NULL;
    u32 n = 0;
    for (u32 i = 0; i < dwPlgNum; i++)
        if (AcceptsExt(&pPlgList[i], ext)) gm_memcpy(&found[n++], &pPlgList[i], sizeof(PlgRecord));
    if (count) *count = n;
    return found;
}

PlgRecord *PlgSearchByPlgName(const char *name) {
    if (!name) return NULL;
    for (u32 i = 0; i < dwPlgNum; i++)
        if (gm_compare(pPlgList[i].szPlgName, name) == 0) return CopyRecord(&pPlgList[i]);
    return NULL;
}

PlgRecord *PlgSearchByFileName(const char *fileName) {
    if (!fileName) return NULL;
    for (u32 i = 0; i < dwPlgNum; i++)
        if (gm_compare(pPlgList[i].szFileName, fileName) == 0) return CopyRecord(&pPlgList[i]);
    return NULL;
}

void PlgLaunch(PlgRecord *plg, const char *filePath, const char *ext, const unsigned char *data) {
    char plgPath[kPlgPathSize];
    GpFileHandle file;
    if (!plg || !filePath || !ext) return;
    const char *caller = GpRunningPath();
    u32 pathLength = BoundedLength(filePath, PLG_PATH_MAX + 1);
    u32 callerLength = BoundedLength(caller, PLG_PATH_MAX + 1);
    if (pathLength > PLG_PATH_MAX || callerLength > PLG_PATH_MAX) return;
    if (!MakePlgPath(plgPath, plg->szFileName)) return;
    if (!CardOk(GpFileOpen(plgPath, GP_FILE_READ, &file))) return;
    if (!HeaderOk(file)) {
        GpFileClose(file);
        return;
    }
    WriteParamFile(ext, plg->szPlgName, filePath, pathLength, data, caller, callerLength);
    if (plg->bLink == 0)
        StartImage(file, BodyOffset(plg->bExtNum));
    else
        StartLink(file, BodyOffset(plg->bExtNum));
    GpFileRemove(kParamFile);
}
