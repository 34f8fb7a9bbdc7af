/*
 * The folder gp:\game\ that the GXE starter and the AXE runner share: the
 * .AXE copy of the GXE program to run stands there.
 *
 * Both programs walk the folder and tell .AXE copies by the same test, so
 * these helpers live in this one header (internal linkage, a copy in each
 * program).
 */
#ifndef GXEBOOT_GAMEDIR_H
#define GXEBOOT_GAMEDIR_H

#include "console/console.h"

#define GAME_DIR "gp:\\game\\"
/* Length of "gp:\game\". */
#define GAME_DIR_LENGTH 9
/* Path buffers: "gp:\game\", a name and its NUL. */
#define GAME_PATH_SIZE 64
/* Entries listed at a time. */
#define GAME_LIST_BATCH 64

/* Whether an entry name is an .AXE copy: its text from its first '.' to
 * its end is ".AXE", exactly (so "." and ".." never are). */
static inline int GameIsAxe(const char *name) {
    while (*name && *name != '.') name++;
    return *name && gm_compare(name, ".AXE") == 0;
}

/* "gp:\game\" joined with name in the cleared buffer path
 * (GAME_PATH_SIZE bytes); 0 when it does not fit. */
static inline int GamePath(char *path, const char *name) {
    int n = 0;
    gm_memset(path, 0, GAME_PATH_SIZE);
    while (n < GAME_PATH_SIZE && name[n]) n++;
    if (GAME_DIR_LENGTH + n >= GAME_PATH_SIZE) return 0;
    gm_strcpy(path, GAME_DIR);
    gm_strcat(path, name);
    return 1;
}

/* Whether the entry `name` of gp:\game\ is an .AXE copy: a file, not a
 * folder, named as GameIsAxe says. Its path then in path (GAME_PATH_SIZE
 * bytes). */
static inline int GameAxeFile(const char *name, char *path) {
    GpFileAttrRecord attr;
    if (!GameIsAxe(name) || !GamePath(path, name)) return 0;
    if (GpFileAttr(path, &attr) & 0xFF) return 0;
    return (attr.attributes & GP_ATTR_DIRECTORY) == 0;
}

/* Called for each entry of the folder; gives 1 when it removed the entry,
 * so that the entries behind it move up one place. */
typedef int (*GameVisit)(const char *name, void *context);

/* Visits every entry of gp:\game\ in directory order ("." and ".."
 * included), listing GAME_LIST_BATCH entries at a time. */
static inline void GameWalk(GameVisit visit, void *context) {
    char slots[GAME_LIST_BATCH][GP_DIR_SLOT_SIZE];
    u32 count = 0;
    u32 first = 0;
    if (GpDirEnumNum(GAME_DIR, &count) & 0xFF) return;
    while (first < count) {
        u32 want = count - first < GAME_LIST_BATCH ? count - first : GAME_LIST_BATCH;
        u32 got = 0;
        u32 removed = 0;
        u32 i;
        gm_memset(slots, 0, sizeof slots);
        if (GpDirEnumList(GAME_DIR, first, want, slots, &got) & 0xFF) return;
        if (got > want) got = want;
        if (got == 0) return;
        for (i = 0; i < got; i++) {
            slots[i][GP_DIR_SLOT_SIZE - 1] = 0;
            if (visit(slots[i], context)) removed++;
        }
        first += got - removed;
        count -= removed;
    }
}

#endif
