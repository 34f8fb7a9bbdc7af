// The start-up sound and the background picture of the firmware image.
#include "resources.h"

#include "modules.h"

// The item of a record when all of its first `bytes` bytes lie in the
// firmware image, else null.
static const u8 *ItemInImage(const ModuleRecord *record, u32 bytes) {
    if ((u64)record->address + bytes > GP_FLASH_IMAGE_SIZE) return NULL;
    return (const u8 *)GpFlashAddress(record->address);
}

u32 TakeResources(void) {
    u32 soundBytes = 0;
    int count = 0;
    ModuleRecord *list = GetModuleList(&count);
    if (!list) return 0;
    for (int i = count - 1; i >= 0; i--) {
        const ModuleRecord *record = &list[i];
        if (gm_compare(record->name, START_SOUND_TITLE) == 0) {
            soundBytes = record->size < START_SOUND_BYTES ? record->size : START_SOUND_BYTES;
            sound_start = soundBytes ? ItemInImage(record, soundBytes) : NULL;
            if (!sound_start) soundBytes = 0;
        }
        if (gm_compare(record->name, BACKGROUND_TITLE) == 0) {
            fond = record->size >= SCREEN_BYTES ? ItemInImage(record, SCREEN_BYTES) : NULL;
        }
    }
    gm_free(list);
    return soundBytes;
}
