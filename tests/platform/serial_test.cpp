// The serial link of the console layer: the table GpCommCreate fills, bytes
// and records to and from a test peer and a socket peer, what is kept and
// what is dropped, and the ends of a run that a receive can cause.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "gphost/harness.hpp"
#include "gphost/link.hpp"

using gphost::EndReason;
using gphost::Harness;
namespace glink = gphost::link;

namespace {

// The calls a program makes, through the table's typed entries.
struct Comm {
    GpCommDesc desc{};
    GpCommOps ops{};
    int create() { return GpCommCreate(&desc, &ops); }
    int open() { return reinterpret_cast<GpCommOpenFn>(ops.op[GP_COMM_OPEN])(&desc); }
    void close() {
        reinterpret_cast<GpCommCloseFn>(ops.op[GP_COMM_CLOSE])(&desc);
        reinterpret_cast<GpCommStepFn>(ops.op[GP_COMM_RECEIVER_OFF])();
        reinterpret_cast<GpCommStepFn>(ops.op[GP_COMM_SENDER_OFF])();
        reinterpret_cast<GpCommStepFn>(ops.op[GP_COMM_RADIO_OFF])();
        GpCommDelete(&desc);
    }
    int send(int b) { return reinterpret_cast<GpCommByteSendFn>(ops.op[GP_COMM_BYTE_SEND])(b); }
    int poll(u8 *b) { return reinterpret_cast<GpCommBytePollFn>(ops.op[GP_COMM_BYTE_POLL])(b); }
    void send_record(const void *r, int n) { reinterpret_cast<GpCommRecordSendFn>(ops.op[GP_COMM_RECORD_SEND])(r, n); }
    void receive_record(void *r, int n) {
        reinterpret_cast<GpCommRecordReceiveFn>(ops.op[GP_COMM_RECORD_RECEIVE])(r, n);
    }
    // Every byte waiting now.
    std::vector<std::uint8_t> drain() {
        std::vector<std::uint8_t> out;
        u8 b;
        while (poll(&b) == 1) out.push_back(b);
        return out;
    }
    bool opened() { return create() == 0 && open() == 0; }
};

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
    return v;
}

// Captures the trace of a run.
struct TraceCapture {
    std::FILE *f = std::tmpfile();
    explicit TraceCapture(Harness &h) {
        h.set_trace(true);
        gphost::set_trace_stream(f);
    }
    ~TraceCapture() {
        gphost::set_trace_stream(nullptr);
        std::fclose(f);
    }
    std::string text() {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) s += buf;
        return s;
    }
};

}  // namespace

TEST(SerialLink, CreateFillsTheTableAndOpenNeedsACreatedLink) {
    Harness h;
    auto r = h.run([] {
        Comm c;
        EXPECT_NE(GpCommCreate(nullptr, &c.ops), 0);
        EXPECT_NE(GpCommCreate(&c.desc, nullptr), 0);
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
        std::vector<std::uint8_t> rec = pattern(100, 1);
        c.send_record(rec.data(), 100);
    });
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(glink::test_peer().sent_bytes(), (std::vector<std::uint8_t>{1, 0xFF}));
    ASSERT_EQ(glink::test_peer().sent_records().size(), 1u);
    EXPECT_EQ(glink::test_peer().sent_records()[0], pattern(100, 1));
}

TEST(SerialLink, BytesArriveInOrderWhenTheirTimeHasCome) {
    Harness h;
    auto &p = glink::test_peer();
    p.attach();
    p.send_bytes({1, 1});
    p.send_bytes({2}, 5000);
    auto r = h.run([] {
        Comm c;
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(c.drain(), (std::vector<std::uint8_t>{1, 1}));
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

TEST(SerialLink, ReceiveCopiesAtMostTheLengthAskedFor) {
    struct Case {
        std::size_t sent, asked;
    };
    for (Case k : {Case{200, 100}, Case{100, 200}, Case{150, 150}}) {
        Harness h;
        auto &p = glink::test_peer();
        p.attach();
        p.send_record(pattern(k.sent, 9));
        std::vector<std::uint8_t> buf(k.asked + 8, 0xEE);
        auto r = h.run([&] {
            Comm c;
            ASSERT_TRUE(c.opened());
            c.receive_record(buf.data(), static_cast<int>(k.asked));
        });
        ASSERT_TRUE(r.returned);
        std::size_t n = std::min(k.sent, k.asked);
        std::vector<std::uint8_t> want = pattern(k.sent, 9);
        want.resize(n);
        want.resize(k.asked + 8, 0xEE);
        EXPECT_EQ(buf, want) << k.sent << " sent, " << k.asked << " asked";
    }
}

TEST(SerialLink, AReceiveThatCanNeverEndEndsTheRun) {
    struct Case {
        const char *name;
        bool attach;
    };
    for (Case k : {Case{"no peer", false}, Case{"peer with nothing more", true}}) {
        Harness h;
        if (k.attach) {
            glink::test_peer().attach();
            glink::test_peer().send_bytes({3});
        }
        auto r = h.run([] {
            Comm c;
            ASSERT_TRUE(c.opened());
            std::vector<std::uint8_t> buf(64);
            c.receive_record(buf.data(), 64);
            ADD_FAILURE() << "the receive came back";
        });
        EXPECT_FALSE(r.returned) << k.name;
        EXPECT_EQ(r.reason, EndReason::Error) << k.name;
        EXPECT_NE(r.message.find("record receive"), std::string::npos) << r.message;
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
        c.send_record(buf.data(), GP_COMM_RECORD_MAX + 1);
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
    p.send_bytes({2, 9});
    auto r = h.run([] {
        Comm c;
        ASSERT_TRUE(c.opened());
        c.send(1);
        u8 b;
        c.poll(&b);
        std::vector<std::uint8_t> rec(20, 0);
        c.send_record(rec.data(), 20);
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

// ---- A peer console at the other end of a socket ----

namespace {

// A socket pair whose first end a program of the harness takes as its
// link; the test plays the peer on the other end.
struct SocketPeer {
    int fds[2] = {-1, -1};
    SocketPeer() {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
        setenv(glink::kLinkFdEnv, std::to_string(fds[0]).c_str(), 1);
    }
    ~SocketPeer() {
        unsetenv(glink::kLinkFdEnv);
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void put(const std::vector<std::uint8_t> &m) { ASSERT_EQ(::send(fds[1], m.data(), m.size(), 0), (ssize_t)m.size()); }
    void byte(std::uint8_t b) { put({'B', b}); }
    void record(const std::vector<std::uint8_t> &data) {
        std::vector<std::uint8_t> m{'R'};
        m.insert(m.end(), data.begin(), data.end());
        put(m);
    }
    // The messages waiting at the peer's end.
    std::vector<std::vector<std::uint8_t>> take() {
        std::vector<std::vector<std::uint8_t>> out;
        std::vector<std::uint8_t> buf(GP_COMM_RECORD_MAX + 2);
        for (;;) {
            ssize_t n = recv(fds[1], buf.data(), buf.size(), MSG_DONTWAIT);
            if (n <= 0) break;
            out.emplace_back(buf.begin(), buf.begin() + n);
        }
        return out;
    }
    void leave() {
        ::close(fds[1]);
        fds[1] = -1;
    }
};

}  // namespace

TEST(SerialLinkSocket, BytesAndRecordsCrossAsMessagesOfTheirOwn) {
    SocketPeer peer;
    peer.byte(1);
    peer.put({'X', 1, 2});       // neither byte nor record: dropped
    peer.put({'B', 5, 6});       // a byte message of the wrong size: dropped
    peer.record(pattern(1000, 3));
    peer.byte(3);
    Harness h;
    std::vector<std::uint8_t> got(1000);
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(c.drain(), (std::vector<std::uint8_t>{1, 3}));
        c.receive_record(got.data(), 1000);
        EXPECT_EQ(c.send(2), 1);
        c.send_record(got.data(), 1000);
    });
    ASSERT_TRUE(r.returned) << r.message;
    EXPECT_EQ(got, pattern(1000, 3));
    auto sent = peer.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<std::uint8_t>{'B', 2}));
    std::vector<std::uint8_t> rec{'R'};
    auto pat = pattern(1000, 3);
    rec.insert(rec.end(), pat.begin(), pat.end());
    EXPECT_EQ(sent[1], rec);
    EXPECT_TRUE(glink::test_peer().sent.empty()) << "a socket peer keeps no test record";
}

TEST(SerialLinkSocket, ARecordOfNoBytesLeavesTheBufferAsItWas) {
    SocketPeer peer;
    peer.record({});
    Harness h;
    std::vector<std::uint8_t> buf(16, 0xEE);
    auto r = h.run([&] {
        Comm c;
        ASSERT_TRUE(c.opened());
        c.receive_record(buf.data(), 16);
    });
    ASSERT_TRUE(r.returned) << r.message;
    EXPECT_EQ(buf, std::vector<std::uint8_t>(16, 0xEE));
}

TEST(SerialLinkSocket, AReceiveAfterThePeerLeftEndsTheRun) {
    SocketPeer peer;
    peer.byte(3);
    peer.leave();
    Harness h;
    auto r = h.run([] {
        Comm c;
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(c.drain(), std::vector<std::uint8_t>{3}) << "what came before the peer left is there";
        EXPECT_EQ(c.send(1), 1) << "a byte to a peer that has gone goes out unheard";
        std::vector<std::uint8_t> buf(64);
        c.receive_record(buf.data(), 64);
    });
    EXPECT_EQ(r.reason, EndReason::Error);
    EXPECT_NE(r.message.find("record receive"), std::string::npos);
}

TEST(SerialLinkSocket, AByteThatFindsTheLinkFullIsNotSent) {
    SocketPeer peer;
    Harness h;
    auto r = h.run([] {
        Comm c;
        ASSERT_TRUE(c.opened());
        int sent = 0;
        while (c.send(0x42) == 1 && sent < 1000000) ++sent;
        EXPECT_GT(sent, 0);
        EXPECT_LT(sent, 1000000) << "the peer never reads, so the link fills";
    });
    EXPECT_TRUE(r.returned);
}

TEST(SerialLinkSocket, AVariableThatNamesNoSocketGivesALinkWithoutPeer) {
    setenv(glink::kLinkFdEnv, "0", 1);
    Harness h;
    auto r = h.run([] {
        Comm c;
        ASSERT_TRUE(c.opened());
        EXPECT_EQ(c.send(1), 1);
    });
    unsetenv(glink::kLinkFdEnv);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(glink::test_peer().sent_bytes(), std::vector<std::uint8_t>{1});
}
