// A card with a plug-in directory, for the plug-in host's tests: a fresh
// console, the card folder, and runs that start like a new program (the
// card mounted, the host's list empty).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "gphost/harness.hpp"
#include "plg.h"
#include "plg_files.hpp"
#include "testutil.hpp"

namespace plgtest {

class PlgCard : public ::testing::Test {
public:
    PlgCard() {
        plugins_ = card_ / "gpsys" / "plugins";
        std::filesystem::create_directories(plugins_);
        h_.set_card_dir(card_.str());
    }

    void put(const std::string &name, const std::vector<std::uint8_t> &bytes) {
        testutil::write_file(plugins_ / name, bytes);
    }
    void put(const std::string &name, const PlugIn &p) { put(name, plgformat::encode(p)); }
    // A file elsewhere on the card, by its path below gp:\ ("gpmm/VIEW.FXE").
    void put_card(const std::string &relative, const std::vector<std::uint8_t> &bytes) {
        std::filesystem::path p = card_ / relative;
        std::filesystem::create_directories(p.parent_path());
        testutil::write_file(p, bytes);
    }
    std::filesystem::path param_path() const { return card_ / "gpsys" / "param.tmp"; }
    bool param_exists() const { return std::filesystem::exists(param_path()); }

    // Runs fn as a program that has just started and mounted the card.
    gphost::RunResult run(const std::function<void()> &fn) {
        pPlgList = nullptr;  // the host's globals of a program that has just started
        dwPlgNum = 0;
        return h_.run([&] {
            ASSERT_EQ(GpFatInit(), 0);
            fn();
        });
    }

    // The names of the list, in its order.
    static std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (u32 i = 0; i < dwPlgNum; ++i) names.emplace_back(pPlgList[i].szFileName);
        return names;
    }

    testutil::TempDir card_;
    gphost::Harness h_;
    std::filesystem::path plugins_;
};

}  // namespace plgtest
