// The link screen against a test peer: opening and its failures, the
// handshake and its cancel key, the exchange of listings, one command a
// pass taken only after a key press, records that never come, and the
// keys of the loop.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "langue.h"
#include "options.h"
#include "rflink.h"
#include "rltest.hpp"
#include "shell.h"

using namespace rltest;
using gphost::EndReason;
using gphost::Harness;
using gphost::RunResult;
using testutil::TempDir;
namespace glink = gphost::link;

namespace {

constexpr const char *kOpenFailed = "Echec ouverture RF";
constexpr const char *kOpened = "Ouverture RF reussie";
constexpr const char *kWaiting = "Attente connexion RF\n[B] : Annuler";
constexpr const char *kConnected = "Connexion RF reussie";

// What the local card lists, as the panel rows show it.
const std::vector<Row> kLocalRows = {{"<GAMES>", 14}, {"NOTE.TXT", 0}, {"PLAY.GXB", 0}};

// None of these names is on the local card, so a listing shown in the wrong panel is noticed at
// once.
Bytes peer_listing() {
    return bytes_of(*make_list({{"FROMPEER", FILE_KIND_DIR}, {"PEER.FXE", FILE_KIND_PROGRAM}, {"Z.TXT", FILE_KIND_OTHER}}));
}
// The rows as drawn: the directory gets angle brackets and the value 14, the others their plain
// name and 0.
const std::vector<Row> kPeerRows = {{"<FROMPEER>", 14}, {"PEER.FXE", 0}, {"Z.TXT", 0}};

// Each pass of the loop lists the card root again, which draws this message, so counting the
// messages counts the passes.
std::size_t passes(const gphost::Journal &j) {
    std::size_t n = 0;
    for (const auto &t : j.texts) n += t.text == "LOADING: gp:\\";
    return n;
}

}  // namespace

TEST(LinkScreen, AFailedOpenWaitsForStartPressedAndReleasedAndLeavesTheLinkReleased) {
    struct Case {
        const char *name;
        bool fail_create;
    };
    for (Case k : {Case{"create fails", true}, Case{"open fails", false}}) {
        // The conditional picks which of the two counters is set, so one call fails, either the
        // creation or the opening.
        LinkConsole c;
        (k.fail_create ? glink::test_peer().fail_creates : glink::test_peer().fail_opens) = 1;
        // A is held up to tick 400 and must change nothing; START goes down at 600 and up at 900.
        // The function passed along checks, still inside the run, that the link has been released.
        auto r = c.run("hold A 400\nwait 200\nhold START 300\nwait 2000", [] { EXPECT_FALSE(glink::created()); });
        ASSERT_TRUE(r.returned) << k.name << ": " << r.message;
        std::uint32_t shown = tick_of(c.j(), kOpenFailed);
        // UINT32_MAX stands for a text that was never drawn.
        ASSERT_NE(shown, UINT32_MAX) << k.name;
        EXPECT_EQ(c.j().texts.front().page, 0) << "drawn on the page being drawn";
        // An ASSERT, because the next check reads the first flip.
        ASSERT_EQ(c.j().flips.size(), 1u) << k.name;
        EXPECT_GE(c.j().flips[0].tick, 900u) << "the flip comes once START is released";
        EXPECT_FALSE(drawn(c.j(), kOpened));
        EXPECT_TRUE(glink::test_peer().sent.empty());
    }
}

TEST(LinkScreen, WithoutStartTheFailedOpenKeepsWaiting) {
    LinkConsole c;
    glink::test_peer().fail_opens = 1;
    // B, which cancels the wait for a peer, has no effect here, so the run ends with the script
    // and the page is never flipped.
    auto r = c.run("hold A+B 3000");
    EXPECT_EQ(r.reason, EndReason::ScriptOver);
    EXPECT_TRUE(c.j().flips.empty());
}

TEST(LinkScreen, OnlyBAloneCancelsTheWaitForThePeer) {
    LinkConsole c;
    // No peer is attached, so nothing answers the handshake. A+B lasts until tick 2000 and B alone
    // from there to 2300, so the end must fall between 2000 and 2400.
    auto r = c.run("hold A+B 2000\nhold B 300\nwait 5000", [] { EXPECT_FALSE(glink::created()); });
    ASSERT_TRUE(r.returned) << r.message;
    EXPECT_TRUE(drawn(c.j(), kOpened));
    EXPECT_TRUE(drawn(c.j(), kWaiting));
    EXPECT_FALSE(drawn(c.j(), kConnected));
    // The console's own half of the handshake goes out before it starts to wait, so the two bytes
    // are there even though the wait was cancelled.
    EXPECT_EQ(glink::test_peer().sent_bytes(), (Bytes{RF_CONNECT, 1}));
    EXPECT_GE(gphost::lasting().time.elapsed, 2000u) << "B with A held did not cancel";
    EXPECT_LT(gphost::lasting().time.elapsed, 2400u);
}

TEST(LinkScreen, ARefusedHandshakeSendEndsTheScreenAtOnce) {
    LinkConsole c;
    glink::test_peer().attach();
    // The first byte of the handshake is refused. No key is in the script, so a screen that went
    // on waiting would not return.
    glink::test_peer().fail_sends = 1;
    auto r = c.run("wait 5000", [] { EXPECT_FALSE(glink::created()); });
    ASSERT_TRUE(r.returned) << r.message;
    EXPECT_TRUE(drawn(c.j(), kWaiting));
    EXPECT_FALSE(drawn(c.j(), kConnected));
    EXPECT_TRUE(glink::test_peer().sent_bytes().empty());
}

TEST(LinkScreen, AHandshakeValueThatIsNotPositiveIsRefused) {
    Harness h;
    glink::test_peer().attach();
    // The peer's half is queued beforehand, so the one valid call below can finish without any
    // key.
    glink::test_peer().send_bytes({1, 1});
    auto r = h.run([] {
        RfDesc desc{};
        RfComm comm{};
        ASSERT_EQ(RfInit(&desc, &comm), 0);
        // The descriptor starts as zeros, so these values come from RfInit. linkprobe opens its
        // side with the same three.
        EXPECT_EQ(desc.word[0], 4u);
        EXPECT_EQ(desc.word[1], 1024u);
        EXPECT_EQ(desc.word[2], 19200u);
        // Zero and negative values are refused before anything is sent; otherwise the peer would
        // be left with half a handshake.
        EXPECT_EQ(RfConnect(&comm, 0, KEY_B), 1);
        EXPECT_EQ(RfConnect(&comm, -5, KEY_B), 1);
        EXPECT_TRUE(glink::test_peer().sent.empty());
        // The check is made on the whole value but only its low byte travels: 0x105 is positive
        // and is sent as 0x05.
        EXPECT_EQ(RfConnect(&comm, 0x105, KEY_B), 0) << "the peer's two bytes complete it";
        EXPECT_EQ(glink::test_peer().sent_bytes(), (Bytes{RF_CONNECT, 0x05}));
        RfFree(&desc, &comm);
        EXPECT_FALSE(glink::created());
    });
    EXPECT_TRUE(r.returned);
}

TEST(LinkScreen, EachSideGetsTheOthersListingIntoItsRightPanel) {
    LinkConsole c;
    Bytes peer = peer_listing();
    peer_as_radiolink(&peer);
    // A stays down because the loop takes a byte from the link only after a key press; B then ends
    // the screen.
    auto r = c.run("hold A 3000\nhold B 300");
    ASSERT_TRUE(r.returned) << r.message;
    const auto &p = glink::test_peer();
    // The order matters: the handshake, then the console's own request, and after that its answer
    // to the peer's request.
    EXPECT_EQ(p.sent_bytes(), (Bytes{RF_CONNECT, 1, RF_GETLIST, RF_PUTLIST}));
    ASSERT_EQ(p.sent_records().size(), 1u) << "the answer to the peer's RF_GETLIST";
    auto mine = list_from(p.sent_records()[0]);
    EXPECT_EQ(std::string(mine->path), "gp:\\");
    EXPECT_EQ(entries_of(*mine), (std::vector<Entry>{{"GAMES", FILE_KIND_DIR}, {"NOTE.TXT", FILE_KIND_OTHER},
                                                      {"PLAY.GXB", FILE_KIND_PROGRAM}}));
    Frame f = last_frame(c.j());
    EXPECT_EQ(panel_rows(c.j(), f, 16), kLocalRows);
    EXPECT_EQ(panel_rows(c.j(), f, 172), kPeerRows);
    // The command messages show on the page shown at the time.
    for (const char *msg : {"RF_PUTLIST", "RF_GETLIST"}) {
        auto it = std::find_if(c.j().texts.begin(), c.j().texts.end(), [&](auto &t) { return t.text == msg; });
        ASSERT_NE(it, c.j().texts.end()) << msg;
        // Searching from the back finds the last flip at or before the message, and its page is
        // the one visible at that moment. A message on the other page would not be seen until the
        // next flip.
        auto flip = std::find_if(c.j().flips.rbegin(), c.j().flips.rend(), [&](auto &fl) { return fl.tick <= it->tick; });
        ASSERT_NE(flip, c.j().flips.rend());
        EXPECT_EQ(it->page, flip->page) << msg;
    }
}

TEST(LinkScreen, TheFirstAnswerCarriesTheCardsListing) {
    // The peer asks at once, before a pass of the loop has listed the card.
    LinkConsole c;
    auto &p = glink::test_peer();
    p.attach();
    // RF_GETLIST is queued directly behind the handshake, so it is waiting when the loop starts.
    p.send_bytes({RF_CONNECT, 1, RF_GETLIST});
    auto r = c.run("wait 2000\nhold B 300");
    ASSERT_TRUE(r.returned) << r.message;
    ASSERT_EQ(p.sent_records().size(), 1u);
    // Three is the number of entries on the local card; an answer sent before the card was listed
    // would not carry them.
    EXPECT_EQ(list_from(p.sent_records()[0])->count, 3u);
}

TEST(LinkScreen, BeforeAnyTransferTheRightPanelShowsTheNoFileBox) {
    LinkConsole c;
    // The peer completes the handshake but gives no listing, so nothing fills the right panel.
    peer_as_radiolink(nullptr, false);
    auto r = c.run("wait 2000\nhold B 300");
    ASSERT_TRUE(r.returned) << r.message;
    Frame f = last_frame(c.j());
    EXPECT_TRUE(panel_rows(c.j(), f, 172).empty());
    EXPECT_EQ(panel_rows(c.j(), f, 16), kLocalRows);
    // The box must be on the page of the last frame and no older than that frame; one left from an
    // earlier frame would prove nothing about the final picture.
    auto box = std::find_if(c.j().texts.begin(), c.j().texts.end(),
                            [&](auto &t) { return t.text == kNoFile && t.page == f.page && t.tick >= f.from; });
    EXPECT_NE(box, c.j().texts.end());
}

TEST(LinkScreen, OneByteIsTakenAPassAndOnlyAfterAKeyPress) {
    LinkConsole c;
    auto &p = glink::test_peer();
    p.attach();
    p.send_bytes({RF_CONNECT, 1});
    p.send_bytes({9, 0, 255, RF_GETLIST}, 5000);  // arrive while no key is pressed
    // Each press line takes 600 ticks, so the fourth starts at 8000 + 3 * 600 = 9800. Four bytes
    // need four presses, since one pass takes one byte.
    auto r = c.run("wait 8000\npress A\npress A\npress A\npress A\nhold B 300");
    ASSERT_TRUE(r.returned) << r.message;
    std::uint32_t at = tick_of(c.j(), "RF_GETLIST");
    ASSERT_NE(at, UINT32_MAX);
    // Presses at 8000, 8600, 9200 take the three stray bytes; the one at
    // 9800 starts the pass that answers.
    EXPECT_GE(at, 9800u);
    EXPECT_LT(at, 10400u);
    // The values 9, 0 and 255 are no commands: they are taken off the link and cause no reply.
    EXPECT_EQ(p.sent_bytes(), (Bytes{RF_CONNECT, 1, RF_GETLIST, RF_PUTLIST}));
}

TEST(LinkScreen, AnRfPutlistWhoseRecordNeverComesWaitsUntilTheIdleEnd) {
    LinkConsole c;
    auto &p = glink::test_peer();
    p.attach();
    p.send_bytes({RF_CONNECT, 1, RF_PUTLIST});
    auto r = c.run("hold A 3000\nhold B 300");
    // The loop is stuck in the receive and no longer looks at the keys, so B in the script cannot
    // end the screen and the run stops when the script is over.
    EXPECT_EQ(r.reason, EndReason::ScriptOver);
    EXPECT_NE(r.message.find("record receive waited for a record from the test peer, which none can end"),
              std::string::npos)
        << r.message;
    EXPECT_TRUE(drawn(c.j(), "RF_PUTLIST"));
}

TEST(LinkScreen, ARecordThatIsNoListingLeavesTheRightPanelAsItWas) {
    LinkConsole c;
    Bytes good = peer_listing();
    Bytes bad = good;
    // Offset 256 holds the count. 5000 is more than the 1000 entries a record has, so the check
    // refuses it.
    put_word(bad, 256, 5000);
    auto &p = glink::test_peer();
    p.attach();
    p.send_bytes({RF_CONNECT, 1, RF_PUTLIST});
    // The good listing comes first, so that the panel has contents the bad one could spoil.
    p.send_record(good);
    p.send_bytes({RF_PUTLIST});
    p.send_record(bad);
    auto r = c.run("hold A 3000\nhold B 300");
    ASSERT_TRUE(r.returned) << r.message;
    // Both commands must have been carried out; otherwise an unchanged panel would only mean that
    // the second record was never read.
    EXPECT_EQ(std::count_if(c.j().texts.begin(), c.j().texts.end(), [](auto &t) { return t.text == "RF_PUTLIST"; }), 2);
    EXPECT_EQ(panel_rows(c.j(), last_frame(c.j()), 172), kPeerRows);
}

TEST(LinkScreen, KeysOfTheLoop) {
    struct Case {
        const char *name;
        std::string keys;
        bool options_shown, version_shown;
        std::uint64_t ends_after;  // run time before which the screen must not end
    };
    // The first pass ends about 1,300 ticks into the run.
    const std::string settle = "wait 2000\n";
    // Holding 0x090 opens the options, and 0x0B0 is the same with B added. In the third case B
    // leaves the options at 2800 and is held again at 5100, so an end after 5000 is due to the
    // second press. In the fourth, five presses bring the time to 5000, the short B comes at 5200
    // and the last one at 7250, with 6000 in between.
    for (const Case &k : {
             Case{"B with other keys ends it", settle + "hold A+B+UP 300\nwait 3000", false, false, 2000},
             Case{"both page keys with B end it without the options", settle + "hold 0x0B0 300\nwait 3000", false,
                  false, 2000},
             Case{"B leaving the options does not end it", settle + "hold 0x090 300\nwait 500\nhold B 300\n"
                                                                    "wait 2000\nhold B 300\nwait 3000",
                  true, false, 5000},
             Case{"the key closing the version screen does not end it",
                  settle + "press RIGHT\npress UP\npress RIGHT\npress UP\npress LEFT\nwait 200\nhold B 50\n"
                           "wait 2000\nhold B 300\nwait 3000",
                  false, true, 6000},
         }) {
        LinkConsole c;
        peer_as_radiolink(nullptr, false);
        auto r = c.run(k.keys);
        ASSERT_TRUE(r.returned) << k.name << ": " << r.message;
        // A text of the options screen serves as the sign that it was opened.
        EXPECT_EQ(drawn(c.j(), LangText(1, TXT_SPEED)), k.options_shown) << k.name;
        // Only the beginning is compared, since the version itself follows it.
        bool version = std::any_of(c.j().texts.begin(), c.j().texts.end(),
                                   [](auto &t) { return t.text.rfind("    Version:", 0) == 0; });
        EXPECT_EQ(version, k.version_shown) << k.name;
        EXPECT_GE(gphost::lasting().time.elapsed, k.ends_after) << k.name;
        // At least two listings of the root, so the loop was running and not leaving on its first
        // pass.
        EXPECT_GE(passes(c.j()), 2u) << k.name;
    }
}
