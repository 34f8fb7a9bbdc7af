// Attachment of the lasting state, program life, trace and journal.
#include "gphost/layer.hpp"

#include <cstdarg>
#include <cstring>

#include "gphost/heap.hpp"
#include "gphost/link.hpp"

namespace gphost {
namespace {

LastingState *g_state = nullptr;
std::FILE *g_trace = nullptr;

LastingState &fallback_state() {
    // Made on first use and never deleted, so it can still be used while other statics are
    // destroyed at exit.
    static LastingState *s = [] {
        auto *p = new LastingState;
        init_lasting_state(p);
        return p;
    }();
    return *s;
}

// The values of a console just switched on that are not 0.
void set_power_on_values(LastingState *s) {
    s->magic = kStateMagic;
    s->version = kStateVersion;
    s->bios.heap_bytes = heap::kDefaultArena;
    s->keys.idle_limit = 10000;
    std::memset(s->e2prom, 0xFF, sizeof s->e2prom);
    s->lcd.mode_bits = 8;
    s->lcd.shown_page = 0;
}

// Clears the bytes from `from` up to `to`.
void clear_span(void *from, void *to) {
    auto *a = static_cast<unsigned char *>(from);
    std::memset(a, 0, static_cast<std::size_t>(static_cast<unsigned char *>(to) - a));
}

}  // namespace

void init_lasting_state(LastingState *s) {
    std::memset(s, 0, sizeof *s);
    set_power_on_values(s);
}

// The memory must already be all zero; only the values that differ from that are written, which
// leaves the rest of a large block untouched.
void init_zeroed_lasting_state(LastingState *s) { set_power_on_values(s); }

// Clears everything except the three big arrays: steps, shot names and LCD pages. Their old
// contents stay, but the script's counts become 0. The spans rely on the members lying in this
// order; if one moved, clear_span would get an end before its start and a huge length.
void reset_lasting_state(LastingState *s) {
    KeyScriptState &k = s->keys;
    LcdState &l = s->lcd;
    clear_span(s, k.steps);
    clear_span(k.steps + kMaxKeySteps, k.shot_names);
    clear_span(k.shot_names + kMaxShots, l.pages);
    clear_span(l.pages + 2, s + 1);
    set_power_on_values(s);
}

LastingState &lasting() { return g_state ? *g_state : fallback_state(); }
void attach(LastingState *s) { g_state = s; }

// Does not return: the reason is stored in the lasting state before the throw. A null message
// leaves end_message as it was, which begin_program emptied.
void end_program(EndReason reason, const char *message) {
    BiosState &b = lasting().bios;
    b.end_reason = reason;
    if (message) {
        std::strncpy(b.end_message, message, sizeof b.end_message - 1);
        b.end_message[sizeof b.end_message - 1] = '\0';
    }
    throw ProgramEnd{reason};
}

void begin_program(const char *program_name) {
    LastingState &s = lasting();
    // The caller may pass the state's own buffer, and strncpy must not copy a string onto itself.
    if (program_name != s.bios.program) {
        std::strncpy(s.bios.program, program_name, sizeof s.bios.program - 1);
        s.bios.program[sizeof s.bios.program - 1] = '\0';
    }
    s.bios.end_reason = EndReason::None;
    s.bios.end_message[0] = '\0';
    s.bios.programs_run++;
    heap::reset(static_cast<std::size_t>(s.bios.heap_bytes));
    reset_locks();
    std::string error;
    // A flash that does not load is only traced; the program starts all the same.
    if (!load_flash(&error)) trace("flash: %s", error.c_str());
    card::begin_program();
    lcd::begin_program();
    sound::begin_program();
    link::begin_program();
    trace("start %s path=\"%s\"", s.bios.program, s.bios.running_path);
}

// Ends link, sound, lcd and card in the reverse of the order begin_program started them. Locks
// still held are reported, not released; reset_locks at the next start deals with them.
void finish_program() {
    link::finish_program();
    sound::finish_program();
    if (modplay::finish_program) modplay::finish_program();
    lcd::finish_program();
    card::finish_program();
    for (int n = 0; n < 8; ++n)
        if (lock_depth(n) != 0) trace("locks: lock %d left at depth %d", n, lock_depth(n));
}

bool tracing() { return lasting().output.trace != 0; }
void set_trace_stream(std::FILE *stream) { g_trace = stream; }

void trace(const char *format, ...) {
    if (!tracing()) return;
    std::FILE *out = g_trace ? g_trace : stdout;
    std::fprintf(out, "[%10u] ", lasting().time.tick);
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fputc('\n', out);
}

Journal &journal() {
    static Journal j;
    return j;
}

}  // namespace gphost
