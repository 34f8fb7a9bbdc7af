// The RF serial link: GpCommCreate, GpCommDelete and the table of link
// operations, to the other console of a gpsim run (through the link
// board), a test peer, or nobody. See gphost/link.hpp for what a program
// can rely on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "console/bios.h"
#include "console/serial.h"
#include "gphost/layer.hpp"
#include "gphost/link.hpp"
#include "gphost/link_board.hpp"

namespace gphost::link {
namespace {

constexpr std::uint64_t kDefaultRate = 19200;  // bit/s, when the descriptor gives none
constexpr std::uint64_t kBitsPerByte = 10;     // a start bit, 8 data bits, a stop bit
constexpr std::uint64_t kNsPerTick = 1000000;
constexpr std::uint64_t kByteCost = kHeadBytes + 1;

// Unheard means the message is lost for good; Full means that nothing was sent. Only a byte can
// come back as Full, because a record waits for room.
enum class SendResult { Sent, Unheard, Full };

// What has arrived and the program has not taken yet.
struct Inbox {
    // Order is kept within each queue, but not between bytes and records that arrived mixed.
    std::deque<std::uint8_t> bytes;
    std::deque<std::vector<std::uint8_t>> records;
};

std::uint64_t now() { return lasting().time.elapsed; }
std::uint64_t record_cost(std::size_t size) { return kHeadBytes + size; }

// The link storage what an inbox holds takes up.
std::uint64_t inbox_storage(const Inbox &in) {
    std::uint64_t storage = in.bytes.size() * kByteCost;
    for (const auto &r : in.records) storage += record_cost(r.size());
    return storage;
}

// One tick of console time spent in a wait of the link. When a limit of
// the run (the tick limit, the end of the key script) ends the program
// here, its message says what the console waited for.
void spend_tick(const std::string &waiting) {
    try {
        GpTickCountGet();
    } catch (const ProgramEnd &e) {
        std::string text = std::string(lasting().bios.end_message) + " while " + waiting;
        trace("serial: %s", text.c_str());
        std::fprintf(stderr, "%s: %s\n", lasting().bios.program, text.c_str());
        end_program(e.reason, text.c_str());
    }
}

class Wire {
public:
    virtual ~Wire() = default;
    virtual const char *name() const = 0;
    // This console and the one at the other end, as messages name them.
    virtual const char *console() const { return "console"; }
    virtual const char *other() const = 0;
    // Moves what has arrived by now into the inbox.
    virtual void pump(Inbox &in) = 0;
    // Why no record can come any more, after a pump; null while one can.
    virtual const char *no_record_can_come() const = 0;
    virtual SendResult send_byte(std::uint8_t b) = 0;
    virtual SendResult send_record(const std::uint8_t *data, std::size_t size) = 0;
    // The program took or dropped what held `bytes` of the link.
    virtual void took(std::uint64_t) {}
    // The program closes its link.
    virtual void closing() {}

    std::string waiting(const char *what) const { return std::string("the ") + console() + "'s " + what; }
};

// What the program sent while no other console hears it, for the tests.
void note_sent(Sent s) {
    // Stamps the time here, which is why the callers pass 0. The message is kept even when no test
    // peer is attached; only the callback depends on that.
    TestPeer &p = test_peer();
    s.at = now();
    p.sent.push_back(std::move(s));
    if (p.attached && p.on_sent) p.on_sent(p, p.sent.back());
}

// No peer at all: sends go out at once and nobody hears them.
class AirWire : public Wire {
public:
    const char *name() const override { return "no peer console"; }
    const char *other() const override { return "peer console"; }
    void pump(Inbox &) override {}
    const char *no_record_can_come() const override { return "there is no peer console"; }
    SendResult send_byte(std::uint8_t b) override {
        note_sent({false, b, {}, 0});
        return SendResult::Unheard;
    }
    SendResult send_record(const std::uint8_t *data, std::size_t size) override {
        note_sent({true, 0, std::vector<std::uint8_t>(data, data + size), 0});
        return SendResult::Unheard;
    }
};

// The peer a test plays: what it sends arrives at the tick the test gives;
// the program's sends take no time.
class TestWire : public Wire {
public:
    const char *name() const override { return "test peer"; }
    const char *other() const override { return "test peer"; }
    void pump(Inbox &in) override {
        auto &pending = test_peer().pending;
        while (!pending.empty() && pending.front().at <= now()) {
            Arrival a = std::move(pending.front());
            pending.pop_front();
            if (a.record)
                in.records.push_back(std::move(a.data));
            else
                in.bytes.push_back(a.byte);
        }
    }
    const char *no_record_can_come() const override {
        for (const Arrival &a : test_peer().pending)
            if (a.record) return nullptr;
        return "the test peer sends no more records";
    }
    SendResult send_byte(std::uint8_t b) override {
        note_sent({false, b, {}, 0});
        return SendResult::Sent;
    }
    SendResult send_record(const std::uint8_t *data, std::size_t size) override {
        note_sent({true, 0, std::vector<std::uint8_t>(data, data + size), 0});
        return SendResult::Sent;
    }
};

// The other console of a gpsim run, through the link board. Every read
// (a poll, a receive, a close, the room a send needs) first waits until
// the other console's clock has reached this one's, so it sees exactly
// what the other sent earlier in console time.
class BoardWire : public Wire {
public:
    BoardWire(Board &board, std::uint64_t rate) : board_(board), rate_(rate) {}
    const char *name() const override { return "peer console"; }
    const char *console() const override { return board_.side() ? "peer console" : "main console"; }
    const char *other() const override { return board_.side() ? "main console" : "peer console"; }

    void pump(Inbox &in) override {
        std::uint64_t t = now();
        OtherClock o = board_.wait_for_other(t);
        // What a console sent and the other has not taken goes when the
        // sender closes its link or its run is over.
        other_over_ = o.over && o.clock < t;
        std::uint64_t end = whole_messages_to(board_.write_position(), t);
        if (other_over_) {
            withdraw(in, end, "its run is over");
            return;
        }
        std::uint64_t last_close = 0;
        for (std::uint64_t p = board_.read_position(); p < end;) {
            MessageHead h = board_.head_at(p);
            p += cost(h);
            if (h.kind == static_cast<std::uint32_t>(Kind::Close) && h.at <= t) last_close = p;
        }
        if (last_close) withdraw(in, last_close, "it closed its link");
        // Bytes and records come in the order they were sent: the first
        // that has not arrived yet holds back those after it.
        std::uint64_t p = board_.read_position();
        while (p < end) {
            MessageHead h = board_.head_at(p);
            if (h.at > t) break;
            std::vector<std::uint8_t> data(h.size);
            board_.payload_at(p, h, data.data());
            if (h.kind == static_cast<std::uint32_t>(Kind::Byte) && h.size == 1) {
                in.bytes.push_back(data[0]);
            } else if (h.kind == static_cast<std::uint32_t>(Kind::Record)) {
                in.records.push_back(std::move(data));
            } else {
                trace("serial: a message of kind %u and %u bytes from the %s was dropped", h.kind, h.size, other());
                board_.note_taken(cost(h), t);
            }
            p += cost(h);
        }
        board_.consume_to(p);
    }

    const char *no_record_can_come() const override {
        return other_over_ ? (board_.side() ? "the main console has ended" : "the peer console has ended") : nullptr;
    }

    SendResult send_byte(std::uint8_t b) override {
        if (other_is_over()) return SendResult::Unheard;
        if (!room_for(kByteCost)) return SendResult::Full;
        return put(Kind::Byte, schedule(1), &b, 1) ? SendResult::Sent : SendResult::Full;
    }

    // A record waits (in console time) for room in the link, then is on its
    // way for its transfer time, at the end of which the send returns.
    SendResult send_record(const std::uint8_t *data, std::size_t size) override {
        bool heard = true;
        const std::string no_room = waiting("record send") + " waited for the " + other() + " to take what the link holds";
        while (heard) {
            if (other_is_over()) {
                heard = false;
            } else if (room_for(record_cost(size))) {
                break;
            } else {
                spend_tick(no_room);
            }
        }
        std::uint64_t done = schedule(size);
        if (heard) put(Kind::Record, done, data, static_cast<std::uint32_t>(size));
        const std::string under_way = waiting("record send of ") + std::to_string(size) + " bytes was under way";
        while (now() < done) spend_tick(under_way);
        return heard ? SendResult::Sent : SendResult::Unheard;
    }

    void took(std::uint64_t bytes) override { board_.note_taken(bytes, now()); }

    // What this program sent and the other has not taken is withdrawn; a
    // transfer under way ends here.
    void closing() override {
        if (!sent_) return;
        std::uint64_t t = now();
        if (!board_.put(Kind::Close, t + 1, nullptr, 0)) trace("serial: no room in the link to withdraw what was sent");
        if (board_.busy_until() > t * kNsPerTick) board_.set_busy_until(t * kNsPerTick);
        sent_ = false;
    }

private:
    // The end of the messages from the read position on that are whole and
    // of a size the link carries. A broken one, once it is the first, is
    // dropped with all that follows it.
    std::uint64_t whole_messages_to(std::uint64_t end, std::uint64_t t) {
        std::uint64_t first = board_.read_position();
        for (std::uint64_t p = first; p < end;) {
            MessageHead h = board_.head_at(p);
            if (end - p >= kHeadBytes && h.size <= GP_COMM_RECORD_MAX && cost(h) <= end - p) {
                p += cost(h);
                continue;
            }
            if (p > first) return p;
            trace("serial: %llu bytes of the link from the %s are no message; dropped",
                  static_cast<unsigned long long>(end - p), other());
            board_.consume_to(end);
            board_.note_taken(end - p, t);
            return end;
        }
        return end;
    }

    bool other_is_over() const {
        std::uint64_t t = now();
        OtherClock o = board_.wait_for_other(t);
        return o.over && o.clock < t;
    }

    // Room for a message of `bytes`, keeping room for a close after it.
    bool room_for(std::uint64_t bytes) const { return board_.untaken_before(now()) + bytes + kHeadBytes <= kRingBytes; }

    // The link carries one byte after the other at the descriptor's rate:
    // the tick at which a message of `size` bytes has arrived.
    std::uint64_t schedule(std::size_t size) {
        std::uint64_t start = now() * kNsPerTick;
        if (board_.busy_until() > start) start = board_.busy_until();
        std::uint64_t bits = static_cast<std::uint64_t>(size) * kBitsPerByte * 1000000000u;
        std::uint64_t end = start + (bits + rate_ - 1) / rate_;
        board_.set_busy_until(end);
        return (end + kNsPerTick - 1) / kNsPerTick;
    }

    // The room check keeps the ring from filling; should it be full all the
    // same, the message is lost rather than written over another.
    bool put(Kind kind, std::uint64_t at, const std::uint8_t *data, std::uint32_t size) {
        if (!board_.put(kind, at, data, size)) {
            trace("serial: no room in the link; the message is lost");
            return false;
        }
        sent_ = true;
        return true;
    }

    // Drops what arrived and was not taken, and the other's messages up to
    // ring position `upto`.
    void withdraw(Inbox &in, std::uint64_t upto, const char *why) {
        std::uint64_t bytes = in.bytes.size(), records = in.records.size();
        std::uint64_t storage = inbox_storage(in);
        for (std::uint64_t p = board_.read_position(); p < upto;) {
            MessageHead h = board_.head_at(p);
            if (h.kind == static_cast<std::uint32_t>(Kind::Byte)) ++bytes;
            if (h.kind == static_cast<std::uint32_t>(Kind::Record)) ++records;
            storage += cost(h);
            p += cost(h);
        }
        if (bytes || records)
            trace("serial: the %s sent %llu byte(s) and %llu record(s) that were not taken; %s, so they are withdrawn",
                  other(), static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(records), why);
        in = Inbox{};
        board_.consume_to(upto);
        board_.note_taken(storage, now());
    }

    Board &board_;
    std::uint64_t rate_;
    bool sent_ = false;  // something was sent since the link opened or last closed
    bool other_over_ = false;
};

struct Link {
    bool created = false;
    bool open = false;
    std::uint64_t rate = kDefaultRate;  // bit/s, from the descriptor of the create
    std::unique_ptr<Board> board;       // the link between the consoles of a gpsim run, or null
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

std::unique_ptr<Wire> make_wire() {
    Link &l = state();
    if (test_peer().attached) return std::make_unique<TestWire>();
    if (l.board) return std::make_unique<BoardWire>(*l.board, l.rate);
    return std::make_unique<AirWire>();
}

// The link must be open, since the wire is used without a test.
void pump() {
    Link &l = state();
    l.wire->pump(l.inbox);
}

void close_link(const char *why) {
    Link &l = state();
    if (!l.open) return;
    pump();
    std::uint64_t storage = inbox_storage(l.inbox);
    trace("serial: link closed%s; dropped %zu byte(s) and %zu record(s) not taken", why, l.inbox.bytes.size(),
          l.inbox.records.size());
    l.wire->took(storage);
    l.wire->closing();
    l.inbox = Inbox{};
    l.wire.reset();
    l.open = false;
}

// Uses up one planned failure: a count of 2 fails the next two calls and lets the third through.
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
    // Opening an open link succeeds and keeps its wire and inbox. Planned failures were taken
    // above, so they hit this case too.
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
    // Only the low eight bits travel: 0x141 is sent as 0x41.
    std::uint8_t b = static_cast<std::uint8_t>(value);
    if (!l.open) {
        trace("serial: byte 0x%02X not sent: the link is not open", b);
        return 0;
    }
    if (take_failure(test_peer().fail_sends)) {
        trace("serial: byte 0x%02X not sent (test)", b);
        return 0;
    }
    // The program gets 1 for a byte that went out, even if nobody hears it, and 0 for one it may
    // try again.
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
    l.wire->took(kByteCost);
    trace("serial: received byte 0x%02X", *out);
    return 1;
}

bool record_arguments_fit(const void *record, int length, const char *what) {
    if (!state().open) {
        trace("serial: record %s refused: the link is not open", what);
        return false;
    }
    // Both directions take 1 to GP_COMM_RECORD_MAX bytes. A refusal shows only in the trace,
    // because the record operations return nothing.
    if (!record || length <= 0 || length > GP_COMM_RECORD_MAX) {
        trace("serial: record %s refused: %d bytes at %p", what, length, record);
        return false;
    }
    return true;
}

void op_record_send(const void *record, int length) {
    if (!record_arguments_fit(record, length, "send")) return;
    Link &l = state();
    auto r = l.wire->send_record(static_cast<const std::uint8_t *>(record), static_cast<std::size_t>(length));
    trace("serial: sent a record of %d bytes%s", length, r == SendResult::Unheard ? "; no peer hears it" : "");
}

// Waits, in console time, for the next record; one of another length than
// asked for is refused and the buffer is left as it was.
void op_record_receive(void *record, int length) {
    Link &l = state();
    if (!record_arguments_fit(record, length, "receive")) return;
    // A receive that no record can end any more goes on, as on the console,
    // until a limit of the run ends it; the message then says why.
    const std::string receive = l.wire->waiting("record receive");
    std::string waited = receive + " waited for a record from the " + l.wire->other();
    bool hopeless = false;
    for (;;) {
        pump();
        if (!l.inbox.records.empty()) break;
        if (const char *why = l.wire->no_record_can_come(); why && !hopeless) {
            hopeless = true;
            waited += std::string(", which none can end: ") + why;
            trace("serial: %s", (receive + " waits for a record that cannot come: " + why).c_str());
        }
        spend_tick(waited);
    }
    std::vector<std::uint8_t> r = std::move(l.inbox.records.front());
    l.inbox.records.pop_front();
    l.wire->took(record_cost(r.size()));
    if (r.size() != static_cast<std::size_t>(length)) {
        trace("serial: a record of %zu bytes refused: %d asked for; nothing written", r.size(), length);
        return;
    }
    std::memcpy(record, r.data(), r.size());
    trace("serial: received a record of %zu bytes", r.size());
}

// Entries the service does not offer end the program.
template <int N>
void op_unused() {
    // The number is part of the template, as a called entry is not told which place of the table
    // it was reached through.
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
    // The table holds a single function type, so a caller must cast an entry back to its real type
    // before the call. The static_cast at each use makes the compiler check the signature first.
    return reinterpret_cast<GpCommFn>(f);
}

void fill_table(GpCommOps *ops) {
    // Has to come first: it writes every entry, and the offered operations then replace theirs.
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
    // All bytes get the same time and keep their order. They are added behind what is already
    // pending.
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
// Also detaches the peer and drops its callback and its planned failures, along with both queues.
void reset_test_peer() { peer_storage() = TestPeer{}; }

bool created() { return state().created; }
bool is_open() { return state().open; }

void begin_program() {
    Link &l = state();
    l.created = false;
    l.open = false;
    l.wire.reset();
    l.inbox = Inbox{};
    std::string problem;
    l.board = Board::from_environment(&problem);
    if (!problem.empty()) trace("serial: %s; the link has no peer", problem.c_str());
}

void clock_moved(std::uint64_t t) {
    Link &l = state();
    if (l.board) l.board->publish_clock(t);
}

void finish_program() {
    Link &l = state();
    if (l.open) close_link(" at the program's end");
    l.created = false;
    l.board.reset();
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
    link::Link &l = link::state();
    l.created = true;
    const u32 *w = desc->word;
    l.rate = w[GP_COMM_WORD_RATE] ? w[GP_COMM_WORD_RATE] : link::kDefaultRate;
    trace("serial: created (descriptor %u %u %u %u %u %u %u %u)", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    return 0;
}

GPAPI int GpCommDelete(GpCommDesc *) {
    // Succeeds without an earlier create as well. An open link is closed first, so the program
    // need not do it.
    link::Link &l = link::state();
    if (l.open) link::close_link(" by its release");
    if (l.created) trace("serial: released");
    l.created = false;
    return 0;
}
