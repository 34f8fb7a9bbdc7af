// Virtual time and scripted keys. Every call of GpTickCountGet and
// GpKeyGetEx advances the clock by one tick (1 ms of console time), so
// every busy wait ends; named screenshots and the end of the script fall
// due as run time passes them.
#include "console/bios.h"
#include "gphost/layer.hpp"
#include "gphost/link.hpp"

namespace gphost {
namespace {

std::uint64_t script_last_moment(const KeyScriptState &k) {
    std::uint64_t last = 0;
    if (k.event_count) last = k.events[k.event_count - 1].end;
    if (k.shot_count && k.shots[k.shot_count - 1].at > last) last = k.shots[k.shot_count - 1].at;
    return last;
}

void advance() {
    LastingState &s = lasting();
    s.time.tick++;
    std::uint64_t t = ++s.time.elapsed;
    link::clock_moved(t);
    KeyScriptState &k = s.keys;
    while (k.shot_cursor < k.shot_count && k.shots[k.shot_cursor].at <= t) {
        lcd::take_shot(k.shots[k.shot_cursor].name);
        k.shot_cursor++;
    }
    if (k.has_end) {
        if (t >= k.script_end) end_program(EndReason::ScriptOver, "the key script ended the run");
    } else if (k.idle_limit && t >= script_last_moment(k) + k.idle_limit) {
        end_program(EndReason::ScriptOver, "the key script has run out");
    }
    if (s.time.max_ticks && t >= s.time.max_ticks) end_program(EndReason::TickLimit, "tick limit reached");
}

}  // namespace

std::uint32_t scripted_keys(std::uint64_t t) {
    KeyScriptState &k = lasting().keys;
    while (k.event_cursor < k.event_count && k.events[k.event_cursor].end <= t) k.event_cursor++;
    if (k.event_cursor < k.event_count && k.events[k.event_cursor].start <= t) return k.events[k.event_cursor].keys;
    return 0;
}

}  // namespace gphost

GPAPI u32 GpTickCountGet(void) {
    u32 now = gphost::lasting().time.tick;
    gphost::advance();
    return now;
}

GPAPI void GpKeyGetEx(u32 *key) {
    u32 k = gphost::scripted_keys(gphost::lasting().time.elapsed);
    if (key) *key = k;
    gphost::advance();
}
