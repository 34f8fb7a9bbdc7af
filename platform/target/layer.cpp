// The console stub layer's set-up and bios (see layer.hpp): the command
// line, flash and the running path, the bios services, time and keys, and
// the parts of the library that no proof run uses. Our own code.
#include "layer.hpp"

#include <stdarg.h>

#include "gpcommon/console_text.hpp"
#include "semihost.hpp"

namespace gptarget {
namespace {

Options g_options;
int g_output = -1;
u32 g_tick;

// The words of the command line, split at spaces, kept in place.
char g_command_line[1024];

void read_options() {
    if (semihost::command_line(g_command_line, sizeof g_command_line) != 0) return;
    const char *words[32];
    u32 n = 0;
    for (char *p = g_command_line; *p && n < 32;) {
        while (*p == ' ') *p++ = 0;
        if (!*p) break;
        words[n++] = p;
        while (*p && *p != ' ') ++p;
    }
    for (u32 i = 0; i + 1 < n; ++i) {
        const char **slot = gpcommon::compare_texts(words[i], "--card") == 0    ? &g_options.card
                            : gpcommon::compare_texts(words[i], "--index") == 0 ? &g_options.index
                            : gpcommon::compare_texts(words[i], "--flash") == 0 ? &g_options.flash
                            : gpcommon::compare_texts(words[i], "--path") == 0  ? &g_options.path
                                                                                : nullptr;
        if (slot) *slot = words[++i];
    }
}

// Flash: erased (0xFF) over the whole mapped range, the image from 0.
void load_flash() {
    u8 *flash = (u8 *)GpFlashAddress(0);
    for (u32 i = 0; i < GP_FLASH_MAPPED_SIZE; ++i) flash[i] = 0xFF;
    if (!g_options.flash) return;
    int file = semihost::open(g_options.flash, semihost::kReadBinary);
    if (file < 0) fail("the flash image does not open");
    semihost::read(file, flash, GP_FLASH_IMAGE_SIZE);
    semihost::close(file);
}

// The running path the bios keeps: the --path text, cut to its room.
void set_running_path() {
    char *kept = (char *)GP_RUNNING_PATH_ADDRESS;
    u32 n = 0;
    for (const char *p = g_options.path; p && p[n] && n + 1 < GP_RUNNING_PATH_SIZE; ++n) kept[n] = p[n];
    kept[n] = 0;
}

}  // namespace

const Options &options() { return g_options; }

void out_line(const char *format, ...) {
    static char line[16384];
    va_list args;
    va_start(args, format);
    int n = gpcommon::format_console(line, format, args);
    va_end(args);
    line[n] = '\n';
    semihost::write(g_output, line, (u32)n + 1);
}

void end(int status) { semihost::exit(status); }

void fail(const char *what) {
    out_line("stub: %s", what);
    end(2);
}

}  // namespace gptarget

using namespace gptarget;

// Called by the start-up code before GpMain.
extern "C" void _gp_layer_start(void) {
    g_output = semihost::open(":tt", semihost::kWrite);
    read_options();
    heap_start();
    load_flash();
    set_running_path();
    card_start();
}

// ---- Bios ----------------------------------------------------------------------

// Every start is refused: no program image is started here.
GPAPI void GpAppExecute(void *block, const char *path) {
    if (!block) {
        out_line("execute: null block refused");
        return;
    }
    const u8 *b = (const u8 *)block;
    u32 length = (u32)b[0] | (u32)b[1] << 8 | (u32)b[2] << 16 | (u32)b[3] << 24;
    if (path) out_line("execute path=\"%s\" length=0x%08x", path, length);
    else out_line("execute path=null length=0x%08x", length);
    out_line("execute refused (starts set to fail)");
}

GPAPI void GpAppPathSet(const char *path, int length) {
    char kept[GP_RUNNING_PATH_SIZE];
    int n = 0;
    while (path && n < length && n + 1 < GP_RUNNING_PATH_SIZE && path[n]) {
        kept[n] = path[n];
        ++n;
    }
    kept[n] = 0;
    out_line("path set \"%s\" length %d", kept, length);
}

GPAPI void GpAppExit(void) {
    out_line("exit");
    end(0);
}

GPAPI int GpClockSpeedChange(int hz, int pllWord, int divider) {
    out_line("clock %d Hz pll 0x%X divider %d", hz, pllWord, divider);
    return 0;
}

// The E2PROM is not here: every access fails.
GPAPI int _gp_e2prom_read(int, int, void *) { return 1; }
GPAPI int _gp_e2prom_write(int, int, const void *) { return 1; }

// One thread: the locks have nothing to keep out.
GPAPI void _gp_os_res_lock(int) {}
GPAPI void _gp_os_res_unlock(int) {}

// Virtual time as in gpsim: every read of the counter or the keys moves it
// on by one tick, so every busy wait ends.
GPAPI u32 GpTickCountGet(void) { return ++g_tick; }

// A held: a program that waits for a key goes on at once.
GPAPI void GpKeyGetEx(u32 *key) {
    ++g_tick;
    if (key) *key = GP_KEY_A;
}

// ---- Sound and the serial link: not here --------------------------------------

GPAPI int GpPcmInit(int rate, int bits) { return rate == GP_PCM_RATE_11K && bits == GP_PCM_8BIT ? 0 : 1; }
GPAPI int GpPcmPlay(const void *, int, int) { return 0; }

GPAPI int MODPlay_Init(ModPlayer *player) {
    gm_memset(player, 0, sizeof *player);
    return 0;
}
GPAPI int MODPlay_Load(ModPlayer *, const char *) { return 1; }
GPAPI int MODPlay_Start(ModPlayer *) { return 1; }
GPAPI int MODPlay_Stop(ModPlayer *) { return 0; }

GPAPI int GpCommCreate(GpCommDesc *, GpCommOps *) { return 1; }
GPAPI int GpCommDelete(GpCommDesc *) { return 0; }
