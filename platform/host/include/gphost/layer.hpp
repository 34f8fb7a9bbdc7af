// The console layer's own interface on the PC: which console is attached,
// how a program ends, the trace and the journal of what programs did.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gphost/state.hpp"

namespace gphost {

// The lasting state of the console the layer works on.
LastingState &lasting();
// Makes *s the console's lasting state (it stays owned by the caller).
void attach(LastingState *s);

// Thrown to leave a console program from deep inside it: GpAppExit, an
// accepted start, the end of the key script. The runner (or the test
// harness) catches it; console code never does.
struct ProgramEnd {
    EndReason reason;
};
[[noreturn]] void end_program(EndReason reason, const char *message = nullptr);

// Called before a program's GpMain and after it ended: per-program state
// (heap, open files, mixer, locks) starts fresh, lasting state stays.
void begin_program(const char *program_name);
void finish_program();

// Trace: one line a call, with the tick, on the trace stream (standard
// output unless set) when the run traces.
bool tracing();
void set_trace_stream(std::FILE *stream);
void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));

// What the programs of this process did, for tests.
struct ExecRecord {
    bool accepted = false;
    std::string program;             // host program named by the image's marker
    bool path_null = false;
    std::string path;                // path argument
    std::string path_set;            // last GpAppPathSet text since the previous start
    bool path_set_called = false;
    std::uint32_t length_word = 0;
    std::vector<std::uint8_t> image; // copy of the image behind the length word, when its size is known
                                     // (and the journal keeps images)
    bool image_size_known = false;
    ClockSetting clock{};            // clock in force at the call
    std::size_t blocks_live = 0;     // heap blocks held at the call
    std::size_t files_open = 0;      // card files open at the call
    std::uint32_t tick = 0;
};
struct PathSetRecord {
    std::string path;
    int length;
};
struct TextRecord {
    std::string text;
    int x, y, colour, page;
    std::uint32_t tick;
};
struct FlipRecord {
    int page;
    std::uint32_t tick;
};
struct PlayRecord {
    std::vector<std::uint8_t> samples;
    int length, repeat;
    int channel;                     // -1: no free channel, dropped
    std::uint32_t tick;
};
struct PcmInitRecord {
    int rate, bits;
    std::uint32_t tick;
};
struct FileRecord {
    std::string op;                  // "create", "write", "remove", "open-failed", ...
    std::string path;
    std::uint32_t bytes;
    std::uint32_t tick;
};
struct E2promRecord {
    bool write;
    int address, length;
    bool lock2_held;
    int result;
};
struct LockRecord {
    bool lock;
    int number;
};
struct Journal {
    std::vector<ExecRecord> execs;
    std::vector<PathSetRecord> path_sets;
    std::vector<ClockSetting> clock_changes;
    int exits = 0;
    std::vector<TextRecord> texts;
    std::vector<FlipRecord> flips;
    std::vector<PlayRecord> plays;
    std::vector<PcmInitRecord> pcm_inits;
    std::vector<FileRecord> files;
    std::vector<E2promRecord> e2prom;
    std::vector<LockRecord> locks;
    // ExecRecord::image is filled: off in a program of a gpsim run, whose
    // journal nobody reads (an image may be hundreds of kilobytes).
    bool keep_images = true;
    void clear() { *this = Journal(); }
};
Journal &journal();

// Locks held now (a count per number); a program should end with none.
int lock_depth(int number);
void reset_locks();

// E2PROM fault injection for tests: the next n reads or writes fail.
void e2prom_fail_reads(int n);
void e2prom_fail_writes(int n);

// Flash: loads the image named in the lasting state (or leaves flash erased).
bool load_flash(std::string *error);
// Replaces the flash contents (tests); bytes beyond the given ones read 0xFF.
void set_flash(const std::vector<std::uint8_t> &image);

// Key script: the key word held at run time t; `read` tells that the
// program reads it now (a press is then let go once its 300 ticks are over).
std::uint32_t scripted_keys(std::uint64_t t, bool read = false);
// Lets console time pass, tick by tick, until run time (ticks since the
// run began) run_time, as a wait of the console would.
void pass_time_until(std::uint64_t run_time);

// Hooks of the layer's parts, called by begin_program/finish_program.
namespace card { void begin_program(); void finish_program(); std::size_t open_files(); }
namespace lcd { void begin_program(); void finish_program(); void take_shot(const char *name); }
namespace sound { void begin_program(); void finish_program(); }
// The MOD player library is linked only into programs that play MOD files:
// null elsewhere.
namespace modplay { [[gnu::weak]] void finish_program(); }

}  // namespace gphost
