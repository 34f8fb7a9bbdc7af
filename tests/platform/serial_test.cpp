// The serial link of the console layer: the table GpCommCreate fills, bytes
// and records to and from a test peer and a peer console on the link board,
// transfer times, what is kept, dropped, withdrawn and refused, the room in
// the link, and the ends of a run that a receive or a send can cause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/console.h"
#include "gphost/harness.hpp"
#include "gphost/link.hpp"
#include "gphost/link_board.hpp"
#include "trace_capture.hpp"

using gphost::EndReason;
using gphost::Harness;
namespace glink = gphost::link;

namespace {

// The calls a program makes, through the table's typed entries.
struct Comm {
    // Value-initialised, so the descriptor starts with every field zero. A test that wants its own
    // rate writes it into desc before create and open; a rate of 0 makes the link run at 19,200
    // bit/s.
    GpCommDesc desc{};
    GpCommOps ops{};
    // Must come first: the other calls cast entries of ops, which are null until a create has
    // succeeded. The result is 0 on success, as it is for open.
    int create() { return GpCommCreate(&desc, &ops); }
    // The table stores its entries under one common function type. Calling a function through a
    // pointer of another type is undefined, so each wrapper casts its entry back to the type that
    // belongs to that operation.
    int open() { return reinterpret_cast<GpCommOpenFn>(ops.op[GP_COMM_OPEN])(&desc); }
    // Takes the link down in steps: the link first, then receiver, sender and radio, and the
    // descriptor last. Afterwards open fails until create is called again, though ops still holds
    // its pointers and can be called.
    void close() {
        reinterpret_cast<GpCommCloseFn>(ops.op[GP_COMM_CLOSE])(&desc);
        reinterpret_cast<GpCommStepFn>(ops.op[GP_COMM_RECEIVER_OFF])();
        reinterpret_cast<GpCommStepFn>(ops.op[GP_COMM_SENDER_OFF])();
        reinterpret_cast<GpCommStepFn>(ops.op[GP_COMM_RADIO_OFF])();
        GpCommDelete(&desc);
    }
    // Gives 1 when the byte went out and 0 when it did not: link not open, no room in the link, or
    // a failure the test asked for. It does not wait for room, unlike send_record.
    int send(int b) { return reinterpret_cast<GpCommByteSendFn>(ops.op[GP_COMM_BYTE_SEND])(b); }
    int poll(u8 *b) { return reinterpret_cast<GpCommBytePollFn>(ops.op[GP_COMM_BYTE_POLL])(b); }
    // Neither record call gives a result. Tests learn of a refusal from a buffer that kept its old
    // contents, from the peer's list of sent records, or from the trace.
    void send_record(const void *r, int n) { reinterpret_cast<GpCommRecordSendFn>(ops.op[GP_COMM_RECORD_SEND])(r, n); }
    void receive_record(void *r, int n) {
        reinterpret_cast<GpCommRecordReceiveFn>(ops.op[GP_COMM_RECORD_RECEIVE])(r, n);
    }
    // Every byte waiting now.
    std::vector<std::uint8_t> drain() {
        // Stops at the first poll that does not give 1, so a byte due at a later tick stays on the
        // link for a later drain. Records are passed over and stay for receive_record.
        std::vector<std::uint8_t> out;
        u8 b;
        while (poll(&b) == 1) out.push_back(b);
        return out;
    }
    // The && keeps open from being called through an empty table when create fails.
    bool opened() { return create() == 0 && open() == 0; }
};

// Steps by 7 and wraps at 256: pattern(3, 250) is 250, 1, 8. Neighbouring bytes differ, so a
// shifted, cut or swapped record shows up in a comparison, and two seeds give records that differ
// at each position.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
    return v;
}

}  // namespace

TEST(SerialLink, CreateFillsTheTableAndOpenNeedsACreatedLink) {
    Harness h;
    auto r = h.run([] {
        Comm c;
        EXPECT_NE(GpCommCreate(nullptr, &c.ops), 0);
        EXPECT_NE(GpCommCreate(&c.desc, nullptr), 0);
        // A failed ASSERT inside the lambda returns from the lambda alone. The run then counts as
        // returned and the checks after h.run still execute, so r.returned by itself does not
        // prove that the body got to its end.
        ASSERT_EQ(c.create(), 0);
        for (int i = 0; i < GP_COMM_OPS; ++i) EXPECT_NE(c.ops.op[i], nullptr) << "entry " << i;
        EXPECT_FALSE(glink::is_open());
        EXPECT_EQ(c.open(), 0);
        EXPECT_TRUE(glink::is_open());
        c.close();
        EXPECT_FALSE(glink::is_open());
        EXPECT_FALSE(glink::created());
        EXPECT_NE(c.open(), 0) << "the link was released";
    });
    EXPECT_TRUE(r.returned) << r.message;
}

TEST(SerialLink, TestControlsMakeCreateOpenAndSendFail) {
    Harness h;
    auto &p = glink::test_peer();
    p.attach();
    // Each of these counts is used up by one call. With fail_sends at 2, the bytes 1 and 2 are
    // refused and 3 is the first to go out.
    p.fail_creates = 1;
    p.fail_opens = 1;
    p.fail_sends = 2;
    auto r = h.run([&] {
        Comm c;
        EXPECT_NE(c.create(), 0);
        EXPECT_EQ(c.create(), 0);
        EXPECT_NE(c.open(), 0);
        EXPECT_EQ(c.open(), 0);
        EXPECT_EQ(c.send(1), 0);
        EXPECT_EQ(c.send(2), 0);
        EXPECT_EQ(c.send(3), 1);
    });
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(p.sent_bytes(), std::vector<std::uint8_t>{3}) << "failed sends send nothing";
}

TEST(SerialLink, WithoutAPeerSendsGoOutAndNothingArrives) {
    Harness h;
    auto r = h.run([] {
        Comm c;
        ASSERT_EQ(c.create(), 0);
        EXPECT_EQ(c.send(1), 0) << "not open yet";
        ASSERT_EQ(c.open(), 0);
        EXPECT_EQ(c.send(1), 1);
        EXPECT_EQ(c.send(0x1FF), 1) << "the low byte goes";
        u8 b = 0;
        EXPECT_EQ(c.poll(&b), 0);
        EXPECT_EQ(c.poll(nullptr), 0);
        // The record is kept apart from the command bytes: below, sent_bytes holds the two bytes
        // alone and sent_records holds one entry of 100 bytes.
        std::vector<std::uint8_t> rec = pattern(100, 1);
        c.send_record(rec.data(), 100);
    });
    EXPECT_TRUE(r.returned);
    // The test peer notes what the program sends even though this test never attached it, and the
    // notes can still be read after the run.
    EXPECT_EQ(glink::test_peer().sent_bytes(), (std::vector<std::uint8_t>{1, 0xFF}));
    ASSERT_EQ(glink::test_peer().sent_records().size(), 1u);
    EXPECT_EQ(glink::test_peer().sent_records()[0], pattern(100, 1));
}

TEST(SerialLink, BytesArriveInOrderWhenTheirTimeHasCome) {
    Harness h;
    auto &p = glink::test_peer();
    p.attach();
    // Two equal bytes, to show that a repeated value arrives twice. The second argument of the
    // next call is a delay in ticks, so the 2 is not there at the first drain.
    p.send_bytes({1, 1});
    p.send_bytes({2}, 5000);
    auto r = h.run([] {
        Comm c;
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(c.drain(), (std::vector<std::uint8_t>{1, 1}));
        // Each GpTickCountGet spends console time, which is what lets the empty loop end. Waiting
        // 6000 ticks carries the run past tick 5000, when the 2 is due.
        u32 until = GpTickCountGet() + 6000;
        while (GpTickCountGet() < until) {
        }
        EXPECT_EQ(c.drain(), (std::vector<std::uint8_t>{2}));
    });
    EXPECT_TRUE(r.returned);
}

TEST(SerialLink, RecordsTravelApartFromCommandBytes) {
    Harness h;
    auto &p = glink::test_peer();
    p.attach();
    // A record full of command values, with bytes before and after it.
    p.send_bytes({3});
    // Filled with the value of a command byte on purpose: if the record leaked into the byte
    // stream, drain would give extra 3s. The 2 sent after the record is polled before the record
    // is received, so an untaken record does not hold up the bytes behind it.
    p.send_record(std::vector<std::uint8_t>(300, 3));
    p.send_bytes({2});
    std::vector<std::uint8_t> got(300, 0);
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(c.drain(), (std::vector<std::uint8_t>{3, 2})) << "no byte of the record is polled";
        c.receive_record(got.data(), 300);
    });
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(got, std::vector<std::uint8_t>(300, 3));
}

TEST(SerialLink, ARecordOfAnotherLengthThanAskedIsRefusedAndTheBufferStaysAsItWas) {
    struct Case {
        std::size_t sent, asked;
    };
    // The cases are a record too long, too short, empty, and of the right length. Only the last
    // may reach the first buffer.
    for (Case k : {Case{200, 100}, Case{100, 200}, Case{0, 64}, Case{150, 150}}) {
        Harness h;
        TraceCapture t(h);
        auto &p = glink::test_peer();
        p.attach();
        p.send_record(pattern(k.sent, 9));
        // A second record of the length asked for. It can arrive in the second receive only if the
        // first receive took the refused record off the link instead of leaving it at the front.
        p.send_record(pattern(k.asked, 3));
        // The 8 extra bytes are a guard: a receive that wrote past the length asked for would
        // change their 0xEE.
        std::vector<std::uint8_t> buf(k.asked + 8, 0xEE), next(k.asked, 0);
        auto r = h.run([&] {
            Comm c;
            ASSERT_TRUE(c.opened());
            c.receive_record(buf.data(), static_cast<int>(k.asked));
            c.receive_record(next.data(), static_cast<int>(k.asked));
        });
        ASSERT_TRUE(r.returned) << r.message;
        bool whole = k.sent == k.asked;
        std::vector<std::uint8_t> want = whole ? pattern(k.sent, 9) : std::vector<std::uint8_t>(k.asked, 0xEE);
        // Adds the guard bytes to what is expected. For 150 sent and 150 asked that is the pattern
        // followed by 8 times 0xEE; for 200 sent and 100 asked it is 0xEE 108 times.
        want.resize(k.asked + 8, 0xEE);
        EXPECT_EQ(buf, want) << k.sent << " sent, " << k.asked << " asked";
        EXPECT_EQ(next, pattern(k.asked, 3)) << "the refused record is off the link";
        // Checks both directions at once: the trace must speak of a refusal when the lengths
        // differ and must not when they match.
        EXPECT_EQ(t.text().find("refused") == std::string::npos, whole) << t.text();
    }
}

TEST(SerialLink, AReceiveSpendsConsoleTimeUntilItsRecordIsDueOrALimitEndsIt) {
    struct Case {
        const char *name;
        std::uint64_t due, idle, max_ticks;
        EndReason reason;  // None: the receive came back
        const char *end;
    };
    for (Case k : {Case{"due soon", 5000, 10000, 0, EndReason::None, ""},
                   Case{"due after the idle end", 50000, 10000, 0, EndReason::ScriptOver,
                        "no key script was given, and the program went on for 10000 ticks"},
                   Case{"due after the tick limit", 50000, 0, 20000, EndReason::TickLimit, "tick limit reached"}}) {
        Harness h;
        // A limit of 0 switches that limit off, for idle_limit and max_ticks alike. So each case
        // that ends early has exactly one limit that can end it: 10000 idle ticks in the second,
        // 20000 ticks in the third.
        h.state().keys.idle_limit = k.idle;
        h.state().time.max_ticks = k.max_ticks;
        auto &p = glink::test_peer();
        p.attach();
        p.send_record(pattern(32, 1), k.due);
        std::vector<std::uint8_t> buf(32, 0);
        std::uint64_t back = 0;
        auto r = h.run([&] {
            Comm c;
            ASSERT_TRUE(c.opened());
            c.receive_record(buf.data(), 32);
            // Reached only when the receive comes back. If a limit ends the run inside the
            // receive, back stays 0, and so it is compared in the first case alone.
            back = h.state().time.elapsed;
        });
        EXPECT_EQ(r.reason, k.reason) << k.name;
        if (k.reason == EndReason::None) {
            // The receive comes back in the very tick the record is due, 5000, neither earlier nor
            // at a later polling step.
            EXPECT_EQ(back, k.due) << k.name;
            EXPECT_EQ(buf, pattern(32, 1)) << k.name;
        } else {
            EXPECT_EQ(r.message, std::string(k.end) +
                                     " while the console's record receive waited for a record from the test peer")
                << k.name;
        }
    }
}

TEST(SerialLink, AReceiveThatCanNeverEndGoesOnUntilALimitEndsIt) {
    struct Case {
        const char *name;
        bool attach;
        const char *waited;
    };
    for (Case k : {Case{"no peer", false, "a record from the peer console, which none can end: there is no peer console"},
                   Case{"peer with nothing more", true,
                        "a record from the test peer, which none can end: the test peer sends no more records"}}) {
        Harness h;
        h.state().time.max_ticks = 2500;
        if (k.attach) {
            glink::test_peer().attach();
            // A waiting byte must not satisfy a record receive, even when nothing else will come.
            glink::test_peer().send_bytes({3});
        }
        auto r = h.run([] {
            Comm c;
            ASSERT_TRUE(c.opened());
            std::vector<std::uint8_t> buf(64);
            c.receive_record(buf.data(), 64);
            // The tick limit ends the run inside the receive, so this line runs only if the
            // receive wrongly gave up by itself.
            ADD_FAILURE() << "the receive came back";
        });
        EXPECT_FALSE(r.returned) << k.name;
        EXPECT_EQ(r.reason, EndReason::TickLimit) << k.name;
        EXPECT_EQ(r.message, std::string("tick limit reached while the console's record receive waited for ") + k.waited);
        // Exactly the limit: the hopeless wait counts ticks like any other wait, and the run stops
        // at 2500 without overshooting.
        EXPECT_EQ(h.state().time.elapsed, 2500u) << k.name << ": the wait spends console time";
    }
}

TEST(SerialLink, BadRecordArgumentsSendAndReceiveNothing) {
    Harness h;
    auto &p = glink::test_peer();
    p.attach();
    p.send_record(pattern(10, 1));
    auto r = h.run([] {
        Comm c;
        std::vector<std::uint8_t> buf(16, 0);
        ASSERT_EQ(c.create(), 0);
        c.send_record(buf.data(), 16);  // not open
        ASSERT_EQ(c.open(), 0);
        c.send_record(nullptr, 16);
        c.send_record(buf.data(), 0);
        // The buffer has 16 bytes, so the length has to be refused before any byte is read;
        // otherwise the send would read far past the end.
        c.send_record(buf.data(), GP_COMM_RECORD_MAX + 1);
        // The two bad receives must leave the waiting record of 10 bytes in place. The good
        // receive after them proves it: buf starts as zeros, and buf[0] becomes 1, the first byte
        // of pattern(10, 1).
        c.receive_record(buf.data(), -1);
        c.receive_record(nullptr, 16);
        c.receive_record(buf.data(), 10);  // the record is still there
        EXPECT_EQ(buf[0], 1);
    });
    EXPECT_TRUE(r.returned) << r.message;
    EXPECT_TRUE(p.sent_records().empty());
}

TEST(SerialLink, WhatArrivedBeforeOpenIsKeptAndWhatWasNotTakenAtCloseIsDropped) {
    Harness h;
    auto &p = glink::test_peer();
    p.attach();
    p.send_bytes({1, 1});
    p.send_record(pattern(8, 4));
    p.send_bytes({7}, 100000);  // arrives long after the first close
    // Without this, the idle end could stop the run during the wait of 100000 ticks below.
    h.state().keys.idle_limit = 0;
    auto r = h.run([] {
        Comm c;
        ASSERT_EQ(c.create(), 0);
        u8 b;
        EXPECT_EQ(c.poll(&b), 0) << "not open";
        ASSERT_EQ(c.open(), 0);
        EXPECT_EQ(c.poll(&b), 1);
        EXPECT_EQ(b, 1);
        c.close();  // drops the second 1 and the record
        // create is part of opening again, because close also deleted the descriptor's link. What
        // had arrived by the close is gone, while the 7, still on its way, survives the close and
        // is delivered to the new link.
        ASSERT_TRUE(c.opened());
        EXPECT_TRUE(c.drain().empty());
        u32 until = GpTickCountGet() + 100000;
        while (GpTickCountGet() < until) {
        }
        EXPECT_EQ(c.drain(), std::vector<std::uint8_t>{7});
    });
    EXPECT_TRUE(r.returned) << r.message;
}

TEST(SerialLink, ThePeerAnswersWhatTheProgramSends) {
    Harness h;
    auto &p = glink::test_peer();
    p.attach();
    // Called for bytes and records alike, so the test on s.record comes before the look at s.byte.
    // The answer has no delay and can be polled directly after the send.
    p.on_sent = [](glink::TestPeer &peer, const glink::Sent &s) {
        if (!s.record && s.byte == 2) {
            peer.send_bytes({3});
            peer.send_record(pattern(32, 5));
        }
    };
    std::vector<std::uint8_t> got(32);
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        // Nothing is there before the send, so the 3 that follows can only be the answer to the 2.
        EXPECT_TRUE(c.drain().empty());
        c.send(2);
        EXPECT_EQ(c.drain(), std::vector<std::uint8_t>{3});
        c.receive_record(got.data(), 32);
    });
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(got, pattern(32, 5));
}

TEST(SerialLink, UnusedEntriesEndTheProgram) {
    Harness h;
    auto r = h.run([] {
        Comm c;
        ASSERT_EQ(c.create(), 0);
        // The entry is not null, as the first test checks for the whole table, but calling it ends
        // the run with an error that names the entry's number. The program does not get control
        // back.
        c.ops.op[4]();
    });
    EXPECT_EQ(r.reason, EndReason::Error);
    EXPECT_NE(r.message.find("operation 4"), std::string::npos) << r.message;
}

TEST(SerialLink, TheProgramsEndClosesTheLinkAndTheTraceTellsWhatHappened) {
    Harness h;
    TraceCapture t(h);
    auto &p = glink::test_peer();
    p.attach();
    // The program polls once and takes the 2. The 9 is still waiting when it exits, which gives
    // the "dropped 1 byte(s) and 0 record(s)" in the trace.
    p.send_bytes({2, 9});
    auto r = h.run([] {
        Comm c;
        ASSERT_TRUE(c.opened());
        c.send(1);
        u8 b;
        c.poll(&b);
        std::vector<std::uint8_t> rec(20, 0);
        c.send_record(rec.data(), 20);
        // Exits without c.close(), so it is the end of the run that has to close the link.
        GpAppExit();
    });
    EXPECT_EQ(r.reason, EndReason::Exit);
    EXPECT_FALSE(glink::is_open());
    std::string s = t.text();
    for (const char *line : {"serial: created (descriptor", "serial: link opened (test peer)", "serial: sent byte 0x01",
                             "serial: received byte 0x02", "serial: sent a record of 20 bytes",
                             "serial: link closed at the program's end; dropped 1 byte(s) and 0 record(s)"})
        EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
}

// ---- The other console of a gpsim run, through the link board ----

namespace {

// A link board whose main console is the program of the harness; the test
// plays the peer console (side 1): its clock, what it sends, what it takes.
struct BoardPeer {
    std::unique_ptr<glink::Board> board;
    // The program can pass a tick only when the peer's clock shows that nothing earlier can still
    // come. A clock far ahead keeps it from waiting in real time; a test of that waiting passes a
    // small value.
    explicit BoardPeer(std::uint64_t clock = 1000000000) {
        std::string error;
        board = glink::Board::create(&error);
        EXPECT_TRUE(board) << error;
        // The program finds the board through these two variables, so a test builds its BoardPeer
        // before its Harness. The program gets side 0 and this object takes side 1. setenv copies
        // the text, so the temporary string may go.
        setenv(glink::kBoardFdEnv, std::to_string(board->fd()).c_str(), 1);
        setenv(glink::kBoardSideEnv, "0", 1);
        board->set_side(1);
        board->publish_clock(clock);
    }
    ~BoardPeer() {
        // The variables belong to the whole process. Left set, they would lead later tests to a
        // board that is gone. The descriptor is closed while board still exists, since members are
        // destroyed after this body.
        unsetenv(glink::kBoardFdEnv);
        unsetenv(glink::kBoardSideEnv);
        close(board->fd());
    }
    // The time is the run tick at which the message arrives, not the tick at which it is put.
    void byte(std::uint8_t b, std::uint64_t at) { board->put(glink::Kind::Byte, at, &b, 1); }
    void record(const std::vector<std::uint8_t> &data, std::uint64_t at) {
        board->put(glink::Kind::Record, at, data.data(), static_cast<std::uint32_t>(data.size()));
    }
    void closes(std::uint64_t at) { board->put(glink::Kind::Close, at, nullptr, 0); }

    struct Message {
        glink::Kind kind;
        std::uint64_t at;
        std::vector<std::uint8_t> data;
    };
    // What the program sent and the peer has not read yet, at most `most`
    // messages, taken at tick `t`.
    std::vector<Message> take(std::size_t most = SIZE_MAX, std::uint64_t t = 0) {
        std::vector<Message> out;
        // p walks from the read position to the write position, each step being the full cost of a
        // message, head and payload. The read position itself does not move until the walk is
        // over.
        std::uint64_t p = board->read_position(), from = p;
        for (; p < board->write_position() && out.size() < most; p += glink::cost(board->head_at(p))) {
            glink::MessageHead h = board->head_at(p);
            Message m{static_cast<glink::Kind>(h.kind), h.at, std::vector<std::uint8_t>(h.size)};
            // The payload is copied out before consume_to gives the space back to the sender, who
            // may then write over it.
            board->payload_at(p, h, m.data.data());
            out.push_back(std::move(m));
        }
        board->consume_to(p);
        // Tells the sender how much room came free and at which tick, which decides when it may
        // use that room. With nothing waiting, p equals from and the amount is 0.
        board->note_taken(p - from, t);
        return out;
    }
};

// Spends console time until run time t.
void wait_until(std::uint64_t t) {
    while (gphost::lasting().time.elapsed < t) GpTickCountGet();
}

}  // namespace

TEST(SerialLinkBoard, BytesAndRecordsArriveInTheOrderSentWhenTheirTimeHasCome) {
    BoardPeer peer;
    peer.byte(1, 0);
    peer.record(pattern(1000, 3), 0);
    peer.byte(3, 0);
    peer.byte(9, 5000);
    Harness h;
    std::vector<std::uint8_t> got(1000);
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(c.drain(), (std::vector<std::uint8_t>{1, 3})) << "no byte of the record is polled";
        c.receive_record(got.data(), 1000);
        // The arrival tick is inclusive: the 9 due at 5000 is absent at 4999 and there at 5000.
        wait_until(4999);
        EXPECT_TRUE(c.drain().empty()) << "not yet";
        wait_until(5000);
        EXPECT_EQ(c.drain(), std::vector<std::uint8_t>{9});
    });
    ASSERT_TRUE(r.returned) << r.message;
    EXPECT_EQ(got, pattern(1000, 3));
}

TEST(SerialLinkBoard, TheLinkCarriesOneByteAfterTheOtherAtTheDescriptorsRate) {
    struct Case {
        const char *name;
        std::vector<std::size_t> records;  // each after a command byte
        u32 rate;
    };
    for (const Case &k : {Case{"a listing", {20272}, 19200}, Case{"two records", {1000, 300}, 19200},
                          Case{"no rate: 19,200 bit/s", {1000}, 0}, Case{"9,600 bit/s", {1000}, 9600}}) {
        BoardPeer peer;
        Harness h;
        h.state().keys.idle_limit = 0;
        std::vector<std::uint64_t> returned;
        std::uint64_t start = 0;
        auto r = h.run([&] {
            Comm c;
            // Set before opened(), because the link takes its rate from the descriptor.
            c.desc.word[GP_COMM_WORD_RATE] = k.rate;
            ASSERT_TRUE(c.opened());
            // Starts the first transfer at a known tick, so the expected times can be worked out
            // from 100.
            wait_until(100);
            start = 100;
            for (std::size_t n : k.records) {
                EXPECT_EQ(c.send(2), 1);
                std::vector<std::uint8_t> rec = pattern(n, 1);
                c.send_record(rec.data(), static_cast<int>(n));
                returned.push_back(h.state().time.elapsed);
            }
        });
        ASSERT_TRUE(r.returned) << r.message;
        auto sent = peer.take();
        // For one record that is 3 messages, for two it is 5. The program does not close the link;
        // the last message comes from the end of its run.
        ASSERT_EQ(sent.size(), 2 * k.records.size() + 1) << k.name << ": bytes, records and the close";
        // Nanoseconds of a byte at the rate; a record queues behind the byte before it.
        double byte_ns = 10e9 / (k.rate ? k.rate : 19200);
        // busy is the moment, in nanoseconds, at which the line falls free; a tick is 1e6 ns. A
        // byte takes ten bit times, about 520,833 ns at 19,200 bit/s.
        double busy = static_cast<double>(start) * 1e6;
        // With records of 1000 and 300 bytes, the first byte ends at 100.52 and arrives at 101.
        // Its record ends at 621.35, so the send returns at 622. The next byte starts there, not
        // at 621.35, and arrives at 623; the record after it ends at 778.77, so at 779.
        for (std::size_t i = 0; i < k.records.size(); ++i) {
            // Each byte is sent when the record before it is over.
            busy = std::max(busy, static_cast<double>(i ? returned[i - 1] : start) * 1e6) + byte_ns;
            EXPECT_EQ(sent[2 * i].kind, glink::Kind::Byte) << k.name;
            EXPECT_EQ(sent[2 * i].at, static_cast<std::uint64_t>(std::ceil(busy / 1e6))) << k.name;
            busy += byte_ns * static_cast<double>(k.records[i]);
            // Rounded up to a whole tick for the message only. busy keeps its fraction, so the
            // record starts where its command byte really ended and not at the byte's rounded
            // tick.
            std::uint64_t done = static_cast<std::uint64_t>(std::ceil(busy / 1e6));
            EXPECT_EQ(sent[2 * i + 1].kind, glink::Kind::Record) << k.name;
            EXPECT_EQ(sent[2 * i + 1].at, done) << k.name;
            EXPECT_EQ(sent[2 * i + 1].data, pattern(k.records[i], 1)) << k.name;
            EXPECT_EQ(returned[i], done) << k.name << ": the send returns when the transfer is over";
        }
        if (k.records.size() == 1 && k.records[0] == 20272) {
            // 0.52 for the byte plus 10558.33 for the record make 10558.85 ticks, rounded up to
            // 10559.
            EXPECT_EQ(sent[1].at - start, 10559u) << "a listing takes about 10.6 s";
        }
        EXPECT_EQ(sent.back().kind, glink::Kind::Close);
        EXPECT_EQ(sent.back().at, returned.back() + 1) << "the program's end withdraws what was not taken";
    }
}

TEST(SerialLinkBoard, WhatThePeerSentGoesWhenItClosesOrItsRunIsOver) {
    struct Case {
        const char *name;
        bool run_over;             // the peer's run is over at tick 100; else it closes its link at 100
        std::uint64_t look_at;     // the program's tick when it polls and receives
        bool seen;
    };
    // The two ends differ by one tick. A close at 100 already withdraws at tick 100, so 99 is the
    // last tick to see the data; a run over at 100 still leaves it there at 100 and withdraws from
    // 101.
    for (Case k : {Case{"before the close", false, 99, true}, Case{"after the close", false, 100, false},
                   Case{"before the end of the peer's run", true, 100, true},
                   Case{"after the end of the peer's run", true, 101, false}}) {
        BoardPeer peer;
        peer.byte(7, 10);
        peer.record(pattern(40, 2), 50);
        peer.record(pattern(40, 5), 5000);  // under way when the peer closes
        if (k.run_over)
            peer.board->mark_over(100);
        else
            peer.closes(100);
        Harness h;
        // Ends the receive in the cases where the record was withdrawn; without a limit that wait
        // would go on.
        h.state().keys.idle_limit = 2000;
        // Declared outside the lambda, because in two cases the run ends inside the receive and
        // the buffer has to be looked at afterwards.
        std::vector<std::uint8_t> got(40, 0);
        auto r = h.run([&] {
            Comm c;
            ASSERT_TRUE(c.opened());
            wait_until(k.look_at);
            EXPECT_EQ(c.drain(), k.seen ? std::vector<std::uint8_t>{7} : std::vector<std::uint8_t>{}) << k.name;
            c.receive_record(got.data(), 40);
        });
        EXPECT_EQ(got, k.seen ? pattern(40, 2) : std::vector<std::uint8_t>(40, 0)) << k.name;
        if (k.seen) {
            EXPECT_TRUE(r.returned) << k.name << ": " << r.message;
        } else if (k.run_over) {
            // The message tells the two ends apart. A peer whose run is over can send no more, so
            // the wait is reported as one that none can end; a peer that merely closed its link
            // might open it again.
            EXPECT_EQ(r.reason, EndReason::ScriptOver) << k.name << ": no record can come; a limit ends it";
            EXPECT_NE(r.message.find("main console's record receive waited for a record from the peer console, which "
                                     "none can end: the peer console has ended"),
                      std::string::npos)
                << r.message;
        } else {
            EXPECT_EQ(r.reason, EndReason::ScriptOver) << k.name << ": the peer may still send; a limit ends it";
            EXPECT_NE(r.message.find("the main console's record receive waited for a record from the peer console"),
                      std::string::npos)
                << r.message;
        }
    }
}

TEST(SerialLinkBoard, MessagesTheLinkDoesNotCarryAreDropped) {
    BoardPeer peer;
    std::uint8_t two[2] = {5, 6};
    peer.byte(1, 0);
    // This message and the next are malformed, but their sizes are plausible, so the reader can
    // step over each of them and still find the 3 behind.
    peer.board->put(static_cast<glink::Kind>(9), 0, two, 2);  // neither byte nor record
    peer.board->put(glink::Kind::Byte, 0, two, 2);            // a byte of two bytes
    peer.byte(3, 0);
    // A head with an impossible size gives no way to find the next message, so reading stops here
    // and the 4 is lost as well.
    peer.record(pattern(GP_COMM_RECORD_MAX + 1, 3), 0);  // longer than any record: no message, nor what follows
    peer.byte(4, 0);
    Harness h;
    TraceCapture t(h);
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(c.drain(), (std::vector<std::uint8_t>{1, 3}));
        EXPECT_TRUE(c.drain().empty());
    });
    ASSERT_TRUE(r.returned) << r.message;
    // Kind 1 is the byte kind: the second line is about the byte message that carried two bytes.
    for (const char *line : {"a message of kind 9 and 2 bytes from the peer console was dropped",
                             "a message of kind 1 and 2 bytes from the peer console was dropped",
                             "bytes of the link from the peer console are no message; dropped"})
        EXPECT_NE(t.text().find(line), std::string::npos) << line << "\n" << t.text();
}

TEST(SerialLinkBoard, ARecordOfNoBytesLeavesTheBufferAsItWas) {
    BoardPeer peer;
    peer.record({}, 0);
    Harness h;
    std::vector<std::uint8_t> buf(16, 0xEE);
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        // On the board an empty record ends the wait although 16 bytes were asked for, and nothing
        // is written.
        c.receive_record(buf.data(), 16);
    });
    ASSERT_TRUE(r.returned) << r.message;
    EXPECT_EQ(buf, std::vector<std::uint8_t>(16, 0xEE));
}

TEST(SerialLinkBoard, ToAPeerWhoseRunIsOverSendsGoOutUnheard) {
    BoardPeer peer;
    peer.board->mark_over(0);
    Harness h;
    TraceCapture t(h);
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        // A run that was over at tick 0 lies behind the program only from tick 1 on.
        wait_until(1);
        EXPECT_EQ(c.send(1), 1);
        std::vector<std::uint8_t> rec = pattern(100, 1);
        c.send_record(rec.data(), 100);
    });
    ASSERT_TRUE(r.returned) << r.message;
    // Nothing is put on the board for a peer that has ended, not even the close, yet both sends
    // succeed for the program.
    EXPECT_TRUE(peer.take().empty());
    EXPECT_NE(t.text().find("sent byte 0x01; no peer hears it"), std::string::npos) << t.text();
    EXPECT_NE(t.text().find("sent a record of 100 bytes; no peer hears it"), std::string::npos) << t.text();
}

TEST(SerialLinkBoard, WhatThePeerHasNotTakenFillsTheLink) {
    BoardPeer peer;
    Harness h;
    h.state().time.max_ticks = 1000;
    std::size_t sent = 0;
    std::uint64_t full_at = 0;
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        while (c.send(0x42) == 1) ++sent;
        full_at = h.state().time.elapsed;
        // Taken in this tick: seen by the sender from the next tick on.
        peer.take(3, full_at);
        // Room the peer frees at a tick counts for the sender from the next tick, so the result
        // does not depend on which console ran first within that tick.
        EXPECT_EQ(c.send(0x42), 0);
        wait_until(full_at + 1);
        // The peer took three messages of one byte, so exactly three more fit and the fourth is
        // refused again.
        EXPECT_EQ(c.send(0x42), 1);
        EXPECT_EQ(c.send(0x42), 1);
        EXPECT_EQ(c.send(0x42), 1);
        EXPECT_EQ(c.send(0x42), 0);
        std::vector<std::uint8_t> rec = pattern(64, 1);
        // Where a byte send gives 0 at once, a record send waits for room. Nobody takes anything
        // more, so the tick limit of 1000 ends the run here.
        c.send_record(rec.data(), 64);
        ADD_FAILURE() << "the record send came back";
    });
    // Each byte costs a head and one byte of payload, and room for one more head is held back.
    // That reserve lets the close go out on a full link, as the last check shows.
    EXPECT_EQ(sent, (glink::kRingBytes - glink::kHeadBytes) / (glink::kHeadBytes + 1));
    EXPECT_EQ(r.reason, EndReason::TickLimit);
    EXPECT_EQ(r.message, "tick limit reached while the main console's record send waited for the peer console to "
                         "take what the link holds");
    EXPECT_EQ(peer.take().back().kind, glink::Kind::Close) << "the program's end withdraws what it sent";
}

TEST(SerialLinkBoard, AReceiveWaitsForThePeersClockInRealTime) {
    // The peer's clock stands at 10 in another thread and moves on later.
    BoardPeer peer(10);
    // Due at 30 while the peer's clock stands at 10, so the program has to wait for the other
    // thread before it may pass those ticks.
    peer.record(pattern(8, 4), 30);
    Harness h;
    std::vector<std::uint8_t> got(8, 0);
    std::thread later([&] {
        // Makes it likely that the receive is already waiting when the clock moves. The result
        // does not depend on it: the receive ends at tick 30 either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (std::uint64_t t = 11; t <= 40; ++t) peer.board->publish_clock(t);
    });
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        c.receive_record(got.data(), 8);
    });
    // Comes before the ASSERT, which may leave the test: destroying a thread that was not joined
    // ends the process, and the thread still uses peer.
    later.join();
    ASSERT_TRUE(r.returned) << r.message;
    EXPECT_EQ(got, pattern(8, 4));
    EXPECT_EQ(h.state().time.elapsed, 30u);
}

TEST(SerialLinkBoard, AVariableThatNamesNoBoardGivesALinkWithoutPeer) {
    // Descriptor 0 is normally the standard input, so the variable is well formed but leads to no
    // board. The link then acts as if no peer were there, and the test peer notes what is sent.
    setenv(glink::kBoardFdEnv, "0", 1);
    setenv(glink::kBoardSideEnv, "0", 1);
    Harness h;
    TraceCapture t(h);
    auto r = h.run([] {
        Comm c;
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(c.send(1), 1);
    });
    // No BoardPeer is at work here to unset the variables, so the test does it for the ones that
    // run after it.
    unsetenv(glink::kBoardFdEnv);
    unsetenv(glink::kBoardSideEnv);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(glink::test_peer().sent_bytes(), std::vector<std::uint8_t>{1});
    EXPECT_NE(t.text().find("names no link between consoles; the link has no peer"), std::string::npos) << t.text();
}
