// Virtual time and scripted keys. Every call of GpTickCountGet and
// GpKeyGetEx advances the clock by one tick (1 ms of console time), so
// every busy wait ends. The key script is followed as run time passes:
// its screenshots and its end fall due, and a press lasts until the
// program has read its keys.
#include <string>

#include "console/bios.h"
#include "gphost/keyscript.hpp"
#include "gphost/layer.hpp"
#include "gphost/link.hpp"

namespace gphost {
namespace {

std::uint64_t add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

std::string line_of(const KeyStep &s) { return " (line " + std::to_string(s.line) + ")"; }

// Ends the run when the script has been over for the idle limit, or when
// the press under way has waited that long for a program that reads no
// keys.
void check_idle(const KeyScriptState &k, std::uint64_t t) {
    if (!k.idle_limit) return;
    if (k.step >= k.step_count) {
        if (t < add(k.step_start, k.idle_limit)) return;
        std::string n = std::to_string(k.idle_limit);
        std::string why = !k.given ? "no key script was given, and the program went on for " + n + " ticks"
                                   : "the key script ran out at tick " + std::to_string(k.step_start) +
                                         ", and the program went on for " + n + " more";
        end_program(EndReason::ScriptOver, why.c_str());
    }
    const KeyStep &s = k.steps[k.step];
    if (s.kind == KeyStepKind::Press && !k.press_read &&
        t >= add(add(k.step_start, kPressHoldTicks), k.idle_limit)) {
        std::string why = "the program did not read the keys of 'press " + key_names(s.keys) + "'" + line_of(s) +
                          " in " + std::to_string(kPressHoldTicks + k.idle_limit) + " ticks";
        end_program(EndReason::ScriptOver, why.c_str());
    }
}

// Moves the script's cursor over every step that is over at run time t,
// taking the screenshots it passes. An `end` reached ends the run.
void follow_script(std::uint64_t t) {
    KeyScriptState &k = lasting().keys;
    while (k.step < k.step_count) {
        const KeyStep &s = k.steps[k.step];
        std::uint64_t over = k.step_start;
        switch (s.kind) {
            case KeyStepKind::Wait:
            case KeyStepKind::Hold: over = add(k.step_start, s.ticks); break;
            case KeyStepKind::At: over = s.ticks > k.step_start ? s.ticks : k.step_start; break;
            case KeyStepKind::Press:
                if (!k.press_read) return;
                over = add(k.press_release, kPressReleaseTicks);
                break;
            case KeyStepKind::Shot: lcd::take_shot(k.shot_names[s.shot]); break;
            case KeyStepKind::End: {
                std::string why = "the key script's 'end'" + line_of(s) + " ended the run";
                end_program(EndReason::ScriptOver, why.c_str());
            }
        }
        if (t < over) return;
        k.step++;
        k.step_start = over;
        k.press_read = 0;
        k.press_release = 0;
    }
}

void advance() {
    LastingState &s = lasting();
    s.time.tick++;
    std::uint64_t t = ++s.time.elapsed;
    link::clock_moved(t);
    follow_script(t);
    check_idle(s.keys, t);
    if (s.time.max_ticks && t >= s.time.max_ticks) end_program(EndReason::TickLimit, "tick limit reached");
}

}  // namespace

std::uint32_t scripted_keys(std::uint64_t t, bool read) {
    follow_script(t);
    KeyScriptState &k = lasting().keys;
    if (k.step >= k.step_count || t < k.step_start) return 0;
    const KeyStep &s = k.steps[k.step];
    if (s.kind == KeyStepKind::Hold) return s.keys;
    if (s.kind != KeyStepKind::Press) return 0;
    if (k.press_read) return t < k.press_release ? s.keys : 0;
    if (read) {
        // Held for its 300 ticks, and past the first read.
        std::uint64_t least = add(k.step_start, kPressHoldTicks);
        k.press_read = 1;
        k.press_release = t + 1 > least ? t + 1 : least;
    }
    return s.keys;
}

void pass_time_until(std::uint64_t run_time) {
    while (lasting().time.elapsed < run_time) advance();
}

}  // namespace gphost

GPAPI u32 GpTickCountGet(void) {
    u32 now = gphost::lasting().time.tick;
    gphost::advance();
    return now;
}

GPAPI void GpKeyGetEx(u32 *key) {
    u32 k = gphost::scripted_keys(gphost::lasting().time.elapsed, key != nullptr);
    if (key) *key = k;
    gphost::advance();
}
