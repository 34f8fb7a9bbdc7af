// The GXE starter plug-in (GXEBOOT) on a folder gp:\game\ of the input's
// files (gamefolder.hpp): started on the first file through its parameter
// file, it deletes the .AXE copies (files; folders of such names stay),
// copies the GXE program to its .AXE name and starts its stored AXE runner
// (refused, so that it goes on to leave through the plug-in runtime).
#include <algorithm>
#include <cstring>

#include "LaunchGXE.h"
#include "check.hpp"
#include "console.hpp"
#include "gamefolder.hpp"
#include "lnch.h"
#include "plg_files.hpp"
#include "programs.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=65536");

namespace {

using namespace fuzzrig;

const std::string kGame = "game\\";

// The copy's name: 'A' after the first '.'; none when the name has no
// character there or an 'A' already (the copy would be its source).
std::optional<std::string> copy_name(const std::string &name) {
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot + 1 >= name.size() || name[dot + 1] == 'A' || name[dot + 1] == 'a')
        return std::nullopt;
    std::string copy = name;
    copy[dot + 1] = 'A';
    return copy;
}

// The folder as the starter must leave it.
Folder after_start(const GameFolder &g, bool *copied) {
    Folder want = g.files;
    *copied = false;
    std::optional<std::string> copy = copy_name(g.first);
    if (!copy) return want;
    for (const auto &[name, bytes] : g.files)
        if (short_name(name) && axe_name(name)) want.erase(name);
    const std::string *source = g.find(g.first);
    if (!source || !g.files.count(*source)) return want;
    const std::string *target = g.find(*copy);
    if (target && g.folders.count(*target)) return want;
    if (target) want.erase(*target);
    want[*copy] = g.files.at(*source);
    *copied = true;
    return want;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Empty, {"gpsys", "game"});
    GameFolder g = put_game_folder(c, data, size);
    c.put("gpsys\\param.tmp", plgtest::param_file("GXE", "GXEBOOT", "gp:\\game\\" + g.first, {}, ""));
    c.harness().refuse_starts();
    gphost::RunResult r = c.run([] { GpMain(nullptr); });
    FUZZ_CHECK(r.reason == gphost::EndReason::Exit, "the starter did not leave through the runtime (%s)",
               r.message.c_str());
    bool copied = false;
    Folder want = after_start(g, &copied);
    const auto &execs = c.journal().execs;
    FUZZ_CHECK(execs.size() == (copied ? 1u : 0u), "%zu starts, want %d", execs.size(), copied ? 1 : 0);
    if (copied) {
        // The stored block as it stands: a length word of 0 and the runner.
        const gphost::ExecRecord &e = execs[0];
        FUZZ_CHECK(e.program == "axerunner" && e.path_null && e.files_open == 0,
                   "the start handed over \"%s\" with path \"%s\" and %zu files open", e.program.c_str(),
                   e.path.c_str(), e.files_open);
        FUZZ_CHECK(e.image_size_known && e.length_word == 0 && e.image == Bytes(lnch + 4, lnch + LNCH_SIZE),
                   "the stored block handed over: length word 0x%08x, %zu bytes%s", e.length_word, e.image.size(),
                   e.image_size_known ? "" : " (not known)");
    }
    std::vector<std::string> names = c.host_names("game");
    std::size_t files = 0, folders = 0;
    for (const std::string &name : names) {
        if (g.folders.count(name)) {
            ++folders;
            continue;
        }
        ++files;
        auto it = want.find(name);
        FUZZ_CHECK(it != want.end(), "gp:\\game\\%s is left, want it gone", name.c_str());
        FUZZ_CHECK(c.get(kGame + name) == it->second, "gp:\\game\\%s does not hold what it should", name.c_str());
    }
    FUZZ_CHECK(files == want.size(), "%zu files in gp:\\game\\, want %zu", files, want.size());
    FUZZ_CHECK(folders == g.folders.size(), "%zu folders in gp:\\game\\, want %zu", folders, g.folders.size());
    return 0;
}
