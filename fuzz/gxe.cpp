// GXE program files: the format test and the header reader (into a record
// of its own and into the caller's), on the file's bytes as the card holds
// them. (The GXE starter plug-in and its AXE runner start them: harnesses
// gxeboot and axerunner.)
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "gxe.h"
#include "programs.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=16384");

namespace {

using namespace fuzzrig;

void check_header(const GxeInfo &info, const GxeHeader &want, const Bytes &file) {
    FUZZ_CHECK(std::memcmp(info.Title, want.title, sizeof info.Title) == 0, "Title \"%.33s\"", info.Title);
    FUZZ_CHECK(std::memcmp(info.Text, want.text, sizeof info.Text) == 0, "Text \"%.33s\"", info.Text);
    FUZZ_CHECK(info.Width == want.width && info.Height == want.height && info.FrameCount == want.frame_count,
               "icon %d x %d, %u frames; want %d x %d, %u frames", info.Width, info.Height, info.FrameCount,
               want.width, want.height, want.frame_count);
    check_icon(info.Icon, info.IconSize, file, {want.whole, 132, want.icon_length});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    run_on_card_file("FUZZ.GXE", data, size, [](const std::string &path, const Bytes &file) {
        bool gxe = file.size() >= 4 && word_at(file, 0) == 108;
        FUZZ_CHECK((CheckGxe(path.c_str()) == 0) == gxe, "CheckGxe gave %d", CheckGxe(path.c_str()));
        const GxeHeader want = gxe_header(file);
        check_records<GxeInfo>(
            "GetGxeInfo", GetGxeInfo, path, [&](const GxeInfo &info) { check_header(info, want, file); },
            [](GxeInfo &info) {
                if (info.Icon) gm_free(info.Icon);
            });
    });
    return 0;
}
