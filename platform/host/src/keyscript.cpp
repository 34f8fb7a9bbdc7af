#include "gphost/keyscript.hpp"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace gphost {
namespace {

constexpr std::uint64_t kPressHold = 300;
constexpr std::uint64_t kPressRelease = 300;

struct KeyName {
    const char *name;
    std::uint32_t bit;
};
constexpr KeyName kKeyNames[] = {{"LEFT", 0x001}, {"DOWN", 0x002}, {"RIGHT", 0x004}, {"UP", 0x008},
                                 {"L", 0x010},    {"B", 0x020},    {"A", 0x040},     {"R", 0x080},
                                 {"START", 0x100}, {"SELECT", 0x200}};

bool parse_number(const std::string &s, std::uint64_t *out) {
    if (s.empty()) return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno || *end || s[0] == '-') return false;
    *out = v;
    return true;
}

bool parse_keys(const std::string &s, std::uint32_t *out) {
    std::uint64_t n;
    if (parse_number(s, &n)) {
        if (n > 0xFFFFFFFFu) return false;
        *out = static_cast<std::uint32_t>(n);
        return true;
    }
    std::uint32_t keys = 0;
    std::stringstream parts(s);
    std::string part;
    while (std::getline(parts, part, '+')) {
        bool found = false;
        for (const KeyName &k : kKeyNames) {
            if (strcasecmp(part.c_str(), k.name) == 0) {
                keys |= k.bit;
                found = true;
            }
        }
        if (!found) return false;
    }
    *out = keys;
    return keys != 0;
}

}  // namespace

bool parse_key_script(const std::string &text, KeyScriptState *out, std::string *error) {
    auto k = std::make_unique<KeyScriptState>();
    std::memset(k.get(), 0, sizeof *k);
    k->idle_limit = out->idle_limit;
    std::uint64_t cursor = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string &why) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    auto add_event = [&](std::uint32_t keys, std::uint64_t ticks) {
        if (k->event_count >= kMaxKeyEvents) return false;
        k->events[k->event_count++] = {cursor, cursor + ticks, keys};
        cursor += ticks;
        return true;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        const std::string &cmd = w[0];
        std::uint64_t n = 0;
        std::uint32_t keys = 0;
        if (k->has_end) return fail("nothing may follow 'end'");
        if (cmd == "wait" && w.size() == 2 && parse_number(w[1], &n)) {
            cursor += n;
        } else if (cmd == "hold" && w.size() == 3 && parse_keys(w[1], &keys) && parse_number(w[2], &n)) {
            if (!add_event(keys, n)) return fail("too many key events");
        } else if (cmd == "press" && w.size() == 2 && parse_keys(w[1], &keys)) {
            if (!add_event(keys, kPressHold)) return fail("too many key events");
            cursor += kPressRelease;
        } else if (cmd == "shot" && w.size() == 2) {
            const std::string &name = w[1];
            // What the screenshot takes: no folder, no hidden file, and no
            // NUL, which would cut the name to another.
            if (name.size() >= kShotName || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
                name[0] == '.')
                return fail("a shot name is a plain file name of at most 63 characters");
            if (k->shot_count >= kMaxShots) return fail("too many shots");
            ShotEvent &s = k->shots[k->shot_count++];
            s.at = cursor;
            std::memcpy(s.name, name.c_str(), name.size() + 1);
        } else if (cmd == "at" && w.size() == 2 && parse_number(w[1], &n)) {
            if (n < cursor) return fail("'at' may not move back in time");
            cursor = n;
        } else if (cmd == "end" && w.size() == 1) {
            k->has_end = 1;
            k->script_end = cursor;
        } else {
            return fail("cannot read '" + line + "'");
        }
    }
    std::memcpy(out, k.get(), sizeof *out);
    return true;
}

}  // namespace gphost
