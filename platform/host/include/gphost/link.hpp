// The console's RF serial link on the PC (GpCommCreate and its table of
// operations, console/serial.h), and its test control.
//
// Where the peer is:
//  - in a gpsim run with a second console (gpsim --peer-...), the other
//    console, through the link board of the run (gphost/link_board.hpp);
//  - in-process, a test peer (test_peer()) when a test attaches one;
//  - otherwise there is no peer: sends go out at once and nobody hears
//    them, polls find nothing, and a record receive ends the run.
//
// Between two consoles, what one reads depends only on what the other sent
// earlier in console time: a poll, a receive, a close and the room check
// of a send first wait until the other console's clock has reached this
// one's (or its run is over). The link carries one byte after the other at
// the descriptor's bit rate (word 2; 19,200 bit/s when it is 0), 10 bits
// a byte: a command byte arrives one tick after it is sent, a record of
// 20,272 bytes 10,559 ticks after its transfer began, and a record send
// returns when its transfer is over.
//
// The service's rules:
//  - what the other console sends while this console's link is not open
//    is kept until it opens; what has arrived and was not taken when the
//    program closes its link (entry GP_COMM_CLOSE, or the end of the
//    program) is dropped;
//  - what a console sent and the other has not taken is withdrawn when the
//    sender closes its link or its run is over (a transfer under way ends);
//  - a record arrives whole or not at all: a record of another length than
//    the receive asks for is taken off the link and refused, and the
//    program's buffer stays as it was;
//  - the link holds at most 256 KiB (kRingBytes) of what a console sent and
//    the other has not taken, 16 bytes more for each byte or record: a byte send
//    that finds no room returns 0; a record send waits for room;
//  - a receive or send that waits spends console time, one tick after the
//    other, so the run's limits (--max-ticks, the end of the key script)
//    end it, and the end message says what the console waited for; a
//    receive for which no record can come any more (no peer, a test peer
//    with no record left, a peer console whose run is over) ends the run
//    at once with a message.
//
// Trace (gpsim --trace): "serial: created", "serial: link opened",
// "serial: link closed", "serial: released", every byte and record sent,
// received and refused, bytes and records dropped and withdrawn.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace gphost::link {

// One thing the program sent: a command byte or a record.
struct Sent {
    bool record = false;
    std::uint8_t byte = 0;
    std::vector<std::uint8_t> data;
    std::uint64_t at = 0;  // run time (ticks since the run began)
};

// One thing the test peer sends; it arrives once run time reaches `at`
// (a record receive spends console time until it is due).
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
// The console's clock moved on to run time t (virtual time).
void clock_moved(std::uint64_t t);

}  // namespace gphost::link
