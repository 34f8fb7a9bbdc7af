// Console time against host time: a program that polls the keys and the
// tick counter for 60,000 ticks (one minute of console time).
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "gphost/harness.hpp"
#include "testutil.hpp"

static void poll_a_minute() {
    u32 start = GpTickCountGet();
    u32 key = 0;
    while (GpTickCountGet() - start < 60000) GpKeyGetEx(&key);
}

static void BM_PollOneMinuteInProcess(benchmark::State &state) {
    for (auto _ : state) {
        gphost::Harness h;
        h.state().keys.idle_limit = 0;
        h.run(poll_a_minute);
    }
    // Console seconds per host second.
    state.counters["speedup"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PollOneMinuteInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PollOneMinuteInGpsim(benchmark::State &state) {
    std::string gpsim = testutil::build_path("bin/gpsim");
    std::string image = testutil::build_path("images/poller.gxb");
    testutil::TempDir t;
    for (auto _ : state) {
        auto r = testutil::run(gpsim, {"--program", image, "--shots", t.str()});
        if (r.status != 0) state.SkipWithError(r.err.c_str());
    }
    // Console seconds per host second.
    state.counters["speedup"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PollOneMinuteInGpsim)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
