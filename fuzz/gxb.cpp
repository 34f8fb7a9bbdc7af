// GXB and AXF programs: the name test, the title, the starts (refused) of
// the file under both names and of the same bytes as an image in memory.
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "gxbstart.h"
#include "programs.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=16384");

namespace {

using namespace fuzzrig;

void check_card_file(const std::string &path, const Bytes &file) {
    FUZZ_CHECK(CheckGxb(path.c_str()) == 0, "CheckGxb refuses %s", path.c_str());
    char name[13];
    std::memset(name, 0x5A, sizeof name);
    std::string bare = path.substr(path.rfind('\\') + 1);
    FUZZ_CHECK(GetGxbInfo(path.c_str(), name) == name && name == bare, "GetGxbInfo gave \"%.13s\"", name);
    check_one_start(path.c_str(), [&] { LaunchGxb(path.c_str()); }, gxb_start(file, path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    run_on_card_file("FUZZ.GXB", data, size, [](const std::string &gxb, const Bytes &file) {
        const std::string axf = Console::get().put("FUZZ.AXF", file);
        check_card_file(gxb, file);
        check_card_file(axf, file);
        FUZZ_CHECK(CheckGxb("gp:\\FUZZ.gxb") == 1 && CheckGxb("gp:\\FUZZ.FXE") == 1, "CheckGxb took another name");
        static const std::uint8_t kNothing = 0;
        const std::uint8_t *image = file.empty() ? &kNothing : file.data();
        for (const char *path : {"gp:\\GPMM\\MEMORY", static_cast<const char *>(nullptr)})
            check_one_start("LaunchGxbInt", [&] { LaunchGxbInt(image, static_cast<u32>(file.size()), path); },
                            gxb_memory_start(file, path));
    });
    return 0;
}
