// radiolink's link screen against a peer that the input plays: the
// handshake, the commands and the records the peer sends, and the peer's
// listing in the right panel. An input is a bundle of messages in the
// order the peer sends them: a part that begins with 'R' is a record (the
// rest of the part), any other part command bytes (all of it, less a
// leading 'B'; of all such bytes only the first kMaxBytes are sent, as the
// screen takes one a pass). A held A carries the screen from pass to pass,
// B ends it.
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "filelist.h"
#include "gphost/link.hpp"
#include "options.h"
#include "rflink.h"
#include "shell.h"

FUZZ_DEFAULT_FLAGS("-max_len=65536");

namespace {

using namespace fuzzrig;

constexpr std::size_t kMaxBytes = 16;
constexpr int kPeerPanelX = 172;
// "<", a name of at most 15 characters, "> " and the parent or root text.
constexpr std::size_t kLongestRow = 1 + 15 + 2 + 9;

void put_local_card(Console &c) {
    if (c.has("NOTE.TXT")) return;
    c.make_folder("GAMES");
    c.put("NOTE.TXT", Bytes{'n', 'o', 't', 'e'});
    c.put("PLAY.GXB", Bytes{'x'});
}

// Sends the input's messages and gives the ticks the screen needs to take
// them all: the handshake and its two messages of 500 ticks, then a pass
// of 300 ticks for each byte (a command's pass shows a message for 500
// ticks instead), and one pass more.
std::uint64_t send_messages(const std::uint8_t *data, std::size_t size) {
    gphost::link::TestPeer &peer = gphost::link::test_peer();
    peer.attach();
    std::uint64_t ticks = 1500;
    std::size_t room = kMaxBytes;
    for (const Part &p : split(data, size)) {
        if (p.size > 0 && p.data[0] == 'R') {
            peer.send_record(Bytes(p.data + 1, p.data + p.size));
            continue;
        }
        std::size_t skip = p.size > 0 && p.data[0] == 'B' ? 1 : 0;
        Bytes bytes(p.data + skip, p.data + skip + std::min(p.size - skip, room));
        room -= bytes.size();
        for (std::uint8_t b : bytes) ticks += b == RF_GETLIST || b == RF_PUTLIST ? 520 : 310;
        peer.send_bytes(bytes);
    }
    return ticks;
}

void check_what_was_shown() {
    for (const gphost::TextRecord &t : gphost::journal().texts) {
        FUZZ_CHECK(t.text.size() < 300, "a text of %zu characters", t.text.size());
        if (t.x == kPeerPanelX)
            FUZZ_CHECK(t.text.size() <= kLongestRow, "a row of the peer's panel of %zu characters: \"%s\"",
                       t.text.size(), t.text.c_str());
    }
    for (const auto &sent : gphost::link::test_peer().sent_records()) {
        FUZZ_CHECK(sent.size() == FILE_LIST_BYTES, "a record of %zu bytes sent", sent.size());
        FileList list;
        std::memcpy(&list, sent.data(), sizeof list);
        FUZZ_CHECK(list.count <= FILE_LIST_ENTRIES, "a listing of %u entries sent", list.count);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Kept);
    put_local_card(c);
    std::uint64_t ticks = send_messages(data, size);
    c.hold(GP_KEY_A, 0, ticks);
    c.hold(GP_KEY_B, ticks, ticks + 2000);
    static std::uint8_t saved[SCREEN_BYTES];
    gphost::RunResult r = c.run([] {
        GpFatInit();
        GpLcdSurfaceGet(&screen[0], 0);
        GpLcdSurfaceGet(&screen[1], 1);
        nflip = 0;
        background = saved;
        fond = nullptr;
        key = 0;
        options[OPT_LANGUAGE] = 1;
        options[OPT_SORT] = 1;
        Rflink();
    });
    // The screen ends by B, or waits for a handshake or a record that
    // never comes (the run then ends).
    bool waits_for_record =
        r.reason == gphost::EndReason::Error && r.message.find("record receive") != std::string::npos;
    FUZZ_CHECK(r.returned || r.reason == gphost::EndReason::ScriptOver || waits_for_record,
               "the link screen ended with %u: %s", static_cast<unsigned>(r.reason), r.message.c_str());
    check_what_was_shown();
    return 0;
}
