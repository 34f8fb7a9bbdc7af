// The module table reader: walks the firmware image in flash once and keeps
// one record per entry until ModuleFree. Every offset is computed in 64 bits
// and checked against the image before flash is read there, so no word read
// from flash can lead the reader out of the image.
#include "modules.h"

#include "fwimage.h"

// The reader's states: not read yet; read (the table's magic as read from
// flash, "Zorp"); no usable table ("Rorp"), remembered until ModuleFree.
#define MODULE_UNREAD 0u
#define MODULE_READ FW_MAGIC_WORD
#define MODULE_MISSING 0x70726F52u /* the bytes 'R' 'o' 'r' 'p' */

// What the reader knows of the table.
typedef struct ModuleDescription {
    u32 state;
    u32 kernelLength;      // the kernel length word raised to a multiple of 4
    u32 count;             // entries of the table
    ModuleRecord *records; // count records on the heap, or null
} ModuleDescription;

static ModuleDescription pModuleDescription;

// A block of bytes bytes: cleared in the full form, as it comes in the
// reduced one. The callers' sizes are bounded by the image, so they fit.
static void *ModuleAllocate(u64 bytes) {
#ifdef MODULES_REDUCED
    return gm_malloc((u32)bytes);
#else
    return gm_zi_malloc((u32)bytes);
#endif
}

// Back to the state "not read", every field 0.
static void ModuleForget(void) {
    gm_memset(&pModuleDescription, 0, sizeof pModuleDescription);
}

// No usable table: nothing of it is kept, and the verdict stays.
static int ModuleMissing(void) {
    ModuleDescription *d = &pModuleDescription;
    if (d->records) gm_free(d->records);
    d->records = NULL;
    d->count = 0;
    d->state = MODULE_MISSING;
    return 1;
}

// Offset of the table behind a kernel of kernelWord bytes, or 0 when its
// head (magic and count) would not lie wholly inside the image.
static u64 ModuleTableOffset(u32 kernelWord) {
    u64 table = FwTableOffset(kernelWord);
    return table + FW_TABLE_HEAD_SIZE <= FW_IMAGE_SIZE ? table : 0;
}

// Fills record from entry index of the table: the title (at most the
// field's 32 bytes, then a zero), the size word and the item's address.
static void ModuleReadEntry(u64 table, u32 index, u32 address, ModuleRecord *record) {
    u32 entry = (u32)FwEntryOffset(table, index);
    gm_strncpy(record->name, (const char *)GpFlashAddress(entry), FW_TITLE_SIZE);
    record->name[FW_TITLE_SIZE] = 0;
    record->size = GpFlashWord(entry + FW_TITLE_SIZE);
    record->address = address;
}

// Reads the count entries into records; 1 when an item would start beyond
// the last start the image allows (a bad table).
static int ModuleReadRecords(u64 table, u32 count, ModuleRecord *records) {
    u64 item = FwFirstItem(table, count);
    for (u32 i = 0; i < count; ++i) {
        if (!FwItemStartValid(item)) return 1;
        ModuleReadEntry(table, i, (u32)item, &records[i]);
        item = FwNextItem(item, records[i].size);
    }
    return 0;
}

int ModuleInit(void) {
    ModuleDescription *d = &pModuleDescription;
    ModuleRecord *records;
    u64 table;
    u32 count;
    if (d->state == MODULE_READ) return 0;
    if (d->state == MODULE_MISSING) return 1;
    ModuleForget();

    table = ModuleTableOffset(GpFlashWord(FW_KERNEL_LENGTH_OFFSET));
    if (!table) return ModuleMissing();
    d->kernelLength = (u32)(table - FW_KERNEL_OFFSET);
    if (GpFlashWord((u32)table) != FW_MAGIC_WORD) return ModuleMissing();
    count = GpFlashWord((u32)table + FW_WORD_SIZE);  // behind the magic
    if (count == 0) {
        d->state = MODULE_READ;
        return 0;
    }
    // The first item starts right after the entries: a count whose entries
    // reach beyond the last allowed start makes a bad table, found here
    // before anything is allocated for it.
    if (!FwItemStartValid(FwFirstItem(table, count))) return ModuleMissing();
    records = (ModuleRecord *)ModuleAllocate((u64)count * sizeof(ModuleRecord));
    if (!records) {
        ModuleForget();  // not read: a later call tries again
        return 1;
    }
    if (ModuleReadRecords(table, count, records)) {
        gm_free(records);
        return ModuleMissing();
    }
    d->state = MODULE_READ;
    d->count = count;
    d->records = records;
    return 0;
}

void ModuleFree(void) {
#ifndef MODULES_REDUCED
    if (pModuleDescription.records) gm_free(pModuleDescription.records);
    ModuleForget();
#endif
}

ModuleRecord *GetModuleList(int *count) {
    ModuleDescription *d = &pModuleDescription;
    ModuleRecord *list;
    if (count) *count = 0;
    if (ModuleInit() || d->count == 0) return NULL;
    list = (ModuleRecord *)ModuleAllocate((u64)(d->count + 1) * sizeof(ModuleRecord));
    if (!list) return NULL;
    gm_memcpy(list, d->records, d->count * sizeof(ModuleRecord));
    if (count) *count = (int)d->count;
    return list;
}

#ifndef MODULES_REDUCED
u32 GetModuleNAddress(unsigned index) {
    ModuleDescription *d = &pModuleDescription;
    if (ModuleInit() || index >= d->count) return 0;
    return d->records[index].address;
}

u32 GetModuleAddress(const char *name) {
    ModuleDescription *d = &pModuleDescription;
    if (ModuleInit() || !name) return 0;
    for (u32 i = 0; i < d->count; ++i)
        if (gm_compare(d->records[i].name, name) == 0) return d->records[i].address;
    return 0;
}
#endif
