// The console's lasting state: what survives a program change on the real
// console (flash contents aside, which are read from the image file). In a
// gpsim run it lives in a file that every program of the run maps; in the
// in-process harness it lives in plain memory. Plain data only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gphost {

constexpr std::uint32_t kStateMagic = 0x47505354;  // "GPST"
constexpr std::uint32_t kStateVersion = 1;

constexpr std::size_t kPathText = 256;     // console path texts
constexpr std::size_t kHostPath = 1024;    // host file names
constexpr std::size_t kProgramName = 64;
constexpr std::size_t kE2promSize = 4096;
constexpr std::size_t kLcdPageBytes = 320 * 240 * 2;  // large enough for 16-bit mode
constexpr std::size_t kMaxKeySteps = 16384;
constexpr std::size_t kMaxShots = 512;
constexpr std::size_t kShotName = 64;
constexpr std::size_t kChipIdArea = 256;

struct ClockSetting {
    std::int32_t hz;
    std::int32_t pll;
    std::int32_t divider;
};

// One command of a key script, in the order of the script. Its run time
// is known only when the command before it is over: a press lasts until
// the program has read its keys.
enum class KeyStepKind : std::uint32_t { Wait, Hold, Press, Shot, At, End };
struct KeyStep {
    KeyStepKind kind;
    std::uint32_t keys;            // Hold, Press
    std::uint64_t ticks;           // Wait, Hold: length; At: run time
    std::uint32_t shot;            // Shot: index into KeyScriptState::shot_names
    std::uint32_t line;            // line of the script
};

enum class EndReason : std::uint32_t {
    None = 0,
    Exit,          // GpAppExit
    Executed,      // GpAppExecute accepted a block with a program marker
    External,      // GpAppExecute on a real console program: reported, run over
    ScriptOver,    // the key script ended the run (end_message says how)
    TickLimit,     // the run's tick limit was reached
    Error,         // a fault of the run (message in end_message)
};

// What the last accepted start handed over.
struct StartReport {
    char program[kProgramName];   // host program named by the marker, or empty
    char path[kPathText];         // path argument of GpAppExecute ("" for null)
    std::uint8_t path_null;
    std::uint32_t length_word;
    std::uint64_t image_size;     // bytes of image behind the length word, if known
    std::uint8_t image_size_known;
    char sha256[65];              // of the image, hex
};

struct BiosState {
    char running_path[kPathText];  // the text the bios keeps for the running program
    char pending_path[kPathText];  // last GpAppPathSet since the last start
    std::uint8_t pending_path_set;
    ClockSetting clock;            // in force; hz 0 = not changed since power-on
    std::uint32_t starts_to_fail;  // starts still to refuse; UINT32_MAX = all
    std::uint64_t heap_bytes;      // heap of each program
    char program[kProgramName];    // host program running now
    std::uint32_t programs_run;
    EndReason end_reason;
    char end_message[256];
    StartReport last_start;
};

struct TimeState {
    std::uint32_t tick;            // the counter GpTickCountGet returns next
    std::uint64_t elapsed;         // ticks since the run began (no wrap)
    std::uint64_t max_ticks;       // 0 = no limit
};

// A key script and where the run is in it. The script's cursor is the
// step under way; it began at step_start (run time, ticks since the run
// began).
struct KeyScriptState {
    std::uint8_t given;            // a script was given (it may hold no command)
    std::uint32_t step_count;
    KeyStep steps[kMaxKeySteps];
    std::uint32_t shot_count;
    char shot_names[kMaxShots][kShotName];
    std::uint32_t step;            // the step under way; step_count once the script is over
    std::uint64_t step_start;
    std::uint8_t press_read;       // the press under way: its keys were read...
    std::uint64_t press_release;   // ...and are let go at this run time
    std::uint64_t idle_limit;      // ticks of polling after the script before the run ends; 0 never
};

struct LcdState {
    std::uint8_t pages[2][kLcdPageBytes];
    std::uint32_t shown_page;
    std::uint32_t mode_bits;       // 8 or 16
    std::uint64_t flips;
    std::uint32_t shots_taken;
};

struct SoundState {
    std::uint64_t wav_frames;      // frames written to the WAV file so far
    std::int32_t pcm_rate;         // samples a second set by GpPcmInit; 0 = not set up
};

struct CardChipState {
    std::uint8_t maker;
    std::uint8_t device;
    std::uint8_t third;
    std::uint8_t id_area[kChipIdArea];
    std::uint8_t spare[8];
};

// Faults a test asks of the card (the n-th call of an operation fails).
enum CardOp : std::uint32_t { kCardOpen, kCardCreate, kCardRead, kCardWrite, kCardOps };

struct CardFault {
    std::uint64_t calls;           // calls of the operation so far
    std::uint64_t fail_from;       // the call number that fails first; 0 = none
    std::uint64_t fail_count;      // calls that fail from there; UINT64_MAX = all
};

struct CardState {
    std::uint8_t present;
    char dir[kHostPath];           // host directory that is the card's root
    std::uint8_t chip_set;         // 0: the chip is the layer's default chip
    CardChipState chip;
    std::uint8_t full;             // writes and creates fail: no room left
    CardFault faults[kCardOps];
};

struct OutputState {
    std::uint8_t trace;
    std::uint8_t shot_every_flip;
    char shots_dir[kHostPath];
    char wav_path[kHostPath];
    char programs_dir[kHostPath];  // host programs of a gpsim run ("" in-process)
};

struct LastingState {
    std::uint32_t magic;
    std::uint32_t version;
    BiosState bios;
    TimeState time;
    KeyScriptState keys;
    std::uint8_t e2prom[kE2promSize];
    char flash_path[kHostPath];    // firmware image in flash ("" = erased flash)
    LcdState lcd;
    SoundState sound;
    CardState card;
    OutputState output;
};

// Puts the state of a console just switched on into *s.
void init_lasting_state(LastingState *s);
// The same for a state that is all zero already (a fresh session): only
// the values that are not 0 are written, so its untouched pages stay
// unallocated.
void init_zeroed_lasting_state(LastingState *s);
// The same, but the LCD pages' pixels and the entries of the key script's
// event and shot tables stay as they are (their counts are 0): for a
// caller that starts many runs and writes what it needs of them anew.
void reset_lasting_state(LastingState *s);

}  // namespace gphost
