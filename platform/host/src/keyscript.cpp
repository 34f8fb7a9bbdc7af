/*
 * Turns the text of a key script into the steps and shot names of a KeyScriptState, and a key word
 * back into readable names. parse_key_script takes the text line by line, hands each word to a
 * small parser, and gathers steps and names in local vectors while it adds up the planned time.
 * The small parsers report through a Problem, and the line number is put in front of its text in
 * one place. write_script runs only after the last line has passed, so a script that fails leaves
 * the state as it was.
 */
#include "gphost/keyscript.hpp"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "gphost/screenshot.hpp"

namespace gphost {
namespace {

struct KeyName {
    const char *name;
    std::uint32_t bit;
};
// key_names joins names in this order, so 0x090 reads "L+R" whatever order the script used.
constexpr KeyName kKeyNames[] = {{"LEFT", 0x001}, {"DOWN", 0x002}, {"RIGHT", 0x004}, {"UP", 0x008},
                                 {"L", 0x010},    {"B", 0x020},    {"A", 0x040},     {"R", 0x080},
                                 {"START", 0x100}, {"SELECT", 0x200}};
constexpr const char *kKeyList = "LEFT DOWN RIGHT UP L R B A START SELECT, or a key word such as 0x090";

// A parse error: what is wrong, without the line.
struct Problem {
    std::string why;
    // An empty text means success, so a failure must carry words and "return {}" is the good end.
    bool found() const { return !why.empty(); }
};

Problem parse_number(const std::string &s, const char *what, std::uint64_t *out) {
    Problem p{"'" + s + "' is not " + what + " (a whole number, decimal or 0x...)"};
    // strtoull accepts a sign and would turn "-1" into 2^64 - 1 without an error, so signs are
    // refused before it runs.
    if (s.empty() || s[0] == '-' || s[0] == '+') return p;
    char *end = nullptr;
    // strtoull sets errno on overflow but never clears it; an old ERANGE would fail a good number.
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // The whole word must be used up: "12x" stops at the x. A word with no digits stops at its
    // first character and is caught here too.
    if (*end) return p;
    if (errno == ERANGE) return {"'" + s + "' is larger than the largest tick (2^64 - 1)"};
    *out = v;
    return {};
}

// No key name begins with a digit, so the first character is enough to tell a key word from names.
bool is_number_text(const std::string &s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

Problem parse_key_word(const std::string &s, std::uint32_t *out) {
    std::uint64_t n = 0;
    if (Problem p = parse_number(s, "a key word", &n); p.found()) return p;
    // Bits beyond the ten named keys are let through; only the width and zero are checked.
    if (n > 0xFFFFFFFFu) return {"the key word '" + s + "' does not fit in 32 bits"};
    if (n == 0) return {"the key word '" + s + "' holds no key (for no key, use wait)"};
    *out = static_cast<std::uint32_t>(n);
    return {};
}

// Names are matched without regard to case and their bits joined: "A+left" gives 0x040 | 0x001 =
// 0x041, and a name given twice changes nothing. *out is written only when every part is known.
Problem parse_keys(const std::string &s, std::uint32_t *out) {
    if (is_number_text(s)) return parse_key_word(s, out);
    std::uint32_t keys = 0;
    std::size_t from = 0;
    for (;;) {
        std::size_t plus = s.find('+', from);
        std::string part = s.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        // Catches "+A", "A++B" and "A+"; in the last, from equals the length and substr gives an
        // empty part.
        if (part.empty()) return {"'" + s + "' has an empty key name (names are joined by '+')"};
        bool found = false;
        for (const KeyName &k : kKeyNames)
            if (strcasecmp(part.c_str(), k.name) == 0) {
                keys |= k.bit;
                found = true;
            }
        if (!found) return {"unknown key name '" + part + "' (" + kKeyList + ")"};
        if (plus == std::string::npos) break;
        from = plus + 1;
    }
    *out = keys;
    return {};
}

// A screenshot name: a plain file name; a ".png" ending is the file's own
// and is dropped.
Problem parse_shot_name(std::string name, std::string *out) {
    // The length test keeps a name that is just ".png" from becoming empty. One ending is dropped:
    // "a.png.png" becomes "a.png".
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0) name.resize(name.size() - 4);
    // A NUL would cut the name to another.
    if (name.find('\0') != std::string::npos || !shot::plain_name(name.c_str()))
        return {"a shot name is a plain file name of at most 63 characters, not '" + name + "'"};
    *out = name;
    return {};
}

// The words a command takes after its name, for the message when they
// are not there.
const char *usage_of(const std::string &cmd) {
    if (cmd == "wait") return "wait N";
    if (cmd == "hold") return "hold KEYS N";
    if (cmd == "press") return "press KEYS";
    if (cmd == "shot") return "shot NAME";
    if (cmd == "at") return "at N";
    if (cmd == "end") return "end";
    // Null marks an unknown command. A new command needs its line here, its count in words_of and
    // its own branch in parse_key_script, where the last else takes whatever is left as "end".
    return nullptr;
}

// The count includes the command word itself.
std::size_t words_of(const std::string &cmd) {
    if (cmd == "hold") return 3;
    if (cmd == "end") return 1;
    return 2;
}

// A parsed script into *out, its cursor at the start; the idle limit is
// kept. The entries past the counts are left as they are.
void write_script(const std::vector<KeyStep> &steps, const std::vector<std::string> &shots, KeyScriptState *out) {
    out->given = 1;
    out->step_count = static_cast<std::uint32_t>(steps.size());
    if (!steps.empty()) std::memcpy(out->steps, steps.data(), steps.size() * sizeof(KeyStep));
    out->shot_count = static_cast<std::uint32_t>(shots.size());
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // The name is copied without an end mark; these zeros supply it and wipe a longer name
        // from an earlier script.
        std::memset(out->shot_names[i], 0, kShotName);
        std::memcpy(out->shot_names[i], shots[i].data(), shots[i].size());
    }
    out->step = 0;
    out->step_start = 0;
    out->press_read = 0;
    out->press_release = 0;
}

}  // namespace

bool parse_key_script(const std::string &text, KeyScriptState *out, std::string *error) {
    // Only the commands and shot names there are, so that a script writes
    // no more of the state than its own entries.
    std::vector<KeyStep> steps;
    std::vector<std::string> shots;
    // The cursor as planned: every press counted at its shortest. Run time
    // never wraps, so no step may take it past the largest tick.
    std::uint64_t cursor = 0;
    bool ended = false;
    std::istringstream lines(text);
    std::string line;
    std::uint32_t number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error matches the text.
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        auto fail = [&](const std::string &why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        const std::string &cmd = w[0];
        const char *usage = usage_of(cmd);
        if (!usage) return fail("unknown command '" + cmd + "' (wait, hold, press, shot, at, end)");
        if (w.size() != words_of(cmd)) return fail("'" + cmd + "' is written '" + usage + "'");
        // Blank lines and comments were skipped above, so they may still follow "end"; a second
        // "end" may not.
        if (ended) return fail("nothing may follow 'end'");
        // This limit and the one on shots keep write_script's copies inside the fixed arrays of
        // the state.
        if (steps.size() >= kMaxKeySteps) return fail("too many commands");
        KeyStep step{};
        step.line = number;
        std::uint64_t length = 0;  // ticks the step adds to the cursor
        Problem p;
        if (cmd == "wait" || cmd == "hold") {
            step.kind = cmd == "wait" ? KeyStepKind::Wait : KeyStepKind::Hold;
            if (cmd == "hold") p = parse_keys(w[1], &step.keys);
            // The ticks are the last word of both "wait N" and "hold KEYS N". They are not read
            // after a bad key, so the first problem is the one reported.
            if (!p.found()) p = parse_number(w.back(), "a number of ticks", &step.ticks);
            length = step.ticks;
        } else if (cmd == "press") {
            step.kind = KeyStepKind::Press;
            p = parse_keys(w[1], &step.keys);
            length = kPressHoldTicks + kPressReleaseTicks;
        } else if (cmd == "shot") {
            step.kind = KeyStepKind::Shot;
            std::string name;
            p = parse_shot_name(w[1], &name);
            if (!p.found() && shots.size() >= kMaxShots) p = {"too many shots"};
            if (!p.found()) {
                step.shot = static_cast<std::uint32_t>(shots.size());
                shots.push_back(name);
            }
        } else if (cmd == "at") {
            step.kind = KeyStepKind::At;
            p = parse_number(w[1], "a run time in ticks", &step.ticks);
            if (!p.found() && step.ticks < cursor)
                p = {"'at " + w[1] + "' would move back in time (the script is at " + std::to_string(cursor) + ")"};
            // After "wait 100", "at 250" adds 150. An "at" equal to the cursor is allowed and adds
            // 0.
            if (!p.found()) length = step.ticks - cursor;
        } else {
            step.kind = KeyStepKind::End;
            ended = true;
        }
        if (p.found()) return fail(p.why);
        // Compared by subtraction, since cursor + length could itself wrap and look small.
        if (length > UINT64_MAX - cursor) return fail("the time goes past the largest tick (2^64 - 1)");
        cursor += length;
        steps.push_back(step);
    }
    write_script(steps, shots, out);
    return true;
}

// 0x041 gives "LEFT+A". A single bit without a name turns the whole word to hex, so 0x441 gives
// "0x441", and no key at all gives "0x000".
std::string key_names(std::uint32_t keys) {
    std::string out;
    std::uint32_t rest = keys;
    for (const KeyName &k : kKeyNames)
        if (keys & k.bit) {
            out += (out.empty() ? "" : "+") + std::string(k.name);
            rest &= ~k.bit;
        }
    if (rest || out.empty()) {
        char word[16];
        std::snprintf(word, sizeof word, "0x%03X", keys);
        return word;
    }
    return out;
}

}  // namespace gphost
