// The RF link's directory listing, with and without sorting, and the check
// of a listing received from a peer.
#include "filelist.h"
#include "options.h"
#include "proof.h"

static void ReportEntries(const FileList *list) {
    REPORT("  count %u selected %u top %u active %u, entries %08x", list->count, list->selected, list->top,
           list->active, Hash(list->entries, sizeof list->entries));
    for (u32 i = 0; i < list->count && i < FILE_LIST_ENTRIES; ++i)
        REPORT("  %u \"%s\" kind %u", i, list->entries[i].name, list->entries[i].kind);
}

static const char *const listedDirectories[] = {"gp:\\",       "gp:\\gpmm\\",         "gp:\\game\\",
                                                "gp:\\GAME\\SAVES\\", "gp:\\gpsys\\plugins\\", "gp:\\nothing\\",
                                                "gp:\\gpmm\\PAINT.FXE\\"};

void ProveListing(void) {
    FileList *list = (FileList *)gm_zi_malloc(sizeof(FileList));
    if (!list) return;
    for (u8 sort = 0; sort < 2; ++sort) {
        options[OPT_SORT] = sort;
        for (u32 d = 0; d < sizeof listedDirectories / sizeof listedDirectories[0]; ++d) {
            gm_memset(list, 0x5A, sizeof(FileList));
            gm_strcpy(list->path, listedDirectories[d]);
            list->active = 1;
            GetFileList(list);
            REPORT("listing %s, sort %u", listedDirectories[d], sort);
            ReportEntries(list);
        }
    }
    // Records as a peer might send them: one that is no listing, one whose
    // texts run to the end of their fields and whose unused entries are not
    // cleared.
    gm_memset(list, 'x', sizeof(FileList));
    list->count = FILE_LIST_ENTRIES + 1;
    int safe = CheckFileList(list);
    REPORT("peer record of %u entries: %d", list->count, safe);
    list->count = 3;
    list->selected = 2;
    list->top = 1;
    safe = CheckFileList(list);
    REPORT("peer record of 3 entries: %d, path \"%s\" record %08x", safe, list->path, Hash(list, sizeof(FileList)));
    ReportEntries(list);
    gm_free(list);
}
