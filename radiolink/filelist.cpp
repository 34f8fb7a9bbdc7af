// The directory listing: names and kinds of a card directory's entries in
// a FileList record, and the sorts that order them.
#include "filelist.h"

#include "binstart.h"
#include "fxestart.h"
#include "graphics.h"
#include "gxbstart.h"
#include "gxfstart.h"
#include "options.h"
#include "window.h"

/* A full path of an entry, with its NUL. */
#define FULL_PATH_SIZE 256
/* "LOADING: " and a path. */
#define LOADING_TEXT_SIZE (9 + FILE_LIST_PATH_SIZE)

#define COLOUR_LOADING_TEXT 255
#define COLOUR_LOADING_BOX 14

typedef int (*FormatCheck)(const char *path);

/* The program extensions, in the order they are tried, and their checks. */
static const struct {
    const char *extension;
    FormatCheck check;
} programFormats[] = {
    {".AXF", CheckGxb}, {".BIN", CheckBin}, {".FXE", CheckFxe}, {".GXB", CheckGxb}, {".GXF", CheckGxf},
};

// ---- Comparators ---------------------------------------------------------------

static int IsNamed(const FileListEntry *e, const char *name) { return gm_compare(e->name, name) == 0; }

static int IsNavigation(const FileListEntry *e) { return IsNamed(e, ".") || IsNamed(e, ".."); }

int navigTop(const void *a, const void *b) {
    const FileListEntry *x = (const FileListEntry *)a;
    const FileListEntry *y = (const FileListEntry *)b;
    if (IsNamed(x, "..")) return -2;
    if (IsNamed(x, ".")) return -1;
    if (IsNamed(y, "..")) return 1;
    if (IsNamed(y, ".")) return 2;
    return 3;
}

int dirTop(const void *a, const void *b) {
    const FileListEntry *x = (const FileListEntry *)a;
    const FileListEntry *y = (const FileListEntry *)b;
    return x->kind == FILE_KIND_DIR && y->kind != FILE_KIND_DIR ? -1 : 1;
}

static int alphaAscSort(const void *a, const void *b) {
    return gm_compare(((const FileListEntry *)a)->name, ((const FileListEntry *)b)->name);
}

// ---- Texts ---------------------------------------------------------------------

// Length of a text held in a field of `size` bytes, up to its NUL or the
// field's last byte.
static u32 FieldLength(const char *text, u32 size) {
    u32 n = 0;
    while (n + 1 < size && text[n]) n++;
    return n;
}

static int EndsWith(const char *text, u32 length, const char *ending) {
    u32 n = (u32)gm_strlen(ending);
    if (length < n) return 0;
    for (u32 i = 0; i < n; i++)
        if (text[length - n + i] != ending[i]) return 0;
    return 1;
}

// ---- Listing -------------------------------------------------------------------

// Shows the reading message on the page shown: it stays there while the
// directory is read.
static void ShowLoading(const FileList *list) {
    char text[LOADING_TEXT_SIZE];
    gm_sprintf(text, "LOADING: %.255s", list->path);
    SwapDrawing();
    DispMsg(text, COLOUR_LOADING_TEXT, COLOUR_LOADING_BOX);
    SwapDrawing();
}

// The name of entry `index` of the directory into e; 0 when it could not
// be read.
static int ReadName(const char *path, u32 index, FileListEntry *e) {
    char slot[GP_DIR_SLOT_SIZE];
    u32 got = 0;
    gm_memset(slot, 0, sizeof slot);
    if ((GpDirEnumList(path, index, 1, slot, &got) & 0xFF) || got != 1) return 0;
    slot[GP_DIR_SLOT_SIZE - 1] = 0;
    if (!slot[0]) return 0;
    gm_memset(e->name, 0, sizeof e->name);
    gm_memcpy(e->name, slot, FieldLength(slot, sizeof slot));
    e->kind = FILE_KIND_OTHER;
    return 1;
}

// The kind of an entry from its attribute word and, for a name with a
// program extension, that format's check. Counts a directory in *dirs.
static void SetKind(const char *fullPath, u32 length, FileListEntry *e, u32 *navigs, u32 *dirs) {
    GpFileAttrRecord attr;
    int isDir = 0;
    gm_memset(&attr, 0, sizeof attr);
    if (fullPath && (GpFileAttr(fullPath, &attr) & 0xFF) == 0 && (attr.attributes & FILE_ATTR_DIRECTORY_BITS)) {
        e->kind = FILE_KIND_DIR;
        isDir = 1;
    }
    if (IsNavigation(e)) {
        e->kind = FILE_KIND_NAVIG;
        (*navigs)++;
        return;
    }
    if (isDir) (*dirs)++;
    if (!fullPath) return;
    for (u32 i = 0; i < sizeof programFormats / sizeof programFormats[0]; i++) {
        if (!EndsWith(fullPath, length, programFormats[i].extension)) continue;
        if (programFormats[i].check(fullPath) == 0) e->kind = FILE_KIND_PROGRAM;
        return;
    }
}

// Navigation entries first ("." before ".."), then the directories, each
// group by name, then every other entry by name.
static void SortList(FileList *list, u32 navigs, u32 dirs) {
    FileListEntry *e = list->entries;
    u32 count = list->count;
    qsort(e, count, sizeof *e, navigTop);
    // navigTop answers "first" for either of the two; the file system's
    // order decides between them.
    if (navigs == 2 && IsNamed(&e[0], "..") && IsNamed(&e[1], ".")) {
        FileListEntry t = e[0];
        e[0] = e[1];
        e[1] = t;
    }
    if (navigs > count) navigs = count;
    qsort(e + navigs, count - navigs, sizeof *e, dirTop);
    if (dirs > count - navigs) dirs = count - navigs;
    qsort(e + navigs, dirs, sizeof *e, alphaAscSort);
    qsort(e + navigs + dirs, count - navigs - dirs, sizeof *e, alphaAscSort);
}

void GetFileList(FileList *list) {
    char path[FILE_LIST_PATH_SIZE];
    char fullPath[FULL_PATH_SIZE];
    u32 pathLength = FieldLength(list->path, sizeof list->path);
    u32 total = 0;
    u32 navigs = 0;
    u32 dirs = 0;
    ShowLoading(list);
    list->top = 0;
    list->selected = 0;
    list->count = 0;
    gm_memset(list->entries, 0, sizeof list->entries);
    gm_memcpy(path, list->path, pathLength);
    path[pathLength] = 0;
    if (GpDirEnumNum(path, &total) & 0xFF) return;
    for (u32 i = 0; i < total && list->count < FILE_LIST_ENTRIES; i++) {
        FileListEntry *e = &list->entries[list->count];
        if (!ReadName(path, i, e)) continue;
        u32 nameLength = FieldLength(e->name, sizeof e->name);
        u32 length = pathLength + nameLength;
        const char *full = NULL;
        // A path and name that do not fit a card path are listed by name
        // alone.
        if (length < FULL_PATH_SIZE) {
            gm_memcpy(fullPath, path, pathLength);
            gm_memcpy(fullPath + pathLength, e->name, nameLength);
            fullPath[length] = 0;
            full = fullPath;
        }
        SetKind(full, length, e, &navigs, &dirs);
        list->count++;
    }
    if (options[OPT_SORT]) SortList(list, navigs, dirs);
}

int CheckFileList(FileList *list) {
    if (list->count > FILE_LIST_ENTRIES) return 0;
    list->path[FILE_LIST_PATH_SIZE - 1] = 0;
    for (u32 i = 0; i < FILE_LIST_ENTRIES; i++) {
        FileListEntry *e = &list->entries[i];
        if (i >= list->count)
            gm_memset(e, 0, sizeof *e);
        else
            e->name[FILE_ENTRY_NAME_SIZE - 1] = 0;
    }
    return 1;
}
