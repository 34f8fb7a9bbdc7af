// FXE program files: the format test, the header reader (into a record of
// its own and into the caller's), the code-part reader and the start, on
// the file's bytes as the card holds them. Starts are refused, so that
// each one shows what it handed to the bios.
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "fxestart.h"
#include "programs.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=16384");

namespace {

using namespace fuzzrig;

void check_header(const FxeInfo &info, const FxeHeader &want) {
    FUZZ_CHECK(std::memcmp(info.AppName, want.app_name, sizeof info.AppName) == 0, "AppName \"%.33s\"", info.AppName);
    FUZZ_CHECK(std::memcmp(info.Author, want.author, sizeof info.Author) == 0, "Author \"%.33s\"", info.Author);
    FUZZ_CHECK(std::memcmp(info.Reserved, want.reserved, sizeof info.Reserved) == 0, "Reserved \"%.17s\"",
               info.Reserved);
    FUZZ_CHECK(std::memcmp(info.Icon, want.icon.data(), sizeof info.Icon) == 0, "the icon differs from the file's");
    FUZZ_CHECK(info.FrameCount == want.frame_count, "FrameCount %u, want %u", info.FrameCount, want.frame_count);
    if (want.frame_count == 1) {
        FUZZ_CHECK(info.Frames == info.Icon, "one frame, but Frames is not the record's icon");
        return;
    }
    FUZZ_CHECK(block_size(info.Frames) == want.frames.size(), "the frames' block holds %zu bytes, want %zu",
               block_size(info.Frames), want.frames.size());
    FUZZ_CHECK(std::memcmp(info.Frames, want.frames.data(), want.frames.size()) == 0, "the frames differ");
}

void check_code_block(const std::string &path, const Bytes &file) {
    GpFileHandle h = 0;
    FUZZ_CHECK(GpFileOpen(path.c_str(), GP_FILE_READ, &h) == 0, "the file does not open");
    u8 *block = FxeReadCodeBlock(h);
    GpFileClose(h);
    std::optional<Bytes> want = fxe_code_block(file);
    FUZZ_CHECK(!block == !want, "FxeReadCodeBlock gave %s, want %s", block ? "a block" : "none",
               want ? "a block" : "none");
    if (!block) return;
    FUZZ_CHECK(block_size(block) == want->size() && std::memcmp(block, want->data(), want->size()) == 0,
               "the restored code part differs (%zu bytes, want %zu)", block_size(block), want->size());
    gm_free(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    run_on_card_file("FUZZ.FXE", data, size, [](const std::string &path, const Bytes &file) {
        bool fxe = begins_with(file, "fxe ") || begins_with(file, "FXE ");
        FUZZ_CHECK((CheckFxe(path.c_str()) == 0) == fxe, "CheckFxe gave %d", CheckFxe(path.c_str()));
        const FxeHeader want = fxe_header(file);
        check_records<FxeInfo>(
            "GetFxeInfo", GetFxeInfo, path, [&](const FxeInfo &info) { check_header(info, want); },
            [](FxeInfo &info) {
                if (info.Frames != info.Icon) gm_free(info.Frames);
            });
        check_code_block(path, file);
        check_one_start("LaunchFxe", [&] { LaunchFxe(path.c_str()); }, fxe_start(file, path));
    });
    return 0;
}
