// A console with a card for the tests of the plug-in runtime and the
// plug-ins: files put on the card, the parameter file a host writes, runs
// of plug-in code in this process, and what they left behind.
//
//   class MyTest : public plugintest::PluginCard {};
//   put("game\\SPACE.GXE", bytes);                     // gp:\game\SPACE.GXE
//   put_param(plugintest::param("GXE", "gp:\\game\\SPACE.GXE", "gp:\\HOST"));
//   auto r = run([] { GpMain(nullptr); });
//   has("game\\SPACE.AXE"), get(...), failed_opens(), execs()
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gphost/harness.hpp"
#include "gphost/heap.hpp"
#include "plg_files.hpp"
#include "testutil.hpp"

namespace plugintest {

using Bytes = std::vector<std::uint8_t>;

// The parameter file of a start: extension (three characters), plug-in
// name, file path, data block (4,096 zero bytes when empty), flag 1 and
// the caller path.
inline Bytes param(const std::string &ext, const std::string &path, const std::string &caller = "",
                   const Bytes &data = {}, const std::string &plg_name = "plug-in") {
    return plgtest::param_file(ext, plg_name, path, data, caller);
}

// The same with the caller-path flag 0 and nothing behind it.
inline Bytes param_without_caller(const std::string &ext, const std::string &path, const Bytes &data = {}) {
    Bytes f = param(ext, path, "", data);
    f.pop_back();     // the caller path's NUL
    f.back() = 0;     // the flag
    return f;
}

// A data block whose bytes tell it apart.
inline Bytes data_block(std::uint8_t seed = 1) {
    Bytes d(4096);
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(seed + i * 13);
    return d;
}

class PluginCard : public ::testing::Test {
protected:
    PluginCard() {
        std::filesystem::create_directories(card_ / "gpsys");
        h_.set_card_dir(card_.str());
    }

    // Writes a file on the card (name below gp:\, with backslashes); gives
    // its card path.
    std::string put(const std::string &name, const Bytes &bytes) {
        return testutil::put_card_file(card_.path(), name, bytes);
    }
    void put_param(const Bytes &file) { put("gpsys\\param.tmp", file); }
    void make_dir(const std::string &name) { std::filesystem::create_directories(testutil::card_host_path(card_.path(), name)); }
    bool has(const std::string &name) const { return std::filesystem::exists(testutil::card_host_path(card_.path(), name)); }
    Bytes get(const std::string &name) const { return testutil::read_file(testutil::card_host_path(card_.path(), name)); }

    // Runs fn as a plug-in that has just been started (the card not yet
    // mounted).
    gphost::RunResult run(const std::function<void()> &fn) { return h_.run(fn, "plugin"); }

    const std::vector<gphost::ExecRecord> &execs() { return h_.journal().execs; }
    // Card paths that did not open, in order.
    std::vector<std::string> failed_opens() {
        std::vector<std::string> paths;
        for (const auto &f : h_.journal().files)
            if (f.op == "open-failed") paths.push_back(f.path);
        return paths;
    }
    bool removed(const std::string &path) {
        for (const auto &f : h_.journal().files)
            if (f.op == "remove" && f.path == path) return true;
        return false;
    }

    testutil::TempDir card_;
    gphost::Harness h_;
};

}  // namespace plugintest
