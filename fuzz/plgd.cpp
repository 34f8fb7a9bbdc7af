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
// file path up to its NUL (at most 255 characters), the data block, the
// caller-path flag, and for a flag other than 0 the caller path (up to 255
// bytes, up to its NUL; one of 255 characters followed by more is cut).
struct Params {
    bool texts = false;   // the file holds the extension, name and path
    std::string ext, name, path;
    bool data = false;    // ... and the data block
    Bytes block;
    bool flag = false;    // ... and the flag
    std::string caller;
    bool cut = false;
};

Params params_of(const Bytes &f) {
    Params p;
    if (f.size() < 35) return p;
    std::size_t at = 35;
    while (at < f.size() && at - 35 < 256 && f[at]) ++at;
    if (at >= f.size() || at - 35 >= 256) return p;
    p.texts = true;
    p.ext = std::string(f.begin(), f.begin() + 3).c_str();
    p.name = std::string(f.begin() + 3, f.begin() + 35).c_str();
    p.path.assign(f.begin() + 35, f.begin() + static_cast<std::ptrdiff_t>(at));
    std::size_t data_at = at + 1;
    if (data_at + kData > f.size()) return p;
    p.data = true;
    p.block.assign(f.begin() + static_cast<std::ptrdiff_t>(data_at), f.begin() + static_cast<std::ptrdiff_t>(data_at + kData));
    std::size_t flag_at = data_at + kData;
    if (flag_at >= f.size()) return p;
    p.flag = true;
    if (f[flag_at] == 0) return p;
    std::size_t from = flag_at + 1, got = std::min<std::size_t>(255, f.size() - from);
    const auto *c = reinterpret_cast<const char *>(f.data() + from);
    p.caller.assign(c, strnlen(c, got));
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
        if (result != 0) {
            FUZZ_CHECK(result == 1, "PlgdInit gave %d", result);
            FUZZ_CHECK(!*path && !*ext && !*name, "a refused file left texts \"%s\" \"%s\" \"%s\"", path, ext, name);
        } else if (want.texts) {
            FUZZ_CHECK(want.ext == ext && want.name == name && want.path == path,
                       "texts \"%s\" \"%s\" \"%s\", want \"%s\" \"%s\" \"%s\"", ext, name, path, want.ext.c_str(),
                       want.name.c_str(), want.path.c_str());
        }
        if (result == 0 && want.flag && !want.caller.empty() && !want.cut) starts = caller_starts(want.caller);
        forget_refused_start();
        PlgdQuit();
    });
    FUZZ_CHECK(!want.flag || result == 0, "PlgdInit refused a whole parameter file");
    FUZZ_CHECK(r.reason == gphost::EndReason::Exit, "PlgdQuit did not end the plug-in (%s)", r.message.c_str());
    Bytes written = c.get("gpsys\\exit.tmp");
    FUZZ_CHECK(written.size() == kData, "a result file of %zu bytes", written.size());
    if (result == 0 && want.data) FUZZ_CHECK(written == want.block, "the result file is not the data block");
    const auto &execs = c.journal().execs;
    FUZZ_CHECK(execs.size() == starts.size(), "%zu starts of the caller, want %zu", execs.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) check_start(execs[i], starts[i], 0, "the caller's start");
    return 0;
}
