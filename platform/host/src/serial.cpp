// The RF serial link: GpCommCreate, GpCommDelete and the table of link
// operations, over a socket to a peer console (gpsim), a test peer, or
// nobody. See gphost/link.hpp for what a program can rely on.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "console/serial.h"
#include "gphost/layer.hpp"
#include "gphost/link.hpp"

namespace gphost::link {
namespace {

// Tags of the messages on the socket: one command byte, or one record.
constexpr std::uint8_t kTagByte = 'B';
constexpr std::uint8_t kTagRecord = 'R';
constexpr std::size_t kMessageMax = 1 + GP_COMM_RECORD_MAX;

enum class SendResult { Sent, Unheard, Full };

// What has arrived and the program has not taken yet.
struct Inbox {
    std::deque<std::uint8_t> bytes;
    std::deque<std::vector<std::uint8_t>> records;
};

std::uint64_t now() { return lasting().time.elapsed; }

class Wire {
public:
    virtual ~Wire() = default;
    virtual const char *name() const = 0;
    // Moves what has arrived into the inbox.
    virtual void pump(Inbox &in) = 0;
    // Waits until a record is in the inbox; false when none can come.
    virtual bool wait_record(Inbox &in) = 0;
    virtual SendResult send_byte(std::uint8_t b) = 0;
    // A record that waits for room takes in what arrives meanwhile.
    virtual SendResult send_record(const std::uint8_t *data, std::size_t size, Inbox &in) = 0;
};

// What the program sent while no socket carries it, for the tests.
void note_sent(Sent s) {
    TestPeer &p = test_peer();
    s.at = now();
    p.sent.push_back(std::move(s));
    if (p.attached && p.on_sent) p.on_sent(p, p.sent.back());
}

// No peer at all: sends go out and nobody hears them.
class AirWire : public Wire {
public:
    const char *name() const override { return "no peer console"; }
    void pump(Inbox &) override {}
    bool wait_record(Inbox &) override { return false; }
    SendResult send_byte(std::uint8_t b) override {
        note_sent({false, b, {}, 0});
        return SendResult::Unheard;
    }
    SendResult send_record(const std::uint8_t *data, std::size_t size, Inbox &) override {
        note_sent({true, 0, std::vector<std::uint8_t>(data, data + size), 0});
        return SendResult::Unheard;
    }
};

// The peer a test plays.
class TestWire : public Wire {
public:
    const char *name() const override { return "test peer"; }
    void pump(Inbox &in) override {
        auto &pending = test_peer().pending;
        while (!pending.empty() && pending.front().at <= now()) take(in);
    }
    bool wait_record(Inbox &in) override {
        pump(in);
        auto &pending = test_peer().pending;
        while (in.records.empty() && !pending.empty()) take(in);
        return !in.records.empty();
    }
    SendResult send_byte(std::uint8_t b) override {
        note_sent({false, b, {}, 0});
        return SendResult::Sent;
    }
    SendResult send_record(const std::uint8_t *data, std::size_t size, Inbox &) override {
        note_sent({true, 0, std::vector<std::uint8_t>(data, data + size), 0});
        return SendResult::Sent;
    }

private:
    static void take(Inbox &in) {
        auto &pending = test_peer().pending;
        Arrival a = std::move(pending.front());
        pending.pop_front();
        if (a.record)
            in.records.push_back(std::move(a.data));
        else
            in.bytes.push_back(a.byte);
    }
};

// The peer console of a gpsim run, at the other end of a SOCK_SEQPACKET
// socket pair: one message a byte or a record.
class SocketWire : public Wire {
public:
    explicit SocketWire(int fd) : fd_(fd), buffer_(kMessageMax + 1) {}
    const char *name() const override { return "peer console"; }

    void pump(Inbox &in) override {
        while (!gone_ && receive_one(in)) {
        }
    }

    bool wait_record(Inbox &in) override {
        for (;;) {
            pump(in);
            if (!in.records.empty()) return true;
            if (gone_) return false;
            pollfd p{fd_, POLLIN, 0};
            poll(&p, 1, 1000);
        }
    }

    SendResult send_byte(std::uint8_t b) override {
        std::uint8_t m[2] = {kTagByte, b};
        return send_message(m, sizeof m, nullptr);
    }

    SendResult send_record(const std::uint8_t *data, std::size_t size, Inbox &in) override {
        std::vector<std::uint8_t> m(1 + size);
        m[0] = kTagRecord;
        std::memcpy(m.data() + 1, data, size);
        return send_message(m.data(), m.size(), &in);
    }

private:
    void peer_left() {
        if (!gone_) trace("serial: the peer console has gone");
        gone_ = true;
    }

    // Takes one message off the socket; false when none is waiting.
    bool receive_one(Inbox &in) {
        iovec v{buffer_.data(), buffer_.size()};
        msghdr h{};
        h.msg_iov = &v;
        h.msg_iovlen = 1;
        ssize_t n = recvmsg(fd_, &h, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) return true;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n <= 0) {
            peer_left();
            return false;
        }
        std::size_t size = static_cast<std::size_t>(n);
        if ((h.msg_flags & MSG_TRUNC) || size > kMessageMax) {
            trace("serial: a message of the peer longer than the link carries was dropped");
        } else if (buffer_[0] == kTagByte && size == 2) {
            in.bytes.push_back(buffer_[1]);
        } else if (buffer_[0] == kTagRecord) {
            in.records.emplace_back(buffer_.begin() + 1, buffer_.begin() + static_cast<std::ptrdiff_t>(size));
        } else {
            trace("serial: a message of the peer that is neither a byte nor a record was dropped");
        }
        return true;
    }

    // A byte that finds the link full is not sent (no inbox given); a
    // record waits for room, taking in what arrives meanwhile so that two
    // consoles sending at once both get through.
    SendResult send_message(const std::uint8_t *m, std::size_t size, Inbox *in) {
        for (;;) {
            if (gone_) return SendResult::Unheard;
            ssize_t n = send(fd_, m, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n == static_cast<ssize_t>(size)) return SendResult::Sent;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
                if (!in) return SendResult::Full;
                pollfd p{fd_, POLLOUT | POLLIN, 0};
                if (poll(&p, 1, 1000) > 0 && (p.revents & (POLLIN | POLLHUP))) pump(*in);
                continue;
            }
            peer_left();
        }
    }

    int fd_;
    bool gone_ = false;
    std::vector<std::uint8_t> buffer_;
};

struct Link {
    bool created = false;
    bool open = false;
    int socket_fd = -1;  // this console's end of the socket pair, or -1
    std::unique_ptr<Wire> wire;
    Inbox inbox;
};

Link &state() {
    static Link l;
    return l;
}

TestPeer &peer_storage() {
    static TestPeer p;
    return p;
}

// This console's end of the link in a gpsim run, from the environment.
int socket_from_environment() {
    const char *text = std::getenv(kLinkFdEnv);
    if (!text || !*text) return -1;
    char *end = nullptr;
    long fd = std::strtol(text, &end, 10);
    int type = 0;
    socklen_t len = sizeof type;
    if (*end || fd < 0 || fd > 1 << 20 || getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &len) != 0 ||
        type != SOCK_SEQPACKET) {
        trace("serial: %s=%s is no link socket; the link has no peer", kLinkFdEnv, text);
        return -1;
    }
    return static_cast<int>(fd);
}

std::unique_ptr<Wire> make_wire() {
    Link &l = state();
    if (test_peer().attached) return std::make_unique<TestWire>();
    if (l.socket_fd >= 0) return std::make_unique<SocketWire>(l.socket_fd);
    return std::make_unique<AirWire>();
}

void pump() {
    Link &l = state();
    l.wire->pump(l.inbox);
}

void close_link(const char *why) {
    Link &l = state();
    if (!l.open) return;
    pump();
    trace("serial: link closed%s; dropped %zu byte(s) and %zu record(s) not taken", why, l.inbox.bytes.size(),
          l.inbox.records.size());
    l.inbox = Inbox{};
    l.wire.reset();
    l.open = false;
}

bool take_failure(int &count) {
    if (count <= 0) return false;
    --count;
    return true;
}

// ---- The operations of the table ----

int op_open(GpCommDesc *) {
    Link &l = state();
    if (!l.created) {
        trace("serial: open refused: no link was created");
        return 1;
    }
    if (take_failure(test_peer().fail_opens)) {
        trace("serial: open failed (test)");
        return 1;
    }
    if (l.open) return 0;
    l.wire = make_wire();
    l.open = true;
    trace("serial: link opened (%s)", l.wire->name());
    return 0;
}

void op_close(GpCommDesc *) { close_link(""); }

// The further steps of closing have nothing left to do here.
void op_close_step() {}

int op_byte_send(int value) {
    Link &l = state();
    std::uint8_t b = static_cast<std::uint8_t>(value);
    if (!l.open) {
        trace("serial: byte 0x%02X not sent: the link is not open", b);
        return 0;
    }
    if (take_failure(test_peer().fail_sends)) {
        trace("serial: byte 0x%02X not sent (test)", b);
        return 0;
    }
    switch (l.wire->send_byte(b)) {
        case SendResult::Sent: trace("serial: sent byte 0x%02X", b); return 1;
        case SendResult::Unheard: trace("serial: sent byte 0x%02X; no peer hears it", b); return 1;
        case SendResult::Full: trace("serial: byte 0x%02X not sent: the link is full", b); return 0;
    }
    return 0;
}

int op_byte_poll(u8 *out) {
    Link &l = state();
    if (!l.open || !out) return 0;
    pump();
    if (l.inbox.bytes.empty()) return 0;
    *out = l.inbox.bytes.front();
    l.inbox.bytes.pop_front();
    trace("serial: received byte 0x%02X", *out);
    return 1;
}

bool record_arguments_fit(const void *record, int length, const char *what) {
    if (!state().open) {
        trace("serial: record %s refused: the link is not open", what);
        return false;
    }
    if (!record || length <= 0 || length > GP_COMM_RECORD_MAX) {
        trace("serial: record %s refused: %d bytes at %p", what, length, record);
        return false;
    }
    return true;
}

void op_record_send(const void *record, int length) {
    if (!record_arguments_fit(record, length, "send")) return;
    Link &l = state();
    auto r = l.wire->send_record(static_cast<const std::uint8_t *>(record), static_cast<std::size_t>(length), l.inbox);
    trace("serial: sent a record of %d bytes%s", length, r == SendResult::Unheard ? "; no peer hears it" : "");
}

void op_record_receive(void *record, int length) {
    Link &l = state();
    if (!record_arguments_fit(record, length, "receive")) return;
    pump();
    if (l.inbox.records.empty() && !l.wire->wait_record(l.inbox)) {
        trace("serial: a record receive waits for a peer that has gone");
        end_program(EndReason::Error,
                    "serial link: a record receive waits for a peer console that is not there; the run is ended");
    }
    std::vector<std::uint8_t> r = std::move(l.inbox.records.front());
    l.inbox.records.pop_front();
    std::size_t n = r.size() < static_cast<std::size_t>(length) ? r.size() : static_cast<std::size_t>(length);
    // A record of no bytes has no data to copy from.
    if (n > 0) std::memcpy(record, r.data(), n);
    if (r.size() == static_cast<std::size_t>(length))
        trace("serial: received a record of %zu bytes", r.size());
    else
        trace("serial: received a record of %zu bytes into %d; %zu copied", r.size(), length, n);
}

// Entries the service does not offer end the program.
template <int N>
void op_unused() {
    char msg[96];
    std::snprintf(msg, sizeof msg, "serial link: operation %d of the table is not offered", N);
    trace("%s", msg);
    end_program(EndReason::Error, msg);
}

template <std::size_t... I>
void fill_unused(GpCommOps *ops, std::index_sequence<I...>) {
    ((ops->op[I] = &op_unused<static_cast<int>(I)>), ...);
}

template <typename F>
GpCommFn entry(F f) {
    return reinterpret_cast<GpCommFn>(f);
}

void fill_table(GpCommOps *ops) {
    fill_unused(ops, std::make_index_sequence<GP_COMM_OPS>{});
    ops->op[GP_COMM_OPEN] = entry(static_cast<GpCommOpenFn>(&op_open));
    ops->op[GP_COMM_CLOSE] = entry(static_cast<GpCommCloseFn>(&op_close));
    ops->op[GP_COMM_RECEIVER_OFF] = entry(static_cast<GpCommStepFn>(&op_close_step));
    ops->op[GP_COMM_SENDER_OFF] = entry(static_cast<GpCommStepFn>(&op_close_step));
    ops->op[GP_COMM_RADIO_OFF] = entry(static_cast<GpCommStepFn>(&op_close_step));
    ops->op[GP_COMM_RECORD_SEND] = entry(static_cast<GpCommRecordSendFn>(&op_record_send));
    ops->op[GP_COMM_BYTE_SEND] = entry(static_cast<GpCommByteSendFn>(&op_byte_send));
    ops->op[GP_COMM_RECORD_RECEIVE] = entry(static_cast<GpCommRecordReceiveFn>(&op_record_receive));
    ops->op[GP_COMM_BYTE_POLL] = entry(static_cast<GpCommBytePollFn>(&op_byte_poll));
}

}  // namespace

void TestPeer::send_bytes(const std::vector<std::uint8_t> &bytes, std::uint64_t at) {
    for (std::uint8_t b : bytes) pending.push_back({at, false, b, {}});
}

void TestPeer::send_record(const std::vector<std::uint8_t> &data, std::uint64_t at) {
    pending.push_back({at, true, 0, data});
}

std::vector<std::uint8_t> TestPeer::sent_bytes() const {
    std::vector<std::uint8_t> out;
    for (const Sent &s : sent)
        if (!s.record) out.push_back(s.byte);
    return out;
}

std::vector<std::vector<std::uint8_t>> TestPeer::sent_records() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const Sent &s : sent)
        if (s.record) out.push_back(s.data);
    return out;
}

TestPeer &test_peer() { return peer_storage(); }
void reset_test_peer() { peer_storage() = TestPeer{}; }

bool created() { return state().created; }
bool is_open() { return state().open; }

void begin_program() {
    Link &l = state();
    l.created = false;
    l.open = false;
    l.wire.reset();
    l.inbox = Inbox{};
    l.socket_fd = socket_from_environment();
}

void finish_program() {
    Link &l = state();
    if (l.open) close_link(" at the program's end");
    l.created = false;
}

}  // namespace gphost::link

using namespace gphost;

GPAPI int GpCommCreate(GpCommDesc *desc, GpCommOps *ops) {
    if (!desc || !ops) {
        trace("serial: create refused: descriptor %p, table %p", static_cast<void *>(desc), static_cast<void *>(ops));
        return 1;
    }
    if (link::take_failure(link::test_peer().fail_creates)) {
        trace("serial: create failed (test)");
        return 1;
    }
    link::fill_table(ops);
    link::state().created = true;
    const u32 *w = desc->word;
    trace("serial: created (descriptor %u %u %u %u %u %u %u %u)", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    return 0;
}

GPAPI int GpCommDelete(GpCommDesc *) {
    link::Link &l = link::state();
    if (l.open) link::close_link(" by its release");
    if (l.created) trace("serial: released");
    l.created = false;
    return 0;
}
