// Benchmarks of the launcher:
//  - BuildList500: the scan of a card with 500 programs of mixed formats
//    (and 50 files that are no program), with the card reads, opens and
//    bytes read for each program of the list;
//  - LauncherMinute: one minute of console time in the launcher on a card of
//    40 programs, with a key script that moves through the grid now and
//    then, and the passes, flips and card accesses of that minute.
// The program is linked with --wrap=GpFileRead and --wrap=GpFileGetSize to
// count the bytes read and the size look-ups.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../../tools/plgformat.hpp"
#include "gphost/harness.hpp"
#include "gphost/layer.hpp"
#include "gphost/program_image.hpp"
#include "launcher.h"
#include "options.h"
#include "progfiles/elf_writer.hpp"
#include "progfiles/firmware_writer.hpp"
#include "progfiles/fxe_writer.hpp"
#include "progfiles/gxe_writer.hpp"
#include "progfiles/gxf_writer.hpp"
#include "shell_test.hpp"
#include "testutil.hpp"

static std::uint64_t g_bytes_read = 0;
static std::uint64_t g_size_lookups = 0;

extern "C" int __real_GpFileGetSize(const char *path, u32 *size);
extern "C" int __wrap_GpFileGetSize(const char *path, u32 *size) {
    g_size_lookups++;
    return __real_GpFileGetSize(path, size);
}

extern "C" int __real_GpFileRead(GpFileHandle handle, void *buffer, u32 count, u32 *readCount);
extern "C" int __wrap_GpFileRead(GpFileHandle handle, void *buffer, u32 count, u32 *readCount) {
    u32 got = 0;
    int r = __real_GpFileRead(handle, buffer, count, &got);
    g_bytes_read += got;
    if (readCount) *readCount = got;
    return r;
}

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kOptions[OPTIONS_COUNT] = {1, 0, 1, 0, 1, 0, 1, 0, 66};

void write_on(const std::filesystem::path &root, const std::string &relative, const Bytes &bytes) {
    std::filesystem::path p = root / relative;
    std::filesystem::create_directories(p.parent_path());
    testutil::write_file(p, bytes);
}

// A card of `programs` programs: 35 % FXE (every other one animated), 15 %
// GXB, 10 % AXF, 15 % GXF, 15 % GXE, 10 % firmware images; over the three
// search directories; and `others` files that no format accepts.
void make_card(const std::filesystem::path &root, int programs, int others) {
    Bytes image = gphost::make_program_image("started");
    Bytes firmware = progfiles::make_firmware(image);
    const char *dirs[] = {"", "gpmm/", "game/"};
    for (int i = 0; i < programs; ++i) {
        char base[16];
        std::snprintf(base, sizeof base, "P%04d", i);
        std::string dir = dirs[i % 3];
        int kind = i % 20;
        if (kind < 7) {
            progfiles::FxeFile f;
            f.app_name = std::string("Program ") + base;
            f.author = "Bench";
            f.code = image;
            if (kind % 2) f.frames = {progfiles::pattern(1024, 1), progfiles::pattern(1024, 2), progfiles::pattern(1024, 3)};
            write_on(root, dir + base + ".FXE", f.bytes());
        } else if (kind < 10) {
            write_on(root, dir + base + ".GXB", image);
        } else if (kind < 12) {
            write_on(root, dir + base + ".AXF", progfiles::make_axf(image));
        } else if (kind < 15) {
            progfiles::GxfFile g;
            g.title = std::string("Gxf ") + base;
            g.width = g.height = 32;
            g.icon = progfiles::pattern(1024, 9);
            g.program = image;
            write_on(root, dir + base + ".GXF", g.bytes());
        } else if (kind < 18) {
            progfiles::GxeFile e;
            e.title = std::string("Gxe ") + base;
            e.frame_count = 2;
            e.icon = progfiles::pattern(2048, 4);
            e.rest = image;
            write_on(root, "game/" + std::string(base) + ".GXE", e.bytes());
        } else {
            write_on(root, dir + base + ".BIN", firmware);
        }
    }
    for (int i = 0; i < others; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%04d.DAT", i);
        write_on(root, std::string(dirs[i % 3]) + name, Bytes(300, 7));
    }
    plgformat::PlugIn starter;
    starter.name = "GXE starter";
    starter.image = image;
    write_on(root, "gpsys/plugins/GXEBOOT.PLG", plgformat::encode(starter));
}

// What the card did during a run.
struct CardCount {
    std::uint64_t reads, opens, bytes, sizes;
};
CardCount card_count(gphost::Harness &h) {
    return {h.state().card.faults[gphost::kCardRead].calls, h.state().card.faults[gphost::kCardOpen].calls,
            g_bytes_read, g_size_lookups};
}

void open_menu_screens() {
    GpFatInit();
    shelltest::open_screens(1);
    GpSurfaceSet(&screen[0]);
    std::copy(std::begin(kOptions), std::end(kOptions), options);
    exe = nullptr;
    nums = 0;
    pPlgList = nullptr;
    dwPlgNum = 0;
}

void BuildList500(benchmark::State &state) {
    testutil::TempDir card;
    make_card(card.path(), 500, 50);
    gphost::Harness h;
    h.set_card_dir(card.str());
    u32 listed = 0;
    CardCount before{}, after{};
    for (auto _ : state) {
        h.run([&] {
            open_menu_screens();
            gxe = nullptr;
            PlgInit();
            gxe = PlgSearchByFileName(GXE_STARTER_FILE);
            before = card_count(h);
            GetExeList(0);
            after = card_count(h);
            listed = nums;
            FreeExe();
            PlgFree();
            gm_free(gxe);
            gxe = nullptr;
        });
    }
    double n = listed ? listed : 1;
    state.counters["programs"] = listed;
    state.counters["reads_per_program"] = static_cast<double>(after.reads - before.reads) / n;
    state.counters["opens_per_program"] = static_cast<double>(after.opens - before.opens) / n;
    state.counters["bytes_per_program"] = static_cast<double>(after.bytes - before.bytes) / n;
}
BENCHMARK(BuildList500)->Unit(benchmark::kMillisecond);

// Keys of the minute: a move every few seconds, a page forward and back,
// and long stretches with no key.
std::string minute_script() {
    std::string s = "wait 3000\n";
    const char *moves[] = {"RIGHT", "RIGHT", "DOWN", "R", "UP", "LEFT", "L", "DOWN", "RIGHT", "UP"};
    for (const char *m : moves) s += std::string("press ") + m + "\nwait 4400\n";
    s += "at 60000\nend\n";
    return s;
}

void LauncherMinute(benchmark::State &state) {
    testutil::TempDir card;
    make_card(card.path(), 40, 0);
    gphost::Harness h;
    h.set_card_dir(card.str());
    std::string error;
    std::uint64_t flips = 0, ticks = 0;
    CardCount before{}, scanned{}, after{};
    for (auto _ : state) {
        if (!h.set_keys(minute_script(), &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        h.state().time.elapsed = 0;
        h.journal().clear();
        h.run([&] {
            open_menu_screens();
            // The launcher's own scan, measured alone first, to tell the
            // card accesses of the passes from it.
            before = card_count(h);
            PlgInit();
            gxe = PlgSearchByFileName(GXE_STARTER_FILE);
            GetExeList(0);
            FreeExe();
            PlgFree();
            gm_free(gxe);
            gxe = nullptr;
            scanned = card_count(h);
            Launcher();
        });
        after = card_count(h);
        flips = h.journal().flips.size();
        ticks = h.state().time.elapsed;
    }
    state.counters["console_ticks"] = static_cast<double>(ticks);
    state.counters["flips"] = static_cast<double>(flips);
    // The passes' accesses: the whole run less the scan done twice.
    auto loop = [&](std::uint64_t a, std::uint64_t s, std::uint64_t b) { return static_cast<double>(a - s - (s - b)); };
    state.counters["scan_reads"] = static_cast<double>(scanned.reads - before.reads);
    state.counters["pass_reads"] = loop(after.reads, scanned.reads, before.reads);
    state.counters["pass_opens"] = loop(after.opens, scanned.opens, before.opens);
    state.counters["pass_bytes"] = loop(after.bytes, scanned.bytes, before.bytes);
    state.counters["pass_size_lookups"] = loop(after.sizes, scanned.sizes, before.sizes);
}
BENCHMARK(LauncherMinute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
