// Console time against host time, and what a program start costs:
//  - a program that polls the keys and the tick counter for 60,000 ticks
//    (one minute of console time), in process and in gpsim;
//  - the main job's tour of the sample card (menu, GXE starter, AXE runner,
//    showpath) from the firmware image, with the key script's screenshots
//    and without them (final.png is taken in both);
//  - one hand-over: a gpsim run of ping, pong and ping again less a run in
//    which ping's start of pong is refused, per hand-over, next to the start
//    of a plain host program (/bin/true);
//  - two linked consoles that idle for ten minutes of console time, in
//    radiolink's loop (neither reads the link) and polling the link at every
//    tick (each waits for the other's clock).
//   build-rel/bin/sim_bench   (a Release build gives the figures)
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "benchtable.hpp"
#include "console/console.h"
#include "gphost/harness.hpp"
#include "testutil.hpp"

namespace {

namespace fs = std::filesystem;

void poll_a_minute() {
    u32 start = GpTickCountGet();
    u32 key = 0;
    while (GpTickCountGet() - start < 60000) GpKeyGetEx(&key);
}

void BM_PollOneMinuteInProcess(benchmark::State &state) {
    for (auto _ : state) {
        gphost::Harness h;
        h.state().keys.idle_limit = 0;
        h.run(poll_a_minute);
    }
    // Console seconds per host second.
    state.counters["speedup"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PollOneMinuteInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PollOneMinuteInGpsim(benchmark::State &state) {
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

// The tour's key script, without its "shot" lines when shots is false.
std::string tour_keys(bool shots) {
    std::istringstream in(testutil::read_text(fs::path(GP_SOURCE_DIR) / "sample" / "tour.keys"));
    std::string out, line;
    while (std::getline(in, line))
        if (shots || line.rfind("shot", 0) != 0) out += line + "\n";
    return out;
}

// The console ticks of a run, from gpsim's last line.
double console_seconds(const std::string &out) {
    std::smatch m;
    static const std::regex ticks(R"(program\(s\) run, (\d+) ticks)");
    return std::regex_search(out, m, ticks) ? std::stod(m[1]) / 1000.0 : 0.0;
}

// The tour on a fresh copy of the sample card each time (the GXE starter
// writes to it); "console_s" is the run's console time.
void tour(benchmark::State &state, bool shots) {
    testutil::TempDir t;
    fs::path card = t / "card", keys = t / "tour.keys";
    testutil::write_text(keys, tour_keys(shots));
    std::string gpsim = testutil::build_path("bin/gpsim");
    std::vector<std::string> args = {"--flash", testutil::build_path("sample/fw.bin"), "--card", card.string(),
                                     "--keys", keys.string(), "--shots", (t / "shots").string()};
    double console = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(card);
        fs::copy(testutil::build_path("sample-card"), card, fs::copy_options::recursive);
        state.ResumeTiming();
        auto r = testutil::run(gpsim, args);
        if (r.status != 0) {
            state.SkipWithError(r.err.c_str());
            break;
        }
        console = console_seconds(r.out);
    }
    state.counters["console_s"] = console;
}

void BM_TourWithShots(benchmark::State &state) { tour(state, true); }
void BM_TourWithoutShots(benchmark::State &state) { tour(state, false); }
BENCHMARK(BM_TourWithShots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TourWithoutShots)->Unit(benchmark::kMillisecond)->UseRealTime();

// ping hands over to pong, which hands back to ping: three program starts,
// each with the firmware image in flash; refused, ping is the only one.
void ping_pong(benchmark::State &state, bool refused) {
    testutil::TempDir t;
    std::string gpsim = testutil::build_path("bin/gpsim");
    std::vector<std::string> args = {"--flash", testutil::build_path("sample/fw.bin"), "--program",
                                     testutil::build_path("images/ping.gxb"), "--shots", t.str()};
    if (refused) args.push_back("--fail-starts");
    const char *want = refused ? "1 program(s) run" : "3 program(s) run";
    for (auto _ : state) {
        auto r = testutil::run(gpsim, args);
        if (r.status != 0 || r.out.find(want) == std::string::npos) {
            state.SkipWithError(("unexpected run: " + r.out + r.err).c_str());
            break;
        }
    }
}

void BM_PingPongPing(benchmark::State &state) { ping_pong(state, false); }
void BM_PingRefused(benchmark::State &state) { ping_pong(state, true); }
BENCHMARK(BM_PingPongPing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PingRefused)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start of a plain host program the way gpsim starts its programs: a
// start that copies nothing of the starter (vfork-style), exec, wait.
void BM_HostProgramStart(benchmark::State &state) {
    char *argv[] = {const_cast<char *>("/bin/true"), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("/bin/true failed");
    }
}
BENCHMARK(BM_HostProgramStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten minutes of console time on two linked consoles; `args` are each
// console's own (the main console's, then the peer's).
void two_consoles_ten_minutes(benchmark::State &state, const std::vector<std::string> &main_args,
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
    state.counters["console_s"] = 600.0;
}

void BM_TwoConsolesIdleTenMinutesInTheirLinkScreens(benchmark::State &state) {
    // Connected, each listing sent, then no key: both wait for one.
    std::string image = testutil::build_path("images/radiolink.gxb");
    two_consoles_ten_minutes(state, {"--program", image}, {"--peer-program", image}, {"--idle-end", "600000"});
}
BENCHMARK(BM_TwoConsolesIdleTenMinutesInTheirLinkScreens)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoConsolesPollTheLinkForTenMinutes(benchmark::State &state) {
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

}  // namespace

int main(int argc, char **argv) {
    benchtable::Row with{"README tour, key script's shots", "BM_TourWithShots/real_time", "", "at least 500x"};
    with.counter = "console_s";
    benchtable::Row without{"README tour, no key script shots", "BM_TourWithoutShots/real_time", "",
                            "at least 1,000x"};
    without.counter = "console_s";
    benchtable::Row handover{"one hand-over in gpsim", "BM_PingPongPing/real_time",
                             "BM_HostProgramStart/real_time", "-"};
    handover.less = "BM_PingRefused/real_time";
    handover.per = 2;
    benchtable::Row idle{"two consoles idle 10 min in their link screens",
                         "BM_TwoConsolesIdleTenMinutesInTheirLinkScreens/real_time", "", "-"};
    idle.counter = "console_s";
    benchtable::Row polling{"two consoles polling the link 10 min", "BM_TwoConsolesPollTheLinkForTenMinutes/real_time",
                            "", "-"};
    polling.counter = "console_s";
    return benchtable::main(argc, argv, {with, without, handover, idle, polling});
}
