// radiolink's start-up in gpsim, with a firmware image in flash that
// romforge assembles: the sequence in the trace, no page put on show before
// the link screen's first message (or the intro), the start-up sound, and
// the end of the program when the wait for the peer is cancelled.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../modules/forge.hpp"
#include "rltest.hpp"
#include "testutil.hpp"

using namespace modtest;

namespace {

const std::string kGpsim = testutil::build_path("bin/gpsim");
const std::string kRadiolink = testutil::build_path("images/radiolink.gxb");

// radiolink started as a program, with the image's module table in flash.
testutil::Output Start(testutil::TempDir &dir, std::uint8_t intro) {
    // The two resource names differ only in the case of one letter, so the lengths tell them
    // apart: taking the second would put a length of 2000 in the trace, where both tests look for
    // "pcm play length 1000".
    Bytes image = Forge(testutil::read_file(kRadiolink), {Resource(Pattern(1000, 3), "rStart sound"),
                                                          Resource(Pattern(2000, 4), "rstart sound")});
    testutil::write_file(dir / "fw.bin", image);
    testutil::write_file(dir / "e2prom.bin", rltest::options_e2prom(intro));
    std::filesystem::create_directories(dir / "card");
    // No peer console is given to gpsim, so the program keeps waiting until B is held; that cancel
    // leads to the closed link and the exit the tests look for.
    testutil::write_text(dir / "keys", "wait 6000\nhold B 300\n");
    return testutil::run(kGpsim, {"--flash", "fw.bin", "--program", kRadiolink, "--card", "card", "--e2prom",
                                  "e2prom.bin", "--keys", "keys", "--shots", "shots", "--trace"},
                         dir.str());
}

// Each search starts where the last match ended, so other output may lie between, and a text
// listed twice must occur twice. Matches are substrings: "page 0" also matches inside "flip page
// 0". A miss returns from this function only, and the calling test goes on to its later checks.
void ExpectInOrder(const std::string &trace, const std::vector<std::string> &lines) {
    std::size_t at = 0;
    for (const std::string &line : lines) {
        std::size_t found = trace.find(line, at);
        ASSERT_NE(found, std::string::npos) << "'" << line << "' after position " << at << " in\n" << trace;
        at = found + line.size();
    }
}

}  // namespace

TEST(RadiolinkStartUp, WithoutTheIntroNoPageIsShownBeforeTheFirstMessage) {
    testutil::TempDir dir;
    testutil::Output r = Start(dir, 0);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The 10 bytes read at 3500 are the magic that options_e2prom puts there. The two messages go
    // to page 0 and then page 1, each flip following its text.
    ExpectInOrder(r.out, {
                             "clock 132000000 Hz pll 0x24001 divider 3",
                             "e2prom read 10 bytes at 3500",
                             "card: mounted",
                             "pcm init 0, 0",
                             "pcm play length 1000 repeat 0",
                             "serial: created (descriptor 4 1024 19200 0 0 0 0 0)",
                             "serial: link opened (no peer console)",
                             "text \"Ouverture RF reussie\"",
                             "page 0",
                             "flip page 0",
                             "text \"Attente connexion RF\\n[B] : Annuler\"",
                             "flip page 1",
                             "serial: sent byte 0x01",
                             "serial: sent byte 0x01",
                             "serial: link closed",
                             "serial: released",
                             "exit",
                         });
    std::size_t first_message = r.out.find("text \"Ouverture RF reussie\"");
    EXPECT_EQ(r.out.find("show page"), std::string::npos) << "no page is put on show";
    // A trace with no flip would pass here too, since npos is the largest value, but the ordered
    // list above already requires two flips.
    EXPECT_GT(r.out.find("flip page"), first_message) << "nothing is flipped before the first message";
    EXPECT_EQ(r.out.find("Connexion RF reussie"), std::string::npos);
    EXPECT_NE(r.out.find("the program ended (GpAppExit)"), std::string::npos);
}

TEST(RadiolinkStartUp, AfterTheIntroTheFirstMessageIsDrawnOnPageZero) {
    testutil::TempDir dir;
    testutil::Output r = Start(dir, 1);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The sound must come before the intro's flip to page 1, and the link may open only after it;
    // the first message then goes to page 0.
    ExpectInOrder(r.out, {
                             "pcm play length 1000 repeat 0",
                             "flip page 1",  // the intro's last frame
                             "serial: link opened",
                             "text \"Ouverture RF reussie\"",
                             "page 0",
                             "flip page 0",
                             "exit",
                         });
}
