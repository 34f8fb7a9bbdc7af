// The console's RF serial link on the PC (GpCommCreate and its table of
// operations, console/serial.h), and its test control.
//
// Where the peer is:
//  - in a gpsim run with a second console (gpsim --peer-...), the variable
//    GPSIM_LINK_FD names this console's end of a SOCK_SEQPACKET socket
//    pair; every message on it is one command byte or one whole record;
//  - in-process, a test peer (test_peer()) when a test attaches one;
//  - otherwise there is no peer: sends go out and nobody hears them, polls
//    find nothing, and a record receive ends the run (it could never end).
//
// A peer's bytes and records are kept until this console's link is open;
// what has arrived and was not taken when a program closes its link (entry
// GP_COMM_CLOSE, or the end of the program) is dropped. A record receive
// waits in real time (virtual time stands still) until a record has
// arrived; when the peer console has gone, it ends the run with a message.
// Sends never wait for the peer to read: a byte that finds the link full is
// not sent (result 0); a record waits only for room in the link.
//
// Trace (gpsim --trace): "serial: created", "serial: link opened",
// "serial: link closed", "serial: released", every byte and record sent
// and received, bytes and records dropped, the peer going away.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace gphost::link {

constexpr const char *kLinkFdEnv = "GPSIM_LINK_FD";

// One thing the program sent: a command byte or a record.
struct Sent {
    bool record = false;
    std::uint8_t byte = 0;
    std::vector<std::uint8_t> data;
    std::uint64_t at = 0;  // run time (ticks since the run began)
};

// One thing the test peer sends; it arrives once run time reaches `at`
// (a record receive takes the next record whenever it is due).
struct Arrival {
    std::uint64_t at = 0;
    bool record = false;
    std::uint8_t byte = 0;
    std::vector<std::uint8_t> data;
};

// A peer console that a test plays. Set up before Harness::run; cleared
// by every new Harness.
struct TestPeer {
    bool attached = false;          // false: no peer at all
    std::deque<Arrival> pending;    // what the peer sends, in order
    std::vector<Sent> sent;         // what the program sent, in order (also with no peer)
    // Called for each thing the program sent while attached, after it is
    // recorded: the peer's answers go into pending from here.
    std::function<void(TestPeer &, const Sent &)> on_sent;
    // Calls still to fail: GpCommCreate, entry GP_COMM_OPEN, entry GP_COMM_BYTE_SEND.
    int fail_creates = 0;
    int fail_opens = 0;
    int fail_sends = 0;

    void attach() { attached = true; }
    void send_bytes(const std::vector<std::uint8_t> &bytes, std::uint64_t at = 0);
    void send_record(const std::vector<std::uint8_t> &data, std::uint64_t at = 0);
    // The bytes the program sent, records left out.
    std::vector<std::uint8_t> sent_bytes() const;
    std::vector<std::vector<std::uint8_t>> sent_records() const;
};

TestPeer &test_peer();
void reset_test_peer();

// The link of the program running now.
bool created();
bool is_open();

// Hooks of the program's life (layer.cpp).
void begin_program();
void finish_program();

}  // namespace gphost::link
