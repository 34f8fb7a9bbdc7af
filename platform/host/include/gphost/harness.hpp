// In-process test harness: a fresh console for each test, on which a
// console function or a whole GpMain runs; afterwards the journal, the
// lasting state and the heap tell what happened.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gphost/heap.hpp"
#include "gphost/layer.hpp"
#include "gphost/state.hpp"

namespace gphost {

struct RunResult {
    bool returned = false;            // the function came back
    EndReason reason = EndReason::None;
    std::string message;
};

class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness &) = delete;
    Harness &operator=(const Harness &) = delete;

    LastingState &state() { return *state_; }
    Journal &journal() { return gphost::journal(); }

    // Starts through GpAppExecute succeed unless refused here.
    void refuse_starts(std::uint32_t count = UINT32_MAX) { state_->bios.starts_to_fail = count; }
    void accept_starts() { state_->bios.starts_to_fail = 0; }
    // Replaces the key script (fails the test's assertion on a bad script).
    bool set_keys(const std::string &script, std::string *error = nullptr);
    void set_flash(const std::vector<std::uint8_t> &image) { gphost::set_flash(image); }
    void set_card_dir(const std::string &dir);
    void set_trace(bool on) { state_->output.trace = on ? 1 : 0; }
    void set_running_path(const std::string &path);

    // Runs fn as a program named `program` would run: per-program state
    // starts fresh; a program end (exit, accepted start, end of the key
    // script) is caught and reported.
    RunResult run(const std::function<void()> &fn, const char *program = "test");

private:
    std::unique_ptr<LastingState> state_;
};

}  // namespace gphost
