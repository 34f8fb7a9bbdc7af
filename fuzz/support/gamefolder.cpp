#include "gamefolder.hpp"

namespace fuzzrig {

const std::string *GameFolder::find(const std::string &name) const {
    for (const auto &[n, b] : files)
        if (short_name(n) && upper(n) == upper(name)) return &n;
    for (const std::string &n : folders)
        if (short_name(n) && upper(n) == upper(name)) return &n;
    return nullptr;
}

GameFolder put_game_folder(Console &c, const std::uint8_t *data, std::size_t size) {
    GameFolder g;
    std::set<std::string> keys;
    for (const Part &p : split(data, size)) {
        NamedFile f = file_of(p);
        bool folder = f.name[0] == '~' && f.name.size() > 1;
        std::string name = folder ? plain_name(f.name.substr(1)) : f.name;
        if (g.first.empty()) g.first = name;
        if (!keys.insert(upper(name)).second) continue;
        if (folder) {
            c.make_folder("game\\" + name);
            g.folders.insert(name);
        } else {
            c.put("game\\" + name, f.body.data, f.body.size);
            g.files[name] = f.body.bytes();
        }
    }
    return g;
}

bool axe_name(const std::string &name) {
    std::size_t dot = name.find('.');
    return dot != std::string::npos && name.compare(dot, std::string::npos, ".AXE") == 0;
}

}  // namespace fuzzrig
