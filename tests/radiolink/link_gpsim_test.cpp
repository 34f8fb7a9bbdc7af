// Two consoles in one gpsim run, joined by the RF link: records and bytes
// cross both ways whichever console opens first, the peer's output is
// marked, a receive whose peer has gone ends the run with a message, and a
// receive or send that cannot end is ended by the run's limits in console
// time.
#include <gtest/gtest.h>

#include <cstring>

#include "testutil.hpp"

using testutil::Output;
using testutil::TempDir;

namespace {

const std::string kGpsim = testutil::build_path("bin/gpsim");
const std::string kProbe = testutil::build_path("images/linkprobe.gxb");
// Must equal LINKPROBE_RECORD in linkprobe.cpp, which is also the size of a directory listing
// record.
constexpr std::size_t kRecord = 20272;

// An E2PROM file that tells linkprobe what to do.
std::string probe_e2prom(const TempDir &t, const std::string &name, char mode, std::uint8_t mark,
                         std::uint8_t delay = 0) {
    // Filling with 0xFF means that result bytes the probe never wrote cannot pass for a received
    // mark, since the marks used are 0x11 and 0x22.
    std::vector<std::uint8_t> e(4096, 0xFF);
    e[0] = static_cast<std::uint8_t>(mode);
    e[1] = mark;
    // Counted in units of 1,000 ticks, so 30 holds the opening of the link back by 30,000 ticks.
    e[3] = delay;
    std::string path = (t / name).string();
    testutil::write_file(path, e);
    return path;
}

// The same rule as fill() in linkprobe.cpp, and the two must change together. The value wraps at
// 256: mark 0x22 (34) and i = 20 give 34 + 260 = 294, stored as 38.
std::uint8_t probe_byte(std::uint8_t mark, std::size_t i) { return static_cast<std::uint8_t>(mark + i * 13); }

// What linkprobe noted of the peer's byte and record.
void expect_received(const std::string &e2prom, std::uint8_t peer_mark, const char *who) {
    // Read after the run has ended, when the file holds what the program wrote to its E2PROM.
    auto e = testutil::read_file(e2prom);
    ASSERT_EQ(e.size(), 4096u);
    EXPECT_EQ(e[2], peer_mark) << who << ": the peer's byte";
    std::uint32_t sum = 0, want = 0;
    std::memcpy(&sum, &e[4], 4);
    // The sum covers the whole record and cannot overflow: 20272 bytes of at most 255 come to
    // about 5.2 million. It says nothing about the order of the bytes, which is why the first 16
    // are also compared one by one.
    for (std::size_t i = 0; i < kRecord; ++i) want += probe_byte(peer_mark, i);
    EXPECT_EQ(sum, want) << who << ": the peer's whole record";
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(e[8 + i], probe_byte(peer_mark, i)) << who << " byte " << i;
}

// Runs linkprobe on both consoles, each with its own E2PROM file, so that each side's mode and
// results stay apart.
Output two_consoles(const TempDir &t, const std::string &main_e2, const std::string &peer_e2,
                    std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--program",      kProbe,  "--e2prom",      main_e2,
                                  "--peer-program", kProbe,  "--peer-e2prom", peer_e2,
                                  "--idle-end",     "0",     "--timeout",     "60",
                                  "--shots",        (t / "shots").string()};
    // Added after the defaults, because a caller may repeat an option: --idle-end 3000 given here
    // has to win over the 0 above.
    args.insert(args.end(), extra.begin(), extra.end());
    return testutil::run(kGpsim, args);
}

}  // namespace

// Both probes send their byte and record before they receive anything. This only works if the link
// takes a whole record while the other side is not reading yet, or is not even open; otherwise
// both would wait in their send.
TEST(LinkInGpsim, RecordsAndBytesCrossBothWaysWhicheverConsoleOpensFirst) {
    struct Case {
        const char *name;
        std::uint8_t main_delay, peer_delay;
    };
    // The delays hold one side back by 30,000 ticks in turn, then neither.
    for (Case k : {Case{"peer opens late", 0, 30}, Case{"main opens late", 30, 0}, Case{"together", 0, 0}}) {
        TempDir t;
        std::string a = probe_e2prom(t, "main.e2p", 'X', 0x11, k.main_delay);
        std::string b = probe_e2prom(t, "peer.e2p", 'X', 0x22, k.peer_delay);
        Output r = two_consoles(t, a, b, {"--trace"});
        // When the run failed, the E2PROM files would say nothing useful, so the case stops here
        // with the output shown.
        ASSERT_EQ(r.status, 0) << k.name << "\n" << r.out << r.err;
        // The marks are crossed on purpose: each console must have noted the other's mark, and
        // finding its own would mean it heard itself.
        expect_received(a, 0x22, "main console");
        expect_received(b, 0x11, "peer console");
        EXPECT_NE(r.out.find("[peer] gpsim: boot linkprobe"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("[peer] [         0] start linkprobe"), std::string::npos) << "the peer's trace is marked";
        EXPECT_NE(r.out.find("serial: link opened (peer console)"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("serial: received a record of 20272 bytes"), std::string::npos) << r.out;
    }
}

TEST(LinkInGpsim, AReceiveWhosePeerHasGoneEndsByTheIdleEndWithAMessage) {
    TempDir t;
    // Mode R opens the link and waits for a record, while the peer's mode Q ends without opening
    // it, so no record can arrive.
    std::string a = probe_e2prom(t, "main.e2p", 'R', 0x11);
    std::string b = probe_e2prom(t, "peer.e2p", 'Q', 0x22);
    Output r = two_consoles(t, a, b, {"--idle-end", "3000"});
    // An end by the idle limit is a normal end of the run, so the status is 0 and only the message
    // tells that the receive never finished.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no key script was given, and the program went on for 3000 ticks while the main console's "
                         "record receive waited for a record from the peer console, which none can end: the peer "
                         "console has ended"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("[peer] gpsim: linkprobe: the program ended (GpAppExit)"), std::string::npos) << r.out;
}

// Mode R reaches its receive only when the link opens, so opening works without a peer. The wait
// then lasts until the tick limit, and the message gives the lack of a peer as the reason.
TEST(LinkInGpsim, AConsoleWithoutPeerCannotReceive) {
    TempDir t;
    std::string a = probe_e2prom(t, "main.e2p", 'R', 0x11);
    Output r = testutil::run(kGpsim, {"--program", kProbe, "--e2prom", a, "--shots", (t / "s").string(),
                                      "--max-ticks", "4000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tick limit reached while the console's record receive waited for a record from the peer "
                         "console, which none can end: there is no peer console"),
              std::string::npos)
        << r.err;
}

TEST(LinkInGpsim, AReceiveOrSendThatCannotEndEndsByTheRunsLimitsInConsoleTime) {
    struct Case {
        const char *name;
        char main_mode, peer_mode;
        std::vector<std::string> limits;
        const char *message;  // on standard error
    };
    for (const Case &k : {
             Case{"a peer that sends nothing, the tick limit", 'R', 'I', {"--max-ticks", "5000"},
                  "linkprobe: tick limit reached while the main console's record receive waited for a record from "
                  "the peer console"},
             Case{"a peer that sends nothing, the idle end", 'R', 'I', {"--idle-end", "3000"},
                  "linkprobe: no key script was given, and the program went on for 3000 ticks while the main "
                  "console's record receive waited for a record from the peer console"},
             Case{"the peer waits for the main console", 'I', 'R', {"--max-ticks", "5000"},
                  "[peer] linkprobe: tick limit reached while the peer console's record receive waited for a record "
                  "from the main console"},
             Case{"a peer that never reads", 'S', 'I', {"--max-ticks", "200000"},
                  "linkprobe: tick limit reached while the main console's record send waited for the peer console "
                  "to take what the link holds"},
         }) {
        TempDir t;
        std::string a = probe_e2prom(t, "main.e2p", k.main_mode, 0x11);
        std::string b = probe_e2prom(t, "peer.e2p", k.peer_mode, 0x22);
        Output r = two_consoles(t, a, b, k.limits);
        EXPECT_EQ(r.status, 0) << k.name << "\n" << r.err;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << k.name << "\n" << r.err;
        // The limits count console ticks, so the result must not depend on how fast the host
        // machine runs; an end by real time would hide that the tick count had stopped during the
        // wait.
        EXPECT_EQ(r.err.find("wall-clock limit"), std::string::npos) << k.name << "\n" << r.err;
    }
}

TEST(LinkInGpsim, PeerOptionsNeedThePeersProgram) {
    TempDir t;
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    // The first case has no peer program at all, the second gives the peer a flash image but no
    // program for the path to go with, and the third ends the command line where a value should
    // follow.
    for (const Case &k : {Case{{"--peer-card", t.str()}, "a peer console needs --peer-flash or --peer-program"},
                          Case{{"--peer-flash", "x", "--peer-path", "gp:\\x"}, "--peer-path goes with --peer-program"},
                          Case{{"--peer-keys"}, "option --peer-keys needs a value"}}) {
        std::vector<std::string> args{"--program", kProbe};
        args.insert(args.end(), k.args.begin(), k.args.end());
        Output r = testutil::run(kGpsim, args);
        // Wrong options end gpsim with status 1, unlike the limits tested above, which give 0.
        EXPECT_EQ(r.status, 1) << k.message;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    }
}

TEST(LinkInGpsim, APeerThatFailsFailsTheRun) {
    TempDir t;
    // The main console ends at once by itself, so the failing status can only come from the peer.
    std::string a = probe_e2prom(t, "main.e2p", 'Q', 0x11);
    Output r = testutil::run(kGpsim, {"--program", kProbe, "--e2prom", a, "--peer-program",
                                      (t / "missing.gxb").string(), "--shots", (t / "s").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[peer] gpsim: cannot open program image"), std::string::npos) << r.err;
    // Two messages are expected: the peer's own reason with its mark, and the line by which the
    // main gpsim says why it failed too.
    EXPECT_NE(r.err.find("gpsim: the peer console's run failed (status 1)"), std::string::npos) << r.err;
}
