// The option bytes, their record in the E2PROM and the options screen.
#include "options.h"

#include "gpsys.h"
#include "langue.h"
#include "pictures.h"
#include "shell.h"
#include "sound.h"
#include "speed.h"
#include "wait.h"
#include "window.h"

u8 options[OPTIONS_COUNT];
const u8 speedList[SPEED_LIST_COUNT] = {40, 66, 100, 132};

static const u8 kDefaults[OPTIONS_COUNT] = {1, 1, 1, 0, 1, 1, 1, 0, 66};
static const char kMagic[OPTIONS_MAGIC_BYTES + 1] = OPTIONS_MAGIC;
#define SPEED_LIST_DEFAULT 1 /* the entry of the default 66 MHz */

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

// Write results are not looked at either; options in RAM hold the settings
// all the same.
static void StoreRecord(void) {
    GpE2PROMWrite(OPTIONS_RECORD_ADDRESS, OPTIONS_MAGIC_BYTES, kMagic);
    for (int i = 0; i < OPTIONS_COUNT; ++i) GpE2PROMWrite(StoredAddress(i), 1, &options[kStoredOrder[i]]);
}

void GetOptions(void) {
    gm_memcpy(options, kDefaults, OPTIONS_COUNT);
    LoadRecord();
    if (options[OPT_LANGUAGE] >= LANGUE_COUNT) options[OPT_LANGUAGE] = 0;
    if (options[OPT_AUTORUN] >= AUTORUN_COUNT) options[OPT_AUTORUN] = 0;
    SetSpeed(options[OPT_SPEED]);
}

// ---- The options screen --------------------------------------------------------

#define OPTIONS_ROWS 9
#define ROW_HEIGHT 15
#define ROW_TOP 25
#define LABEL_X 30
#define VALUE_X 160
#define COLOUR_ROW_OUTLINE 224
#define COLOUR_ROW_FILL 182
#define OPTIONS_KEY_PAUSE 300

static const char *const kAutorunTexts[AUTORUN_COUNT] = {"None", "Launcher", "Explorer", "pc-link", "rf-link"};

enum RowKind { ROW_LANGUAGE, ROW_SPEED, ROW_SWITCH, ROW_AUTORUN };

struct OptionsRow {
    const char *label; // a fixed label, or null: field labelField of langues
    u32 labelField;
    u8 kind;
    u8 option;         // the working byte the row edits
};

static const OptionsRow kRows[OPTIONS_ROWS] = {
    {NULL, TXT_LANGUAGE, ROW_LANGUAGE, OPT_LANGUAGE}, {NULL, TXT_SPEED, ROW_SPEED, OPT_SPEED},
    {NULL, TXT_SOUND, ROW_SWITCH, OPT_SOUND},         {NULL, TXT_SORT, ROW_SWITCH, OPT_SORT},
    {"Autorun", 0, ROW_AUTORUN, OPT_AUTORUN},         {"Autolink", 0, ROW_SWITCH, OPT_AUTOLINK},
    {"Boot.fxe", 0, ROW_SWITCH, OPT_BOOTFXE},         {NULL, TXT_INTRO, ROW_SWITCH, OPT_INTRO},
    {NULL, TXT_PLUGIN, ROW_SWITCH, OPT_PLUGIN},
};

struct OptionsScreen {
    u8 work[OPTIONS_COUNT]; // the edited settings; the speed row edits speedIndex instead
    u32 speedIndex;
    u32 row;
    int redraw;
};

// The speedList entry the speed row opens on: the entry equal to the
// speed, else the first with the same clock setting (80 runs as 100 and 132
// do), else the default 66. A speed of no entry never indexes past the list.
static u32 SpeedIndexOf(u32 speed) {
    for (u32 i = 0; i < SPEED_LIST_COUNT; ++i)
        if (speedList[i] == speed) return i;
    u32 hz = SpeedClockHz(speed);
    for (u32 i = 0; hz && i < SPEED_LIST_COUNT; ++i)
        if (SpeedClockHz(speedList[i]) == hz) return i;
    return SPEED_LIST_DEFAULT;
}

static u32 StepBack(u32 value, u32 count) { return value == 0 ? count - 1 : value - 1; }
static u32 StepOn(u32 value, u32 count) { return (value + 1) % count; }

static u32 Step(u32 value, u32 count, int forward) {
    return forward ? StepOn(value, count) : StepBack(value, count);
}

// Left (forward 0) or right (forward 1) on the current row. An on/off
// byte toggles either way; any value above 1 counts as on and becomes 0.
static void ChangeRow(OptionsScreen *s, int forward) {
    const OptionsRow *row = &kRows[s->row];
    u8 *byte = &s->work[row->option];
    switch (row->kind) {
        case ROW_SPEED: s->speedIndex = Step(s->speedIndex, SPEED_LIST_COUNT, forward); break;
        case ROW_LANGUAGE: *byte = (u8)Step(*byte, LANGUE_COUNT, forward); break;
        case ROW_AUTORUN: *byte = (u8)Step(*byte, AUTORUN_COUNT, forward); break;
        default: *byte = *byte == 0 ? 1 : 0; break;
    }
}

// The text shown for a row's value. Labels and Active/Inactive are in the
// applied language; the language row names the working language in its own
// words.
static const char *RowValue(const OptionsScreen *s, const OptionsRow *row, char *buffer) {
    u32 language = options[OPT_LANGUAGE];
    switch (row->kind) {
        case ROW_LANGUAGE: return LangText(s->work[OPT_LANGUAGE], TXT_LANGUAGE_NAME);
        case ROW_SPEED: gm_sprintf(buffer, "%d Mhz", (int)speedList[s->speedIndex]); return buffer;
        case ROW_AUTORUN: return kAutorunTexts[s->work[OPT_AUTORUN]];
        default: return LangText(language, s->work[row->option] ? TXT_ACTIVE : TXT_INACTIVE);
    }
}

static void DrawOptions(OptionsScreen *s) {
    GpDrawSurface *surface = &screen[nflip];
    SingleWindow(s->redraw);
    s->redraw = 0;
    int markY = ROW_TOP + ROW_HEIGHT * (int)s->row;
    GpRectDraw(surface, 25, markY - 1, 295, markY + 16, COLOUR_ROW_OUTLINE);
    GpRectFill(NULL, surface, 26, markY, 269, 16, COLOUR_ROW_FILL);
    for (int r = 0; r < OPTIONS_ROWS; ++r) {
        const OptionsRow *row = &kRows[r];
        int y = ROW_TOP + ROW_HEIGHT * r;
        char buffer[16];
        const char *label = row->label ? row->label : LangText(options[OPT_LANGUAGE], row->labelField);
        GpTextOut(NULL, surface, LABEL_X, y, label, COLOUR_BLACK);
        GpTextOut(NULL, surface, VALUE_X, y, RowValue(s, row, buffer), COLOUR_BLACK);
    }
}

// Shows the page, lets OPTIONS_KEY_PAUSE ticks pass (so a held key acts at
// most that often) and waits for a key word other than 0 in key.
static void ShowAndReadKey(void) {
    FlipScreen();
    WaitTicks(OPTIONS_KEY_PAUSE);
    WaitKey();
}

static void WaitForRelease(u32 bit) {
    do {
        GpKeyGetEx(&key);
    } while (key & bit);
    key = 0;
}

static void StoreOptions(OptionsScreen *s) {
    s->work[OPT_SPEED] = speedList[s->speedIndex];
    gm_memcpy(options, s->work, OPTIONS_COUNT);
    StoreRecord();
    SetSpeed(options[OPT_SPEED]);
}

static void MoveRow(OptionsScreen *s, int down) {
    PlaySound(sound_launcherchoice, SOUND_LAUNCHERCHOICE_BYTES, 0);
    s->row = Step(s->row, OPTIONS_ROWS, down);
}

void OptionsMenu(void) {
    OptionsScreen s;
    gm_memcpy(s.work, options, OPTIONS_COUNT);
    s.speedIndex = SpeedIndexOf(options[OPT_SPEED]);
    s.row = 0;
    s.redraw = 1;
    PlaySound(sound_alert, SOUND_ALERT_BYTES, 0);

    for (;;) {
        DrawOptions(&s);
        ShowAndReadKey();
        if (AboutDialog()) s.redraw = 1;
        // Each bit on its own, in this order: keys pressed together all act.
        if (key & KEY_UP) MoveRow(&s, 0);
        if (key & KEY_DOWN) MoveRow(&s, 1);
        if (key & KEY_LEFT) ChangeRow(&s, 0);
        if (key & KEY_RIGHT) ChangeRow(&s, 1);
        if (key & KEY_A) {
            StoreOptions(&s);
            break;
        }
        if (key & KEY_B) break;
    }
    // The caller's loop sees no key of this screen.
    WaitForRelease(KEY_A);
    WaitForRelease(KEY_B);
}
