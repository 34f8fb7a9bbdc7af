// GXF program files: the format test, the header reader (into a record of
// its own and into the caller's) and the start (refused), on the file's
// bytes as the card holds them.
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "gxfstart.h"
#include "programs.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=16384");

namespace {

using namespace fuzzrig;

// The title's first 32 characters up to its first NUL, the rest of the
// field 0; the icon's sizes and colour as the file gives them; the icon's
// bytes as the file holds them.
void check_header(const GxfInfo &info, const GxfHeader &want, const Bytes &file) {
    FUZZ_CHECK(std::memcmp(info.Title, want.title, sizeof info.Title) == 0, "Title \"%.33s\", want \"%s\"",
               info.Title, want.title);
    FUZZ_CHECK(info.Width == want.width && info.Height == want.height && info.TransparentColour == want.colour,
               "icon %u x %u colour %u, want %u x %u colour %u", info.Width, info.Height, info.TransparentColour,
               want.width, want.height, want.colour);
    check_icon(info.Icon, info.IconSize, file, {want.icon_field, want.icon_at, want.icon_length});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    run_on_card_file("FUZZ.GXF", data, size, [](const std::string &path, const Bytes &file) {
        bool gxf = begins_with(file, "gxf ") || begins_with(file, "GXF ");
        FUZZ_CHECK((CheckGxf(path.c_str()) == 0) == gxf, "CheckGxf gave %d", CheckGxf(path.c_str()));
        const GxfHeader want = gxf_header(file);
        check_records<GxfInfo>(
            "GetGxfInfo", GetGxfInfo, path, [&](const GxfInfo &info) { check_header(info, want, file); },
            [](GxfInfo &info) {
                if (info.Icon) gm_free(info.Icon);
            });
        check_one_start("LaunchGxf", [&] { LaunchGxf(path.c_str()); }, gxf_start(file, path));
    });
    return 0;
}
