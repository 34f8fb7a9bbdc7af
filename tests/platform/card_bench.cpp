// The card's speed on a directory of 1,000 program files: listing it the
// way the program walks and the link program's listing do (a count, then
// one name and one attribute word an entry), the names alone by index,
// listing it in one call (names, and names with the attribute words), and
// reading the header of every file. The "per_entry" counter is the time
// per entry; the table after the report sets the listings by index against
// the listing in one call.
//   build-rel/bin/platform_card_bench   (a Release build gives the figures)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "benchtable.hpp"
#include "console/console.h"
#include "gphost/card.hpp"
#include "gphost/harness.hpp"
#include "testutil.hpp"

namespace {

constexpr int kEntries = 1000;
constexpr u32 kHeaderBytes = 256;
const char *const kDir = "gp:\\gpmm\\";

// A card whose gp:\gpmm\ holds kEntries files of 4 KB.
struct BenchCard {
    testutil::TempDir tmp;
    gphost::Harness h;
    BenchCard() {
        std::vector<std::uint8_t> data(4096, 0x5A);
        for (int i = 0; i < kEntries; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "P%04d.FXE", i);
            testutil::write_file(tmp / "gpmm" / name, data);
        }
        h.set_card_dir(tmp.str());
    }
};

void per_entry(benchmark::State &state) {
    state.counters["per_entry"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntries,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The attribute word of each entry named in slots (n slots).
void read_attributes(const char *slots, u32 n) {
    for (u32 i = 0; i < n; ++i) {
        std::string path = std::string(kDir) + (slots + static_cast<std::size_t>(i) * GP_DIR_SLOT_SIZE);
        GpFileAttrRecord attr;
        GpFileAttr(path.c_str(), &attr);
        benchmark::DoNotOptimize(attr);
    }
}

// Count, then the name (and the attribute word) of each entry by index.
void list_by_index(benchmark::State &state, bool fresh_listing, bool attributes = true) {
    BenchCard c;
    c.h.run([&] {
        GpFatInit();
        for (auto _ : state) {
            if (fresh_listing) gphost::card::host_changed();
            u32 n = 0;
            GpDirEnumNum(kDir, &n);
            for (u32 i = 0; i < n; ++i) {
                char slot[GP_DIR_SLOT_SIZE];
                u32 got = 0;
                GpDirEnumList(kDir, i, 1, slot, &got);
                benchmark::DoNotOptimize(slot);
                if (attributes) read_attributes(slot, 1);
            }
            if (n != kEntries + 2) state.SkipWithError("wrong entry count");
            gphost::journal().clear();
        }
    });
    per_entry(state);
}

void BM_ListByIndex(benchmark::State &state) { list_by_index(state, false); }
void BM_ListByIndexFirstTime(benchmark::State &state) { list_by_index(state, true); }
void BM_ListNamesByIndex(benchmark::State &state) { list_by_index(state, false, false); }

void list_in_one_call(benchmark::State &state, bool attributes) {
    BenchCard c;
    std::vector<char> slots((kEntries + 2) * GP_DIR_SLOT_SIZE);
    c.h.run([&] {
        GpFatInit();
        for (auto _ : state) {
            u32 n = 0;
            GpDirEnumNum(kDir, &n);
            GpDirEnumList(kDir, 0, n, slots.data(), nullptr);
            benchmark::DoNotOptimize(slots.data());
            if (attributes) read_attributes(slots.data(), n);
            gphost::journal().clear();
        }
    });
    per_entry(state);
}

void BM_ListInOneCall(benchmark::State &state) { list_in_one_call(state, false); }
void BM_ListInOneCallWithAttributes(benchmark::State &state) { list_in_one_call(state, true); }

// Size, open, read the header, close: what a format test does for a file.
void BM_ReadHeaders(benchmark::State &state) {
    BenchCard c;
    std::vector<std::string> paths;
    for (int i = 0; i < kEntries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%sP%04d.FXE", kDir, i);
        paths.push_back(name);
    }
    c.h.run([&] {
        GpFatInit();
        for (auto _ : state) {
            for (const std::string &p : paths) {
                u32 size = 0, got = 0;
                unsigned char header[kHeaderBytes];
                GpFileHandle f = 0;
                GpFileGetSize(p.c_str(), &size);
                if (GpFileOpen(p.c_str(), GP_FILE_READ, &f) != GP_CARD_OK) {
                    state.SkipWithError("open failed");
                    break;
                }
                GpFileRead(f, header, kHeaderBytes, &got);
                GpFileClose(f);
                benchmark::DoNotOptimize(header);
            }
            gphost::journal().clear();
        }
    });
    per_entry(state);
}

}  // namespace

BENCHMARK(BM_ListByIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListByIndexFirstTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNamesByIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListInOneCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListInOneCallWithAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHeaders)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    return benchtable::main(
        argc, argv,
        {{"card listing by index, name and attribute", "BM_ListByIndex", "BM_ListInOneCallWithAttributes",
          "a few times"},
         {"card listing by index, names", "BM_ListNamesByIndex", "BM_ListInOneCall", "a few times"}});
}
