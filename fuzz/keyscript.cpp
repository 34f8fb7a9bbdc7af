// gpsim's key scripts: the parser on any text. An accepted script must be
// a timeline: key events in order that never overlap nor end before they
// start, shots in order, the end after both; written out again as a
// script of "at", "hold", "shot" and "end" lines it must read back the
// same. A refused one names a line of the text and changes nothing.
#include <algorithm>
#include <cstring>
#include <memory>

#include "check.hpp"
#include "console.hpp"
#include "gphost/keyscript.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=4096");

namespace {

using namespace fuzzrig;
using gphost::KeyScriptState;

void check_timeline(const KeyScriptState &k) {
    std::uint64_t last = 0;
    for (std::uint32_t i = 0; i < k.event_count; ++i) {
        const gphost::KeyEvent &e = k.events[i];
        FUZZ_CHECK(e.start >= last && e.end >= e.start, "event %u runs from %llu to %llu after %llu", i,
                   static_cast<unsigned long long>(e.start), static_cast<unsigned long long>(e.end),
                   static_cast<unsigned long long>(last));
        last = e.end;
    }
    std::uint64_t shot = 0;
    for (std::uint32_t i = 0; i < k.shot_count; ++i) {
        FUZZ_CHECK(k.shots[i].at >= shot && has_nul(k.shots[i].name, sizeof k.shots[i].name), "shot %u", i);
        shot = k.shots[i].at;
    }
    if (k.has_end) FUZZ_CHECK(k.script_end >= last && k.script_end >= shot, "the end comes before the script's last moment");
}

// The script as "at" lines and the commands that need no cursor of their
// own, in time order (at one moment shots before keys).
std::string written_out(const KeyScriptState &k) {
    std::string s;
    std::uint32_t e = 0, h = 0;
    while (e < k.event_count || h < k.shot_count) {
        if (h < k.shot_count && (e == k.event_count || k.shots[h].at <= k.events[e].start)) {
            s += "at " + std::to_string(k.shots[h].at) + "\nshot " + k.shots[h].name + "\n";
            ++h;
        } else {
            const gphost::KeyEvent &ev = k.events[e++];
            s += "at " + std::to_string(ev.start) + "\nhold " + std::to_string(ev.keys) + " " +
                 std::to_string(ev.end - ev.start) + "\n";
        }
    }
    if (k.has_end) s += "at " + std::to_string(k.script_end) + "\nend\n";
    return s;
}

bool same_script(const KeyScriptState &a, const KeyScriptState &b) {
    if (a.event_count != b.event_count || a.shot_count != b.shot_count || a.has_end != b.has_end) return false;
    if (a.has_end && a.script_end != b.script_end) return false;
    for (std::uint32_t i = 0; i < a.event_count; ++i)
        if (a.events[i].start != b.events[i].start || a.events[i].end != b.events[i].end ||
            a.events[i].keys != b.events[i].keys)
            return false;
    for (std::uint32_t i = 0; i < a.shot_count; ++i)
        if (a.shots[i].at != b.shots[i].at || std::strcmp(a.shots[i].name, b.shots[i].name) != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static auto *state = new KeyScriptState;
    static auto *again = new KeyScriptState;
    const std::string text(reinterpret_cast<const char *>(data), size);
    // What a refused script must leave as it is.
    state->event_count = 7;
    state->shot_count = 5;
    state->has_end = 1;
    state->idle_limit = 1234;
    std::string error;
    if (!gphost::parse_key_script(text, state, &error)) {
        FUZZ_CHECK(state->event_count == 7 && state->shot_count == 5 && state->has_end == 1 && state->idle_limit == 1234,
                   "a refused script changed the state (%s)", error.c_str());
        unsigned line = 0;
        FUZZ_CHECK(std::sscanf(error.c_str(), "line %u: ", &line) == 1 && line >= 1 &&
                       line <= std::count(text.begin(), text.end(), '\n') + 1u,
                   "the message \"%s\" names no line of the script", error.c_str());
        return 0;
    }
    FUZZ_CHECK(state->idle_limit == 1234, "the idle limit changed to %llu",
               static_cast<unsigned long long>(state->idle_limit));
    check_timeline(*state);
    std::string out = written_out(*state);
    FUZZ_CHECK(gphost::parse_key_script(out, again, &error), "the script written out is refused: %s", error.c_str());
    FUZZ_CHECK(same_script(*state, *again), "the script written out reads back differently:\n%s", out.c_str());
    return 0;
}
