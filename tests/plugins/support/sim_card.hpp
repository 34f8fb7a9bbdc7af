// A card folder for plug-in runs in gpsim: files put on it, a run with a
// key script, its screenshots.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "gphost/screenshot.hpp"
#include "testutil.hpp"

namespace plugintest {

struct SimCard {
    testutil::TempDir t;
    std::filesystem::path root = t / "card";
    SimCard() { std::filesystem::create_directories(root / "gpsys"); }
    void put(const std::string &relative, const std::vector<std::uint8_t> &bytes) {
        std::filesystem::create_directories((root / relative).parent_path());
        testutil::write_file(root / relative, bytes);
    }
    // gpsim with `program` (its start options), this card, the key script
    // `keys`, screenshots in t/shots, the trace, and `extra` options.
    testutil::Output run(const std::vector<std::string> &program, const std::string &keys,
                         const std::vector<std::string> &extra = {}) {
        testutil::write_text(t / "keys", keys);
        std::vector<std::string> args = program;
        args.insert(args.end(), {"--card", root.string(), "--keys", (t / "keys").string(), "--shots",
                                 (t / "shots").string(), "--trace"});
        args.insert(args.end(), extra.begin(), extra.end());
        return testutil::run(testutil::build_path("bin/gpsim"), args);
    }
    gphost::shot::Image shot(const std::string &name) {
        gphost::shot::Image image;
        std::string error;
        EXPECT_TRUE(gphost::shot::read_png((t / "shots" / (name + ".png")).string(), &image, &error)) << error;
        return image;
    }
};

inline bool says(const testutil::Output &o, const std::string &text) { return o.out.find(text) != std::string::npos; }

}  // namespace plugintest
