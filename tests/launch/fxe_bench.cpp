// Restoring the code part of an FXE program: 4 MB of code in place, in one
// pass, next to a plain memcpy of the same size.
//   build-rel/bin/launch_fxe_bench   (a Release build gives the figures)
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "benchtable.hpp"
#include "fxestart.h"
#include "writers.hpp"

namespace {

constexpr std::size_t kCode = 4u * 1024u * 1024u;

void BM_FxeRestore4MB(benchmark::State &state) {
    std::size_t key = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> part = launchtest::pattern(kCode + key, 3);
    for (auto _ : state) {
        // Each pass restores the bytes the last one left: the work is the same.
        FxeRestoreCode(part.data(), kCode, static_cast<u32>(key));
        benchmark::DoNotOptimize(part.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCode));
}
BENCHMARK(BM_FxeRestore4MB)
    ->Arg(1)->Arg(2)->Arg(3)->Arg(7)->Arg(64)->Arg(256)->Arg(4096)
    ->Unit(benchmark::kMicrosecond);

void BM_Memcpy4MB(benchmark::State &state) {
    std::vector<std::uint8_t> from = launchtest::pattern(kCode, 3), to(kCode);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kCode);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCode));
}
BENCHMARK(BM_Memcpy4MB)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    std::vector<benchtable::Row> rows;
    for (const char *key : {"1", "2", "3", "7", "64", "256", "4096"})
        rows.push_back({std::string("FXE restore of 4 MB, key of ") + key + " bytes",
                        std::string("BM_FxeRestore4MB/") + key, "BM_Memcpy4MB", "at most 1.5x"});
    return benchtable::main(argc, argv, rows);
}
