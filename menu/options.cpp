// The option bytes, their record in the E2PROM and the options screen.
#include "options.h"

#include "gpsys.h"
#include "langue.h"
#include "speed.h"

u8 options[OPTIONS_COUNT];
const u8 speedList[SPEED_LIST_COUNT] = {40, 66, 100, 132};

static const u8 kDefaults[OPTIONS_COUNT] = {1, 1, 1, 0, 1, 1, 1, 0, 66};
static const char kMagic[OPTIONS_MAGIC_BYTES + 1] = OPTIONS_MAGIC;

// The option stored at each byte after the magic: intro comes before
// Boot.fxe.
static const u8 kStoredOrder[OPTIONS_COUNT] = {
    OPT_LANGUAGE, OPT_SOUND, OPT_SORT, OPT_AUTORUN, OPT_INTRO, OPT_BOOTFXE, OPT_PLUGIN, OPT_AUTOLINK, OPT_SPEED,
};

static int StoredAddress(int i) { return OPTIONS_RECORD_ADDRESS + OPTIONS_MAGIC_BYTES + i; }

// ---- The stored record ---------------------------------------------------------

static int MagicMatches(const u8 *text) {
    for (int i = 0; i < OPTIONS_MAGIC_BYTES; ++i)
        if (text[i] != (u8)kMagic[i]) return 0;
    return 1;
}

// Read results are not looked at: a field whose read fails keeps what the
// platform left in it (the default on this platform).
static void LoadRecord(void) {
    u8 magic[OPTIONS_MAGIC_BYTES];
    // Cleared first, so a failed read cannot leave a match behind.
    gm_memset(magic, 0, sizeof magic);
    GpE2PROMRead(OPTIONS_RECORD_ADDRESS, OPTIONS_MAGIC_BYTES, magic);
    if (!MagicMatches(magic)) return;
    for (int i = 0; i < OPTIONS_COUNT; ++i) GpE2PROMRead(StoredAddress(i), 1, &options[kStoredOrder[i]]);
}

void GetOptions(void) {
    gm_memcpy(options, kDefaults, OPTIONS_COUNT);
    LoadRecord();
    if (options[OPT_LANGUAGE] >= LANGUE_COUNT) options[OPT_LANGUAGE] = 0;
    if (options[OPT_AUTORUN] >= AUTORUN_COUNT) options[OPT_AUTORUN] = 0;
    SetSpeed(options[OPT_SPEED]);
}
