/*
 * Runs console programs inside the host process against a LastingState the harness owns. The
 * constructor attaches that state globally, so one harness can be in effect at a time, and setters
 * change it before run() brackets the program with begin_program() and finish_program().
 */
#include "gphost/harness.hpp"

#include <cstring>

#include "gphost/keyscript.hpp"
#include "gphost/link.hpp"

namespace gphost {

Harness::Harness() : state_(std::make_unique<LastingState>()) {
    init_lasting_state(state_.get());
    attach(state_.get());
    gphost::set_flash({});
    journal().clear();
    heap::reset(heap::kDefaultArena);
    reset_locks();
    link::reset_test_peer();
}

Harness::~Harness() {
    heap::reset(heap::kDefaultArena);
    card::finish_program();
    // Detached because state_ is freed next; lasting() then uses the fallback state.
    attach(nullptr);
}

bool Harness::set_keys(const std::string &script, std::string *error) {
    // The parser writes through its error pointer unchecked, so a local string lets callers pass
    // null.
    std::string e;
    bool ok = parse_key_script(script, &state_->keys, &e);
    if (error) *error = e;
    return ok;
}

void Harness::set_card_dir(const std::string &dir) {
    CardState &c = state_->card;
    c.present = 1;
    std::strncpy(c.dir, dir.c_str(), sizeof c.dir - 1);
    c.dir[sizeof c.dir - 1] = '\0';
}

void Harness::set_running_path(const std::string &path) {
    std::strncpy(state_->bios.running_path, path.c_str(), sizeof state_->bios.running_path - 1);
}

RunResult Harness::run(const std::function<void()> &fn, const char *program) {
    RunResult r;
    begin_program(program);
    try {
        fn();
        r.returned = true;
    } catch (const ProgramEnd &e) {
        r.reason = e.reason;
        r.message = state_->bios.end_message;
    }
    finish_program();
    return r;
}

}  // namespace gphost
