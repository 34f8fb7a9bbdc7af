// The start dispatcher LaunchFile with every start refused, so that it
// hands the file on from format to format: the same bytes under a name of
// each kind that the tests tell apart (".BIN", ".GXB" and any other: FXE
// and GXF files are known by their bytes), and the starts in the order
// BIN, FXE, GXB/AXF, GXF, each as its format gives it.
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "gphost/heap.hpp"
#include "launch.h"
#include "programs.hpp"

// Room for the "ED" pairs of a BIN file of any name.
FUZZ_DEFAULT_FLAGS("-max_len=65536");

namespace {

using namespace fuzzrig;

constexpr std::size_t kImageSize = 524288;
const char *const kNames[] = {"FUZZ.BIN", "FUZZ.GXB", "FUZZ.DAT"};

bool ends_with(const std::string &s, const char *ext) {
    return s.size() >= 4 && s.compare(s.size() - 4, 4, ext) == 0;
}

struct Expected {
    Start start;
    const char *format;
};

// The starts the dispatcher must make, in order.
std::vector<Expected> expected_starts(const std::string &path, const Bytes &file) {
    std::vector<Expected> out;
    bool bin_name = ends_with(path, ".BIN");
    if (bin_marked(file) && (!bin_name || file.size() == kImageSize))
        if (auto s = bin_start(file, path)) out.push_back({*s, "BIN"});
    if (begins_with(file, "fxe ") || begins_with(file, "FXE "))
        if (auto s = fxe_start(file, path)) out.push_back({*s, "FXE"});
    if (ends_with(path, ".GXB") || ends_with(path, ".AXF"))
        if (auto s = gxb_start(file, path)) out.push_back({*s, "GXB/AXF"});
    if (auto s = gxf_start(file, path)) out.push_back({*s, "GXF"});
    return out;
}

void check_dispatch(const std::string &path, const Bytes &file) {
    gphost::Journal &j = gphost::journal();
    j.execs.clear();
    forget_refused_start();
    LaunchFile(path.c_str());
    std::vector<Expected> want = expected_starts(path, file);
    std::size_t next = 0;
    bool fxe_clock = false;  // a refused FXE start leaves its clock set
    for (Expected &e : want) {
        FUZZ_CHECK(next < j.execs.size(), "%s: no %s start", path.c_str(), e.format);
        std::string what = path + " as " + e.format;
        fxe_clock = e.start.fxe_clock = e.start.fxe_clock || fxe_clock;
        check_start(j.execs[next++], e.start, 0, what.c_str());
    }
    FUZZ_CHECK(next == j.execs.size(), "%s: %zu starts, want %zu", path.c_str(), j.execs.size(), next);
    FUZZ_CHECK(gphost::heap::live_count() == 0, "%s: %zu heap blocks left", path.c_str(), gphost::heap::live_count());
    FUZZ_CHECK(gphost::card::open_files() == 0, "%s: %zu card files left open", path.c_str(),
               gphost::card::open_files());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Kept);
    const Bytes file(data, data + size);
    std::vector<std::string> paths;
    for (const char *name : kNames) paths.push_back(c.put(name, file));
    c.harness().refuse_starts();
    c.run([&] {
        GpFatInit();
        LaunchFile(nullptr);
        LaunchFile("");
        FUZZ_CHECK(gphost::journal().execs.empty(), "a start for a null or empty path");
        for (const std::string &path : paths) check_dispatch(path, file);
    });
    return 0;
}
