// The link board of a two-console gpsim run: shared memory that every
// process of both consoles maps. It holds each console's clock (run time in
// ticks, published at every tick), whether its run is over, and what each
// console sends to the other: a ring of messages, each seen by the other
// console from a given tick on.
//
// What the board guarantees: a console that reads the link at its tick t
// first waits (in real time) until the other console's clock has reached t
// or the other's run is over. Everything the other sends from then on is
// stamped with a later tick than t, so what is there to read at t is the
// same however the host runs the two processes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace gphost::link {

constexpr const char *kBoardFdEnv = "GPSIM_LINK_FD";      // the board's memory (a file descriptor)
constexpr const char *kBoardSideEnv = "GPSIM_LINK_SIDE";  // 0: the main console, 1: the peer console

// Link storage of one console's sends: what it sent and the other console
// has not taken fits in here, with room kept for one close.
constexpr std::uint64_t kRingBytes = 1u << 18;

enum class Kind : std::uint32_t { Byte = 1, Record = 2, Close = 3 };

struct MessageHead {
    std::uint64_t at;    // the tick from which the other console sees it
    std::uint32_t kind;  // Kind
    std::uint32_t size;  // bytes that follow
};
constexpr std::uint64_t kHeadBytes = sizeof(MessageHead);
constexpr std::uint64_t cost(const MessageHead &h) { return kHeadBytes + h.size; }

// What a console can know of the other's clock.
struct OtherClock {
    bool over = false;        // the other's run has ended
    std::uint64_t clock = 0;  // its run time (final when over)
};

struct BoardMemory;

// One console's end of the board.
class Board {
public:
    // A new board (gpsim, before it starts the peer console); side 0.
    static std::unique_ptr<Board> create(std::string *error);
    // The board of the gpsim run this program belongs to, or null when
    // the environment names none (*problem says why when it names a bad one).
    static std::unique_ptr<Board> from_environment(std::string *problem);
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    int fd() const { return fd_; }
    int side() const { return side_; }
    void set_side(int side) { side_ = side & 1; }
    // Names this board and side in the environment, for the programs.
    void name_in_environment() const;

    // ---- This console's clock ----
    void publish_clock(std::uint64_t t);
    // This console's run is over at run time t.
    void mark_over(std::uint64_t t);
    // The other console's run is over where its clock stands (for a
    // supervisor whose peer died). Safe in a signal handler.
    void mark_other_over();

    // Returns once the other console's clock has reached t or its run is over.
    OtherClock wait_for_other(std::uint64_t t) const;

    // ---- Sending ----
    // Ring bytes this console sent that the other had not taken before
    // tick t; call after wait_for_other(t).
    std::uint64_t untaken_before(std::uint64_t t) const;
    // Appends a message; false when it does not fit (the caller checks room).
    bool put(Kind kind, std::uint64_t at, const std::uint8_t *data, std::uint32_t size);
    // Where this console's outgoing link is busy until, in nanoseconds of
    // run time (the next transfer starts there at the earliest).
    std::uint64_t busy_until() const;
    void set_busy_until(std::uint64_t ns);

    // ---- Receiving: the other console's ring ----
    std::uint64_t read_position() const;
    std::uint64_t write_position() const;
    MessageHead head_at(std::uint64_t pos) const;
    void payload_at(std::uint64_t pos, const MessageHead &h, std::uint8_t *out) const;
    void consume_to(std::uint64_t pos);
    // This console took (or dropped) `bytes` of ring storage at tick t.
    void note_taken(std::uint64_t bytes, std::uint64_t t);

private:
    Board(int fd, BoardMemory *memory, int side) : fd_(fd), memory_(memory), side_(side) {}
    int fd_;
    BoardMemory *memory_;
    int side_;
};

}  // namespace gphost::link
