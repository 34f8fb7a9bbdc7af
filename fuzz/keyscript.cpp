// gpsim's key scripts: the parser on any text. An accepted script holds
// one step for each line with a command, in the order of the lines, of
// the kind the line names and with its line number; its planned times
// (a press at its shortest) never go past the largest tick nor back;
// its shots are numbered in order with names that end in a NUL; written
// out again, each step on its own line, it reads back the same. A refused
// one names a line of the text and changes nothing.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check.hpp"
#include "console.hpp"
#include "gphost/keyscript.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=4096");

namespace {

using namespace fuzzrig;
using gphost::KeyScriptState;
using gphost::KeyStep;
using gphost::KeyStepKind;

const char *kind_name(KeyStepKind kind) {
    switch (kind) {
        case KeyStepKind::Wait: return "wait";
        case KeyStepKind::Hold: return "hold";
        case KeyStepKind::Press: return "press";
        case KeyStepKind::Shot: return "shot";
        case KeyStepKind::At: return "at";
        case KeyStepKind::End: return "end";
    }
    return nullptr;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The first word of each line of the text, comments cut off ("" for a
// line with no command).
std::vector<std::string> first_words(const std::string &text) {
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = std::min(text.find('\n', from), text.size());
        std::string line = text.substr(from, end - from);
        line.erase(std::min(line.find('#'), line.size()));
        auto begin = std::find_if_not(line.begin(), line.end(), is_space);
        words.emplace_back(begin, std::find_if(begin, line.end(), is_space));
        from = end + 1;
    }
    return words;
}

void check_steps(const std::string &text, const KeyScriptState &k) {
    FUZZ_CHECK(k.step_count <= gphost::kMaxKeySteps && k.shot_count <= gphost::kMaxShots, "%u steps, %u shots",
               k.step_count, k.shot_count);
    const std::vector<std::string> words = first_words(text);
    std::uint32_t step = 0, shots = 0;
    unsigned __int128 cursor = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].empty()) continue;
        FUZZ_CHECK(step < k.step_count, "line %zu has no step", i + 1);
        const KeyStep &s = k.steps[step++];
        const char *name = kind_name(s.kind);
        FUZZ_CHECK(s.line == i + 1 && name && words[i] == name, "step %u (line %u) is not the '%s' of line %zu",
                   step - 1, s.line, words[i].c_str(), i + 1);
        if (s.kind == KeyStepKind::Hold || s.kind == KeyStepKind::Press)
            FUZZ_CHECK(s.keys != 0, "line %u holds no key", s.line);
        if (s.kind == KeyStepKind::Shot) {
            FUZZ_CHECK(s.shot == shots++ && s.shot < k.shot_count, "line %u takes shot %u", s.line, s.shot);
            const char *n = k.shot_names[s.shot];
            FUZZ_CHECK(has_nul(n, sizeof k.shot_names[0]) && n[0] != '.' && n[0] && !std::strpbrk(n, "/\\"),
                       "line %u names the shot \"%.64s\"", s.line, n);
        }
        if (s.kind == KeyStepKind::End) FUZZ_CHECK(step == k.step_count, "a step follows the end (line %u)", s.line);
        if (s.kind == KeyStepKind::At) {
            FUZZ_CHECK(s.ticks >= cursor, "line %u moves back to %llu", s.line, static_cast<unsigned long long>(s.ticks));
            cursor = s.ticks;
        }
        if (s.kind == KeyStepKind::Wait || s.kind == KeyStepKind::Hold) cursor += s.ticks;
        if (s.kind == KeyStepKind::Press) cursor += gphost::kPressHoldTicks + gphost::kPressReleaseTicks;
        FUZZ_CHECK(cursor <= UINT64_MAX, "the time passes the largest tick at line %u", s.line);
    }
    FUZZ_CHECK(step == k.step_count && shots == k.shot_count, "%u steps and %u shots for %u lines and %u shots",
               k.step_count, k.shot_count, step, shots);
}

// The script again, each step on the line it came from, keys as key words.
std::string written_out(const KeyScriptState &k) {
    std::string s;
    std::uint32_t line = 1;
    for (std::uint32_t i = 0; i < k.step_count; ++i) {
        const KeyStep &step = k.steps[i];
        for (; line < step.line; ++line) s += "\n";
        s += kind_name(step.kind);
        if (step.kind == KeyStepKind::Hold || step.kind == KeyStepKind::Press) s += " " + std::to_string(step.keys);
        // A name's ".png" is dropped when read, so the name is given with it.
        if (step.kind == KeyStepKind::Shot) s += std::string(" ") + k.shot_names[step.shot] + ".png";
        if (step.kind == KeyStepKind::Wait || step.kind == KeyStepKind::Hold || step.kind == KeyStepKind::At)
            s += " " + std::to_string(step.ticks);
        s += "\n";
        ++line;
    }
    return s;
}

bool same_step(const KeyStep &a, const KeyStep &b) {
    return a.kind == b.kind && a.keys == b.keys && a.ticks == b.ticks && a.shot == b.shot && a.line == b.line;
}

bool same_script(const KeyScriptState &a, const KeyScriptState &b) {
    if (a.step_count != b.step_count || a.shot_count != b.shot_count) return false;
    for (std::uint32_t i = 0; i < a.step_count; ++i)
        if (!same_step(a.steps[i], b.steps[i])) return false;
    for (std::uint32_t i = 0; i < a.shot_count; ++i)
        if (std::strcmp(a.shot_names[i], b.shot_names[i]) != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static auto *state = new KeyScriptState;
    static auto *again = new KeyScriptState;
    const std::string text(reinterpret_cast<const char *>(data), size);
    // What a refused script must leave as it is.
    state->given = 0;
    state->step_count = 7;
    state->shot_count = 5;
    state->step = 3;
    state->idle_limit = 1234;
    std::string error;
    if (!gphost::parse_key_script(text, state, &error)) {
        FUZZ_CHECK(state->given == 0 && state->step_count == 7 && state->shot_count == 5 && state->step == 3 &&
                       state->idle_limit == 1234,
                   "a refused script changed the state (%s)", error.c_str());
        unsigned line = 0;
        FUZZ_CHECK(std::sscanf(error.c_str(), "line %u: ", &line) == 1 && line >= 1 &&
                       line <= std::count(text.begin(), text.end(), '\n') + 1u,
                   "the message \"%s\" names no line of the script", error.c_str());
        return 0;
    }
    FUZZ_CHECK(state->given == 1 && state->step == 0 && state->step_start == 0 && state->idle_limit == 1234,
               "the script's cursor or idle limit is not as a new script's");
    check_steps(text, *state);
    const std::string out = written_out(*state);
    again->idle_limit = 1234;
    FUZZ_CHECK(gphost::parse_key_script(out, again, &error), "the script written out is refused: %s", error.c_str());
    FUZZ_CHECK(same_script(*state, *again), "the script written out reads back differently:\n%s", out.c_str());
    return 0;
}
