// Console time against host time: a program that polls the keys and the
// tick counter for 60,000 ticks (one minute of console time); two linked
// consoles that idle for ten minutes of console time, in radiolink's loop
// (neither reads the link) and polling the link at every tick (each waits
// for the other's clock).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// Ten minutes of console time on two linked consoles; `args` are each
// console's own (the main console's, then the peer's).
static void two_consoles_ten_minutes(benchmark::State &state, const std::vector<std::string> &main_args,
                                     const std::vector<std::string> &peer_args,
                                     const std::vector<std::string> &limits) {
    std::string gpsim = testutil::build_path("bin/gpsim");
    testutil::TempDir t;
    std::vector<std::string> args = main_args;
    args.insert(args.end(), peer_args.begin(), peer_args.end());
    args.insert(args.end(), {"--shots", (t / "shots").string()});
    args.insert(args.end(), limits.begin(), limits.end());
    for (auto _ : state) {
        auto r = testutil::run(gpsim, args);
        if (r.status != 0) state.SkipWithError(r.err.c_str());
    }
    // Console seconds per host second.
    state.counters["speedup"] = benchmark::Counter(600.0, benchmark::Counter::kIsIterationInvariantRate);
}

static void BM_TwoConsolesIdleTenMinutesInTheirLinkScreens(benchmark::State &state) {
    // Connected, each listing sent, then no key: both wait for one.
    std::string image = testutil::build_path("images/radiolink.gxb");
    two_consoles_ten_minutes(state, {"--program", image}, {"--peer-program", image}, {"--idle-end", "600000"});
}
BENCHMARK(BM_TwoConsolesIdleTenMinutesInTheirLinkScreens)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_TwoConsolesPollTheLinkForTenMinutes(benchmark::State &state) {
    std::string image = testutil::build_path("images/linkprobe.gxb");
    testutil::TempDir t;
    std::vector<std::uint8_t> e(4096, 0xFF);
    e[0] = 'I';  // polls the link and the keys at every tick
    e[3] = 0;
    testutil::write_file(t / "probe.e2p", e);
    std::string e2 = (t / "probe.e2p").string();
    two_consoles_ten_minutes(state, {"--program", image, "--e2prom", e2}, {"--peer-program", image, "--peer-e2prom", e2},
                             {"--idle-end", "0", "--max-ticks", "600000"});
}
BENCHMARK(BM_TwoConsolesPollTheLinkForTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
