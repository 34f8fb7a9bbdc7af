// Key scripts: the keys a run's programs see, over run time.
//
// One command a line; '#' starts a comment. Times are ticks (1 ms of
// console time) counted from the start of the run. The script's cursor
// moves on from one command to the next as run time passes them:
//   wait N          no key for N ticks
//   hold KEYS N     KEYS held for N ticks
//   press KEYS      KEYS held until the program has read them at least once
//                   and for at least 300 ticks, then 300 ticks with no key
//   shot NAME       screenshot of the shown page (NAME.png)
//   at N            no key until run time N (never backwards)
//   end             the run ends
// KEYS: names joined by '+' (LEFT DOWN RIGHT UP L R B A START SELECT;
// L is the page-back key 0x010, R the page-forward key 0x080), or a
// non-zero key word such as 0x090.
//
// When the cursor has passed the last command and the program goes on
// for the idle limit, the run ends; so it does when a press waits that
// long after its 300 ticks for a program that reads no keys.
#pragma once

#include <cstdint>
#include <string>

#include "gphost/state.hpp"

namespace gphost {

constexpr std::uint64_t kPressHoldTicks = 300;
constexpr std::uint64_t kPressReleaseTicks = 300;

// Parses a script into *out (its previous script is replaced, its idle
// limit kept). On an error *error names the line and what is wrong, and
// nothing is changed.
bool parse_key_script(const std::string &text, KeyScriptState *out, std::string *error);

// A key word as a script writes it ("L+R", or "0x400" for bits without a name).
std::string key_names(std::uint32_t keys);

}  // namespace gphost
