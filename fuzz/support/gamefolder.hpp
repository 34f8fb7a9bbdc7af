// The folder gp:\game\ that the GXE starter and its AXE runner work in,
// made from a bundle of named files; a name that begins with '~' makes a
// folder of the rest of the name instead. Names equal but for case to one
// put already are left out (a card's FAT cannot hold both).
#pragma once

#include <set>
#include <string>

#include "cardnames.hpp"
#include "console.hpp"

namespace fuzzrig {

struct GameFolder {
    Folder files;                   // by stored name
    std::set<std::string> folders;  // by stored name
    std::string first;              // the name of the first part
    // The stored name of the entry the card finds for a name (matched
    // without regard to case), or null.
    const std::string *find(const std::string &name) const;
};

GameFolder put_game_folder(Console &c, const std::uint8_t *data, std::size_t size);

// What an .AXE copy is called: its text from its first '.' is ".AXE".
bool axe_name(const std::string &name);

}  // namespace fuzzrig
