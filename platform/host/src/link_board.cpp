// The link board of a two-console gpsim run (gphost/link_board.hpp): a
// memory file that gpsim makes and every program of the run maps, the
// clocks, the waits on the other console's clock, and the rings.
#include "gphost/link_board.hpp"

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace gphost::link {

// One console's half: written by that console, except where said.
struct alignas(64) SideMemory {
    std::atomic<std::uint64_t> clock{0};
    // Nothing sets this back to 0, so once a side is over every later wait on it ends at once.
    std::atomic<std::uint32_t> over{0};
    std::atomic<std::uint32_t> wake{0};  // futex word, moved on when a waiter is to wake
    std::atomic<std::uint64_t> wanted{0};  // the tick the other console waits for; 0 none (theirs)
    std::atomic<std::uint64_t> busy_until{0};
    // written and consumed are running byte counts, not ring offsets. Their difference is the
    // space in use, and the mask turns either into an offset.
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> consumed{0};  // read position of the other console (theirs)
    // What the other console took of this ring, as its clock passed
    // (theirs; a sequence lock keeps the three together).
    std::atomic<std::uint32_t> take_seq{0};
    // consumed frees ring space, while these three record takes by console time, so the writer can
    // ask how full the ring was before a given tick.
    std::atomic<std::uint64_t> take_tick{0};     // tick of its last take
    std::atomic<std::uint64_t> taken_before{0};  // taken before that tick
    std::atomic<std::uint64_t> taken{0};         // taken in all
    std::uint8_t ring[kRingBytes];
};

struct BoardMemory {
    std::uint32_t magic = kMagic;
    std::uint32_t version = 1;
    SideMemory side[2];
    static constexpr std::uint32_t kMagic = 0x4750524C;  // "GPRL"
};

namespace {

constexpr std::uint64_t kMask = kRingBytes - 1;
static_assert((kRingBytes & kMask) == 0, "the ring is a power of two");
// Checks of the other's clock before a wait sleeps: it is often a step away.
constexpr int kSpins = 4000;

// The kernel needs the plain 32-bit word; this relies on the atomic having the same size and
// layout.
std::uint32_t *futex_word(std::atomic<std::uint32_t> &a) { return reinterpret_cast<std::uint32_t *>(&a); }

// The kernel sleeps only if the word still equals seen, so a wake that came just before is not
// lost. The result is ignored because the caller checks its condition again. The futex is not the
// private kind, as the two sides are separate processes.
void futex_wait(std::atomic<std::uint32_t> &a, std::uint32_t seen) {
    timespec limit{0, 20 * 1000 * 1000};  // a second look now and then, whatever happens
    syscall(SYS_futex, futex_word(a), FUTEX_WAIT, seen, &limit, nullptr, 0);
}

void futex_wake(std::atomic<std::uint32_t> &a) {
    syscall(SYS_futex, futex_word(a), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void wake_waiter(SideMemory &s) {
    // The word must change before the wake call: a waiter that has read it but is not yet asleep
    // then returns at once.
    s.wake.fetch_add(1);
    futex_wake(s.wake);
}

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Copies in up to two pieces. With 10 bytes left before the ring's end and n = 24, 10 go to the
// end and 14 to the start. n must not exceed kRingBytes.
void copy_in(SideMemory &s, std::uint64_t pos, const void *from, std::uint64_t n) {
    std::uint64_t at = pos & kMask, first = n < kRingBytes - at ? n : kRingBytes - at;
    std::memcpy(s.ring + at, from, first);
    if (n > first) std::memcpy(s.ring, static_cast<const std::uint8_t *>(from) + first, n - first);
}

void copy_out(const SideMemory &s, std::uint64_t pos, void *to, std::uint64_t n) {
    std::uint64_t at = pos & kMask, first = n < kRingBytes - at ? n : kRingBytes - at;
    std::memcpy(to, s.ring + at, first);
    if (n > first) std::memcpy(static_cast<std::uint8_t *>(to) + first, s.ring, n - first);
}

BoardMemory *map_board(int fd) {
    void *p = mmap(nullptr, sizeof(BoardMemory), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<BoardMemory *>(p);
}

}  // namespace

std::unique_ptr<Board> Board::create(std::string *error) {
    // Not closed on exec: the programs of the run find it by its number.
    int fd = static_cast<int>(syscall(SYS_memfd_create, "gpsim-link", 0));
    if (fd < 0 || ftruncate(fd, sizeof(BoardMemory)) != 0) {
        *error = std::string("cannot make the link between the consoles: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return nullptr;
    }
    BoardMemory *m = map_board(fd);
    if (!m) {
        *error = std::string("cannot map the link between the consoles: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // Puts the magic, version and starting values into the shared memory; from_environment refuses
    // a board without them.
    new (m) BoardMemory();
    return std::unique_ptr<Board>(new Board(fd, m, 0));
}

// Null has two meanings: with no descriptor named, *problem is left alone and there is simply no
// link; with a bad one, *problem says so.
std::unique_ptr<Board> Board::from_environment(std::string *problem) {
    const char *fd_text = std::getenv(kBoardFdEnv);
    const char *side_text = std::getenv(kBoardSideEnv);
    if (!fd_text || !*fd_text) return nullptr;
    char *end = nullptr;
    long fd = std::strtol(fd_text, &end, 10);
    struct stat st {};
    bool side_ok = side_text && (std::strcmp(side_text, "0") == 0 || std::strcmp(side_text, "1") == 0);
    // The size is checked before mapping, since touching mapped pages past the end of a file kills
    // the program with SIGBUS.
    if (*end || fd < 0 || fd > INT_MAX || !side_ok || fstat(static_cast<int>(fd), &st) != 0 ||
        !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != sizeof(BoardMemory)) {
        *problem = std::string(kBoardFdEnv) + "=" + fd_text + " " + kBoardSideEnv + "=" + (side_text ? side_text : "") +
                   " names no link between consoles";
        return nullptr;
    }
    BoardMemory *m = map_board(static_cast<int>(fd));
    if (!m || m->magic != BoardMemory::kMagic || m->version != 1) {
        if (m) munmap(m, sizeof(BoardMemory));
        *problem = std::string(kBoardFdEnv) + "=" + fd_text + " is no link between consoles of this gpsim";
        return nullptr;
    }
    return std::unique_ptr<Board>(new Board(static_cast<int>(fd), m, side_text[0] - '0'));
}

// Only the mapping goes. The descriptor stays open, so the next program of the run can still map
// the board by its number.
Board::~Board() { munmap(memory_, sizeof(BoardMemory)); }

void Board::name_in_environment() const {
    setenv(kBoardFdEnv, std::to_string(fd_).c_str(), 1);
    setenv(kBoardSideEnv, side_ ? "1" : "0", 1);
}

void Board::publish_clock(std::uint64_t t) {
    SideMemory &me = memory_->side[side_];
    // The clock is stored before wanted is read, while wait_for_other stores wanted before it
    // reads the clock again. With sequentially consistent order at least one side sees the other,
    // so no wait is missed.
    me.clock.store(t);
    // One wake for a wait, when the tick it waits for has come.
    std::uint64_t wanted = me.wanted.load();
    // The exchange to 0 claims the wait, so it gets one wake: with wanted at 500, clocks 498 and
    // 499 pass silently and 500 wakes.
    if (wanted && t >= wanted && me.wanted.compare_exchange_strong(wanted, 0)) wake_waiter(me);
}

void Board::mark_over(std::uint64_t t) {
    SideMemory &me = memory_->side[side_];
    // The final clock goes in before over, and wait_for_other reads them the other way round, so
    // whoever sees over also sees that clock.
    me.clock.store(t);
    me.over.store(1);
    wake_waiter(me);
}

// Set on the other console's behalf; its clock stays at the last tick it published.
void Board::mark_other_over() {
    SideMemory &other = memory_->side[side_ ^ 1];
    other.over.store(1);
    wake_waiter(other);
}

OtherClock Board::wait_for_other(std::uint64_t t) const {
    SideMemory &other = memory_->side[side_ ^ 1];
    auto ready = [&] { return other.over.load() != 0 || other.clock.load() >= t; };
    for (int i = 0; i < kSpins && !ready(); ++i) relax();
    while (!ready()) {
        // Stored anew on each round, because publish_clock may have set it back to 0.
        other.wanted.store(t ? t : 1);
        // Read before the second check: a wake after this point changes the word, and the futex
        // call then returns without sleeping.
        std::uint32_t seen = other.wake.load();
        if (ready()) break;
        futex_wait(other.wake, seen);
    }
    other.wanted.store(0);
    OtherClock c;
    c.over = other.over.load() != 0;
    c.clock = other.clock.load();
    return c;
}

// Bytes this console wrote that the other had not taken before tick t. With 300 written, 100 taken
// at tick 5 and 40 at tick 9, t = 10 gives 300 - 140 = 160 and t = 9 gives 300 - 100 = 200. Only
// the last take's tick is kept, so t should not lie before it.
std::uint64_t Board::untaken_before(std::uint64_t t) const {
    const SideMemory &me = memory_->side[side_];
    std::uint64_t tick, before, all;
    for (;;) {
        std::uint32_t s = me.take_seq.load(std::memory_order_acquire);
        // An odd number means note_taken is halfway through its change. The same even number
        // before and after the reads shows the three values belong together.
        if (s & 1) {
            relax();
            continue;
        }
        tick = me.take_tick.load(std::memory_order_relaxed);
        before = me.taken_before.load(std::memory_order_relaxed);
        all = me.taken.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (me.take_seq.load(std::memory_order_relaxed) == s) break;
    }
    return me.written.load() - (tick < t ? all : before);
}

bool Board::put(Kind kind, std::uint64_t at, const std::uint8_t *data, std::uint32_t size) {
    SideMemory &me = memory_->side[side_];
    MessageHead h{at, static_cast<std::uint32_t>(kind), size};
    std::uint64_t w = me.written.load(std::memory_order_relaxed);
    // Without room for the whole message nothing is written. The acquire pairs with consume_to, so
    // the space counted as free has already been read out.
    if (w + cost(h) - me.consumed.load(std::memory_order_acquire) > kRingBytes) return false;
    copy_in(me, w, &h, kHeadBytes);
    if (size) copy_in(me, w + kHeadBytes, data, size);
    // Published last, with release: a reader that sees the new position through write_position
    // also sees the head and payload below it.
    me.written.store(w + cost(h), std::memory_order_release);
    return true;
}

std::uint64_t Board::busy_until() const { return memory_->side[side_].busy_until.load(); }
void Board::set_busy_until(std::uint64_t ns) { memory_->side[side_].busy_until.store(ns); }

// These two positions and the readers below work on the other console's ring; put works on this
// one's.
std::uint64_t Board::read_position() const { return memory_->side[side_ ^ 1].consumed.load(); }
std::uint64_t Board::write_position() const {
    return memory_->side[side_ ^ 1].written.load(std::memory_order_acquire);
}

MessageHead Board::head_at(std::uint64_t pos) const {
    MessageHead h;
    copy_out(memory_->side[side_ ^ 1], pos, &h, kHeadBytes);
    return h;
}

void Board::payload_at(std::uint64_t pos, const MessageHead &h, std::uint8_t *out) const {
    if (h.size) copy_out(memory_->side[side_ ^ 1], pos + kHeadBytes, out, h.size);
}

// Gives the space back to the writer, so head and payload must be copied out first; put may
// overwrite them right after.
void Board::consume_to(std::uint64_t pos) { memory_->side[side_ ^ 1].consumed.store(pos, std::memory_order_release); }

// Called by the taking side alone, so plain loads and stores will do between the two sequence
// steps.
void Board::note_taken(std::uint64_t bytes, std::uint64_t t) {
    if (!bytes) return;
    SideMemory &other = memory_->side[side_ ^ 1];
    std::uint32_t s = other.take_seq.load(std::memory_order_relaxed);
    other.take_seq.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    std::uint64_t all = other.taken.load(std::memory_order_relaxed);
    // The first take at a new tick saves the total so far; further takes at the same tick add to
    // taken only.
    if (other.take_tick.load(std::memory_order_relaxed) != t) {
        other.taken_before.store(all, std::memory_order_relaxed);
        other.take_tick.store(t, std::memory_order_relaxed);
    }
    other.taken.store(all + bytes, std::memory_order_relaxed);
    other.take_seq.store(s + 2, std::memory_order_release);
}

}  // namespace gphost::link
