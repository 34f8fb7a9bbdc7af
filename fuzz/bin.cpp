// BIN programs (a firmware image on the card): the test under a name that
// ends ".BIN" and under another, the title, and the start (refused) of the
// kernel block, on the file's bytes as the card holds them.
#include <unistd.h>

#include <cstring>

#include "binstart.h"
#include "check.hpp"
#include "console.hpp"
#include "programs.hpp"

// Room for a whole firmware image and a little more.
FUZZ_DEFAULT_FLAGS("-max_len=532480");

namespace {

using namespace fuzzrig;

constexpr std::size_t kImageSize = 524288;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    run_on_card_file("FW.BIN", data, size, [](const std::string &bin, const Bytes &file) {
        // The same file under another name (a second name of it on the host).
        Console &c = Console::get();
        const std::string other = "gp:\\FW.DAT";
        link(c.host_path("FW.BIN").c_str(), c.host_path("FW.DAT").c_str());
        bool marked = bin_marked(file);
        FUZZ_CHECK((CheckBin(bin.c_str()) == 0) == (marked && file.size() == kImageSize), "CheckBin(FW.BIN) gave %d",
                   CheckBin(bin.c_str()));
        FUZZ_CHECK((CheckBin(other.c_str()) == 0) == marked, "CheckBin(FW.DAT) gave %d", CheckBin(other.c_str()));
        char *name = GetBinInfo(bin.c_str(), nullptr);
        FUZZ_CHECK(name && block_size(name) == 13 && std::strcmp(name, "FW.BIN") == 0, "GetBinInfo gave \"%s\"",
                   name ? name : "(none)");
        gm_free(name);
        // The start reads the same block whatever the name; a file shorter
        // than an image has erased flash behind its bytes.
        check_one_start("LaunchBin", [&] { LaunchBin(other.c_str()); }, bin_start(file, other));
    });
    return 0;
}
