// The AXE runner on a folder gp:\game\ of the input's files
// (gamefolder.hpp): it looks for the one .AXE copy (a file; a folder of
// such a name is none) and starts the program behind its GXE header
// (refused), then shows why it did not start and ends.
#include "axerunner.h"
#include "check.hpp"
#include "console.hpp"
#include "gamefolder.hpp"
#include "programs.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=65536");

using namespace fuzzrig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Empty, {"game"});
    GameFolder g = put_game_folder(c, data, size);
    c.harness().refuse_starts();
    gphost::RunResult r = c.run([] { GpMain(nullptr); });
    FUZZ_CHECK(r.reason == gphost::EndReason::Exit, "the runner did not end (%s)", r.message.c_str());
    std::vector<std::string> copies;
    for (const std::string &name : visible_names(g.files))
        if (axe_name(name)) copies.push_back(name);
    const auto &execs = c.journal().execs;
    // One copy is started; of several, none.
    if (copies.size() != 1) {
        FUZZ_CHECK(execs.empty(), "a start with %zu .AXE copies in gp:\\game\\", copies.size());
        return 0;
    }
    std::string path = "gp:\\game\\" + copies[0];
    std::optional<Start> want = axe_start(g.files.at(copies[0]), path);
    if (!want) {
        FUZZ_CHECK(execs.empty(), "%s: a start of no program", path.c_str());
        return 0;
    }
    FUZZ_CHECK(execs.size() == 1, "%s: no start", path.c_str());
    check_start(execs[0], *want, 0, path.c_str());
    return 0;
}
