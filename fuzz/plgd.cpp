// The plug-in runtime's parameter file (gp:\gpsys\param.tmp) as a host
// left it: PlgdInit reads it, then PlgdQuit writes the result file and
// starts the caller again (starts refused, so every candidate is tried).
// The card holds a caller of each kind, gp:\CALLER.FXE and CALLER.GXB.
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "plgd.h"
#include "progfiles/fxe_writer.hpp"
#include "gphost/program_image.hpp"
#include "programs.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=16384");

namespace {

using namespace fuzzrig;

constexpr std::size_t kData = 4096;

// The fields of a parameter file: extension (3), plug-in name (32), the
// file path up to its NUL (at most 255 characters, a longer one left out),
// the data block, the caller-path flag, and for a flag other than 0 the
// caller path (up to 255 bytes, up to its NUL; one of 255 characters
// followed by more is cut). Each is read as far as the file holds it: what
// is not there is 0 (a missing flag: no caller path).
struct Params {
    std::string ext, name, path;
    Bytes block;
    std::string caller;
    bool cut = false;
};

// The bytes [from, from + count) of the file, as far as it holds them.
Bytes part(const Bytes &f, std::size_t from, std::size_t count) {
    if (from >= f.size()) return {};
    return Bytes(f.begin() + static_cast<std::ptrdiff_t>(from),
                 f.begin() + static_cast<std::ptrdiff_t>(std::min(f.size(), from + count)));
}

std::string text_of(const Bytes &b) { return std::string(b.begin(), b.end()).c_str(); }

Params params_of(const Bytes &f) {
    Params p;
    p.ext = text_of(part(f, 0, 3));
    p.name = text_of(part(f, 3, 32));
    std::size_t at = 35;
    while (at < f.size() && f[at]) ++at;
    Bytes path = part(f, 35, at - 35);
    if (path.size() <= 255) p.path = text_of(path);
    // The data block follows the path's NUL; without a NUL the file has ended.
    std::size_t data_at = at + 1;
    p.block = part(f, data_at, kData);
    p.block.resize(kData, 0);
    std::size_t flag_at = data_at + kData;
    if (flag_at >= f.size() || f[flag_at] == 0) return p;
    std::size_t from = flag_at + 1;
    p.caller = text_of(part(f, from, 255));
    p.cut = p.caller.size() == 255 && from + 255 < f.size() && f[from + 255] != 0;
    return p;
}

void put_callers(Console &c) {
    if (c.has("CALLER.GXB")) return;
    progfiles::FxeFile fxe;
    fxe.code = gphost::make_program_image("caller");
    c.put("CALLER.FXE", fxe.bytes());
    c.put("CALLER.GXB", gphost::make_program_image("caller"));
}

// The candidates .FXE, .GXB, .AXF of the caller path, each started as its
// format is, at the FXE clock.
std::vector<Start> caller_starts(const std::string &caller) {
    std::vector<Start> out;
    for (const char *ext : {".FXE", ".GXB", ".AXF"}) {
        std::string path = caller + ext;
        std::optional<Bytes> file = card_file(path);
        if (!file) continue;
        std::optional<Start> s = ext[1] == 'F' ? fxe_start(*file, path, false) : gxb_start(*file, path);
        if (!s) continue;
        s->fxe_clock = true;
        out.push_back(*s);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Kept, {"gpsys"});
    put_callers(c);
    const Bytes file(data, data + size);
    c.put("gpsys\\param.tmp", file);
    unlink(c.host_path("gpsys\\exit.tmp").c_str());
    c.harness().refuse_starts();
    const Params want = params_of(file);
    int result = -1;
    std::vector<Start> starts;
    gphost::RunResult r = c.run([&] {
        result = PlgdInit();
        const char *path = PlgdGetFileName(), *ext = PlgdGetFileExt(), *name = PlgdGetPlgName();
        FUZZ_CHECK(has_nul(path, 256) && has_nul(ext, 4) && has_nul(name, 33), "a text without its NUL");
        FUZZ_CHECK(!c.has("gpsys\\param.tmp"), "the parameter file was not deleted");
        FUZZ_CHECK(result == 0, "PlgdInit gave %d for a parameter file there", result);
        FUZZ_CHECK(want.ext == ext && want.name == name && want.path == path,
                   "texts \"%s\" \"%s\" \"%s\", want \"%s\" \"%s\" \"%s\"", ext, name, path, want.ext.c_str(),
                   want.name.c_str(), want.path.c_str());
        if (!want.caller.empty() && !want.cut) starts = caller_starts(want.caller);
        forget_refused_start();
        PlgdQuit();
    });
    FUZZ_CHECK(r.reason == gphost::EndReason::Exit, "PlgdQuit did not end the plug-in (%s)", r.message.c_str());
    FUZZ_CHECK(c.get("gpsys\\exit.tmp") == want.block, "the result file is not the data block as the file holds it");
    const auto &execs = c.journal().execs;
    FUZZ_CHECK(execs.size() == starts.size(), "%zu starts of the caller, want %zu", execs.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) check_start(execs[i], starts[i], 0, "the caller's start");
    return 0;
}
