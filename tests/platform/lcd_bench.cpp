// The cost of the drawing hot paths against a plain copy of a page: a
// full-screen blit (opaque, transparent, 16-bit) next to memcpy of its
// bytes (76,800 or 153,600), and a 320 x 240 page of text.
//   build-rel/bin/platform_lcd_bench   (a Release build gives the figures)
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "benchtable.hpp"
#include "console/console.h"
#include "gphost/harness.hpp"

namespace {

// Times full-screen draws made through the console calls and sets them against memcpy of as many
// bytes. The draw benchmarks build a harness, fetch the surface of page 0 and prepare their source
// before the loop, so that setup stays out of the figures. The registered names tie the parts
// together: main hands benchtable pairs of them with the ratio to keep.
constexpr int kPageBytes = 320 * 240;

std::vector<u8> picture() {
    std::vector<u8> p(kPageBytes);
    // Indexes 0, 7, 14 and so on hold 239, the key BM_FullScreenTransBlt passes, so that blit
    // meets pixels to leave out all over the page. The rest are cut to 8 bits: i = 20 gives 260 -
    // 256 = 4.
    for (int i = 0; i < kPageBytes; ++i) p[i] = static_cast<u8>(i % 7 == 0 ? 239 : i * 13);
    return p;
}

// 15 lines of 40 characters: the whole screen.
std::string text_page() {
    std::string t;
    for (int line = 0; line < 15; ++line) {
        if (line) t += '\n';
        for (int c = 0; c < 40; ++c) t += static_cast<char>(0x21 + (line * 40 + c) % 94);
    }
    return t;
}

void set_bytes(benchmark::State &state, std::int64_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

// memcpy of state.range(0) bytes: the reference of the blits.
void BM_Memcpy(benchmark::State &state) {
    auto bytes = static_cast<std::size_t>(state.range(0));
    std::vector<u8> src(bytes, 0x5A), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        // Nothing reads dst, so these two barriers keep the compiler from dropping the copy.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state, state.range(0));
}
BENCHMARK(BM_Memcpy)->Arg(kPageBytes)->Arg(2 * kPageBytes);

void BM_FullScreenBitBlt(benchmark::State &state) {
    gphost::Harness h;
    GpDrawSurface s{};
    GpLcdSurfaceGet(&s, 0);
    std::vector<u8> src = picture();
    for (auto _ : state) {
        GpBitBlt(nullptr, &s, 0, 0, 320, 240, src.data(), 0, 0, 320, 240);
        benchmark::ClobberMemory();
    }
    set_bytes(state, kPageBytes);
}
BENCHMARK(BM_FullScreenBitBlt);

void BM_FullScreenTransBlt(benchmark::State &state) {
    gphost::Harness h;
    GpDrawSurface s{};
    GpLcdSurfaceGet(&s, 0);
    std::vector<u8> src = picture();
    for (auto _ : state) {
        GpTransBlt(nullptr, &s, 0, 0, 320, 240, src.data(), 0, 0, 320, 240, 239);
        benchmark::ClobberMemory();
    }
    set_bytes(state, kPageBytes);
}
BENCHMARK(BM_FullScreenTransBlt);

void BM_FullScreenBitBlt16(benchmark::State &state) {
    gphost::Harness h;
    // The mode comes first, so that the surface record fetched next describes a 16-bit page.
    GpGraphicModeSet(16, nullptr);
    GpDrawSurface s{};
    GpLcdSurfaceGet(&s, 0);
    std::vector<u16> src(kPageBytes, 0xF801);
    for (auto _ : state) {
        GpBitBlt16(nullptr, &s, 0, 0, 320, 240, src.data(), 0, 0, 320, 240);
        benchmark::ClobberMemory();
    }
    set_bytes(state, 2 * kPageBytes);
}
BENCHMARK(BM_FullScreenBitBlt16);

// One GpTextOut of 600 characters (journal record included).
void BM_TextPage(benchmark::State &state) {
    gphost::Harness h;
    GpDrawSurface s{};
    GpLcdSurfaceGet(&s, 0);
    std::string text = text_page();
    for (auto _ : state) {
        GpTextOut(nullptr, &s, 0, 0, text.c_str(), 255);
        // The call adds a record to the journal; without this the list would grow with the
        // iterations.
        h.journal().texts.clear();
        benchmark::ClobberMemory();
    }
    // Counts the glyphs without the 14 newlines; the flag turns them into characters per second.
    state.counters["chars"] = benchmark::Counter(600, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TextPage);

}  // namespace

int main(int argc, char **argv) {
    return benchtable::main(argc, argv,
                            {{"opaque full-screen GpBitBlt", "BM_FullScreenBitBlt", "BM_Memcpy/76800", "at most 1.2x"},
                             {"transparent full-screen blit", "BM_FullScreenTransBlt", "BM_Memcpy/76800", "at most 2x"},
                             {"16-bit full-screen blit", "BM_FullScreenBitBlt16", "BM_Memcpy/153600", "at most 1.2x"}});
}
