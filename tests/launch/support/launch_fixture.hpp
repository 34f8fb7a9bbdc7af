// A console with a card for the launch tests: files put on the card, code
// run as a program that has mounted it, and what it left behind.
//
//   launchtest::Console c;
//   std::string path = c.put("GPMM\\PROG.FXE", bytes);   // gp:\GPMM\PROG.FXE
//   c.h.refuse_starts();
//   c.run([&] { LaunchFxe(path.c_str()); });
//   c.execs()[0].image ... c.blocks_left, c.files_left
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "gphost/card.hpp"
#include "gphost/harness.hpp"
#include "gphost/heap.hpp"
#include "testutil.hpp"

namespace launchtest {

class Console {
public:
    Console() { h.set_card_dir(card.str()); }

    // Writes a file on the card; name is relative to gp:\ with backslashes.
    // Gives its card path.
    std::string put(const std::string &name, const std::vector<std::uint8_t> &bytes) {
        return testutil::put_card_file(card.path(), name, bytes);
    }

    // Runs fn after GpFatInit; when fn comes back, notes the heap blocks
    // and files it left.
    gphost::RunResult run(const std::function<void()> &fn) {
        blocks_left = files_left = SIZE_MAX;
        return h.run([&] {
            GpFatInit();
            fn();
            blocks_left = gphost::heap::live_count();
            files_left = gphost::card::open_file_list().size();
        });
    }

    const std::vector<gphost::ExecRecord> &execs() { return h.journal().execs; }
    // Opens that failed (the card notes them), for "the file was not opened".
    std::size_t failed_opens() {
        std::size_t n = 0;
        for (const auto &f : h.journal().files) n += f.op == "open-failed";
        return n;
    }
    // Card opens so far (counted by the card's fault counter).
    std::uint64_t opens() { return h.state().card.faults[gphost::kCardOpen].calls; }

    testutil::TempDir card;
    gphost::Harness h;
    std::size_t blocks_left = SIZE_MAX;
    std::size_t files_left = SIZE_MAX;
};

inline std::vector<std::uint8_t> tail(const std::vector<std::uint8_t> &v, std::size_t from) {
    return from >= v.size() ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>(v.begin() + from, v.end());
}

}  // namespace launchtest
