// Key scripts: the keys a run's programs see, over run time.
//
// One command a line; '#' starts a comment. Times are ticks (1 ms of
// console time) counted from the start of the run; a cursor moves along
// as the commands are read.
//   wait N          no key for N ticks
//   hold KEYS N     KEYS held for N ticks
//   press KEYS      KEYS held for 300 ticks, then 300 ticks with no key
//   shot NAME       screenshot of the shown page at the cursor (NAME.png)
//   at N            move the cursor to run time N (never backwards)
//   end             the run ends at the cursor
// KEYS: names joined by '+' (LEFT DOWN RIGHT UP L R B A START SELECT;
// L is the page-back key 0x010, R the page-forward key 0x080), or a
// number such as 0x090.
#pragma once

#include <string>

#include "gphost/state.hpp"

namespace gphost {

// Parses a script into *out (its previous script is replaced). On an error
// *error names the line and nothing is changed.
bool parse_key_script(const std::string &text, KeyScriptState *out, std::string *error);

}  // namespace gphost
