// Which of the names a harness put in a card folder the card shows: 8.3
// names only, and of names equal but for case the first in byte order.
#pragma once

#include <map>
#include <string>

#include "bundle.hpp"

namespace fuzzrig {

bool short_name(const std::string &name);
std::string upper(std::string s);

// The files of one folder by their stored names, as a harness put them
// (a later file of the same name replaces the earlier).
using Folder = std::map<std::string, Bytes>;
// The names of the folder that the card shows, in its listing order.
std::vector<std::string> visible_names(const Folder &folder);

}  // namespace fuzzrig
