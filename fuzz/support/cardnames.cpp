/*
 * Picks the names a card folder shows: short_name() filters them, and upper() gives the key that
 * both merges names differing in case and sets the order.
 */
#include "cardnames.hpp"

#include <algorithm>
#include <cctype>
#include <set>

namespace fuzzrig {

bool short_name(const std::string &name) {
    std::size_t dot = name.find('.');
    if (dot == std::string::npos) return !name.empty() && name.size() <= 8;
    std::size_t ext = name.size() - dot - 1;
    // "AB.GXE" passes; "A.B.C", ".GXE" and "AB." do not.
    return dot >= 1 && dot <= 8 && ext >= 1 && ext <= 3 && name.find('.', dot + 1) == std::string::npos;
}

std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::vector<std::string> visible_names(const Folder &folder) {
    // A std::map orders by bytes: the first of names equal but for case
    // comes first.
    std::map<std::string, std::string> by_key;
    for (const auto &[name, bytes] : folder)
        if (short_name(name)) by_key.emplace(upper(name), name);
    std::vector<std::string> out;
    for (const auto &[key, name] : by_key) out.push_back(name);
    return out;
}

}  // namespace fuzzrig
