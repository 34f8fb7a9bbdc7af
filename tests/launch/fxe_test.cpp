// FXE programs: the code-part restore, the header reader and the start.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "writers.hpp"
#include "fxestart.h"
#include "gphost/program_image.hpp"
#include "launch_fixture.hpp"

using launchtest::Console;
using launchtest::FxeFile;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The clock that LaunchFxe has to set before the start; BIN programs leave the clock alone.
const gphost::ClockSetting kFxeClock{67800000, 0x69032, 3};

bool same_clock(const gphost::ClockSetting &a, const gphost::ClockSetting &b) {
    return a.hz == b.hz && a.pll == b.pll && a.divider == b.divider;
}

// A block is a length word n followed by n bytes, the code and then the key, so the copy takes 4 +
// n bytes. The word is trusted for the size: block must not be null and must be filled.
Bytes block_bytes(const u8 *block) {
    std::uint32_t n;
    std::memcpy(&n, block, 4);
    return Bytes(block, block + 4 + n);
}

// FxeReadCodeBlock on a card file; the block's bytes, or nullopt for null.
std::optional<Bytes> read_code_block(const Bytes &file) {
    Console c;
    std::string path = c.put("X.FXE", file);
    std::optional<Bytes> got;
    c.run([&] {
        GpFileHandle f;
        ASSERT_EQ(GpFileOpen(path.c_str(), GP_FILE_READ, &f), 0);
        u8 *block = FxeReadCodeBlock(f);
        // The bytes are copied out before the block is freed. A refused file leaves got empty,
        // which is how callers tell null from a block.
        if (block) got = block_bytes(block);
        gm_free(block);
        // FxeReadCodeBlock leaves the file open in success and failure alike, so closing it falls
        // to the caller.
        GpFileClose(f);
    });
    EXPECT_EQ(c.blocks_left, 0u);
    return got;
}

// Bytes with no short period (unlike a pattern), so that a key applied at
// the wrong place shows.
Bytes noise(std::size_t n, std::uint32_t seed) {
    Bytes v(n);
    for (auto &b : v) {
        // A linear congruential step; the unsigned product wraps at 32 bits by design. The byte is
        // taken from bits 16 to 23, since the low bits of such a generator repeat after a short
        // period. The same seed gives the same bytes, so a failing case can be run again.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return v;
}

}  // namespace

// Hand-computed vectors: the key is inverted, runs again from its first
// byte, and stands restored behind the code; the length word is C + K.
TEST(FxeRestore, HandVectors) {
    // The first case by hand: the stored key FE FD inverts to 01 02, and 40^01, 40^02, 42^01 give
    // 41 42 43, the key starting over at the third byte. In the second the key is longer than the
    // code: its third byte touches no code but is still inverted to 30.
    struct Case {
        Bytes part;
        std::uint32_t code, key;
        Bytes restored;
    } cases[] = {
        {{0x40, 0x40, 0x42, 0xFE, 0xFD}, 3, 2, {0x41, 0x42, 0x43, 0x01, 0x02}},
        {{0xBA, 0x9B, 0xEF, 0xDF, 0xCF}, 2, 3, {0xAA, 0xBB, 0x10, 0x20, 0x30}},
        {{0x00, 0xFF, 0x0F, 0x00}, 3, 1, {0xFF, 0x00, 0xF0, 0xFF}},
    };
    for (auto &c : cases) {
        // The restore works in place, so it gets a copy and the table keeps its input.
        Bytes part = c.part;
        FxeRestoreCode(part.data(), c.code, c.key);
        EXPECT_EQ(part, c.restored);
    }
    Bytes untouched = {1, 2, 3};
    FxeRestoreCode(untouched.data(), 3, 0);
    EXPECT_EQ(untouched, (Bytes{1, 2, 3})) << "a key of no bytes restores nothing";
}

// Keys that the restore copies end to end into its stack area (up to 2,048
// bytes) and longer ones that it applies where they stand; codes shorter
// than the key, around one and two keys, every length around one and two
// runs of the 4 KB area, and long codes; the code at an odd address too.
TEST(FxeRestore, EveryKeyLengthAndCodeLength) {
    // 2048 and 2049 stand on either side of the limit for copied keys. 1365 fits three times into
    // 4096 bytes with one byte to spare, 2047 twice with two to spare, and 4095 to 4097 surround
    // the size of the area itself.
    const std::uint32_t keys[] = {1, 2, 3, 7, 64, 255, 1365, 2047, 2048, 2049, 4095, 4096, 4097, 9000};
    for (std::uint32_t k : keys) {
        std::vector<std::uint32_t> codes = {0, 1, 3 * 4096 + 1, 70001};
        // Code lengths from two below to two above one key, and the same around two keys: for a
        // key of 7 these are 5 to 9 and 12 to 16. The test on k keeps the unsigned k - 2 from
        // wrapping for keys of 1 and 2 bytes, which start at 0 instead.
        for (std::uint32_t c = k > 2 ? k - 2 : 0; c <= k + 2; ++c) codes.insert(codes.end(), {c, c + k});
        // These two ranges have to be wide enough for runs made of whole keys, which can end short
        // of 4096: sixteen keys of 255 bytes are 4080 long, and two such runs 8160.
        for (std::uint32_t c = 3960; c < 4100; ++c) codes.push_back(c);
        for (std::uint32_t c = 8000; c < 8200; ++c) codes.push_back(c);
        Bytes key = noise(k, k);
        for (std::uint32_t c : codes) {
            for (std::size_t at : {0, 1}) {
                Bytes code = launchtest::pattern(c, 7);
                Bytes part(at);
                // Builds the stored form by the reverse of the restore: the code is XORed with the
                // plain key, which runs again every k bytes, and the key goes behind it inverted.
                for (std::uint32_t i = 0; i < c; ++i) part.push_back(code[i] ^ key[i % k]);
                for (std::uint8_t b : key) part.push_back(static_cast<std::uint8_t>(~b));
                FxeRestoreCode(part.data() + at, c, k);
                // With at = 1, want begins with one zero byte, so a write in front of the code
                // shows up as well as a wrong byte in it.
                Bytes want(at);
                want.insert(want.end(), code.begin(), code.end());
                want.insert(want.end(), key.begin(), key.end());
                if (part != want) ADD_FAILURE() << "key " << k << ", code " << c << ", at " << at;
            }
        }
    }
}

// The writer stores what the hand vector says, and the reader gives the
// hand vector's block back.
TEST(FxeReadCodeBlock, RestoresAFileByteForByte) {
    FxeFile f;
    f.code = {0x41, 0x42, 0x43};
    f.key = {0x01, 0x02};
    Bytes file = f.bytes();
    // In the file the inverted key stands between the two lengths and the code. In the restored
    // block below it stands behind the code, so the reader has to change the order as well as
    // restore the bytes.
    EXPECT_EQ(launchtest::tail(file, f.code_part_at()),
              (Bytes{3, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFD, 0x40, 0x40, 0x42}));
    EXPECT_EQ(read_code_block(file), (Bytes{5, 0, 0, 0, 0x41, 0x42, 0x43, 0x01, 0x02}));

    // A real program image with keys shorter and longer than the code, and
    // a code part behind an animated icon.
    FxeFile shorter;
    // 600 bytes under a key of 7 end in the middle of a key (85 * 7 + 5). The key holds 0x00 and
    // 0xFF, which leave a code byte as it is or flip all its bits.
    shorter.code = gphost::make_program_image("started", 600);
    shorter.key = {0x5A, 0x00, 0xFF, 0x13, 0x77, 0x80, 0x01};
    FxeFile longer;
    longer.code = {0xDE, 0xAD, 0xBE, 0xEF};
    longer.key = launchtest::pattern(40, 0x21);
    FxeFile animated = shorter;
    animated.frames = {launchtest::pattern(1024, 1), launchtest::pattern(1024, 2)};
    for (const FxeFile *g : {&shorter, &longer, &animated}) EXPECT_EQ(read_code_block(g->bytes()), g->block());
}

TEST(FxeReadCodeBlock, RefusesCodePartsItCannotRestore) {
    FxeFile f;
    f.code = launchtest::pattern(100, 3);
    f.key = {1, 2, 3, 4};
    // Each file breaks one rule of the length and offset checks. Two need sums that do not wrap:
    // 0xFFFFFFF0 + 0x14 comes to 4 in 32 bits, and so does 0xFFFFFFFC + 8, both small enough to
    // look valid. With C = 101 the part needs 105 bytes behind the lengths where 104 are left. The
    // cut at + 6 falls inside K, with C still whole.
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"key length 0", [&] { FxeFile g = f; g.key_length = 0; return g.bytes(); }()},
        {"key length 0, no code", [&] { FxeFile g = f; g.code_length = 0; g.key_length = 0; return g.bytes(); }()},
        {"C + K wraps 32 bits", [&] { FxeFile g = f; g.code_length = 0xFFFFFFF0u; g.key_length = 0x14; return g.bytes(); }()},
        {"C one more than the file holds", [&] { FxeFile g = f; g.code_length = 101; return g.bytes(); }()},
        {"K beyond the file", [&] { FxeFile g = f; g.key_length = 0x7FFFFFFF; return g.bytes(); }()},
        {"code offset beyond the file", [&] { FxeFile g = f; g.code_offset = 0x10000000; return g.bytes(); }()},
        {"code offset + 8 wraps 32 bits", [&] { FxeFile g = f; g.code_offset = 0xFFFFFFFCu; return g.bytes(); }()},
        {"file cut in the code", [&] { Bytes b = f.bytes(); b.resize(b.size() - 1); return b; }()},
        {"file cut in C and K", [&] { Bytes b = f.bytes(); b.resize(f.code_part_at() + 6); return b; }()},
        {"file of 10 bytes", Bytes{'F', 'X', 'E', ' ', 0, 0, 0, 0, 0, 0}},
    };
    for (auto &c : cases) EXPECT_EQ(read_code_block(c.file), std::nullopt) << c.what;
}

TEST(FxeReadCodeBlock, NoMemoryGivesNullAndLeavesTheFileOpen) {
    Console c;
    std::string path = c.put("X.FXE", FxeFile().bytes());
    c.run([&] {
        GpFileHandle f;
        ASSERT_EQ(GpFileOpen(path.c_str(), GP_FILE_READ, &f), 0);
        gphost::heap::fail_allocation(1);
        EXPECT_EQ(FxeReadCodeBlock(f), nullptr);
        // Counted before the close below: the failed call must not have closed a handle that
        // belongs to its caller.
        EXPECT_EQ(gphost::card::open_file_list().size(), 1u);
        GpFileClose(f);
    });
    EXPECT_EQ(c.blocks_left, 0u);
}

TEST(CheckFxe, MagicIsExactCase) {
    // All capitals and all small letters both pass, but mixed case does not, so a comparison that
    // ignores case would be wrong. The four magic bytes alone are enough; three bytes or an empty
    // file are refused.
    struct Case {
        Bytes file;
        int expected;
    } cases[] = {
        {{'F', 'X', 'E', ' ', 1}, 0}, {{'f', 'x', 'e', ' '}, 0}, {{'F', 'x', 'e', ' ', 1}, 1},
        {{'F', 'X', 'e', ' ', 1}, 1}, {{'F', 'X', 'E', '_', 1}, 1}, {{'F', 'X', 'E'}, 1},
        {{'F', 'X', 0, ' ', 1}, 1},   {{}, 1},
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put("ANY.GXB", k.file);  // the name is not looked at
        int got = -1;
        c.run([&] { got = CheckFxe(path.c_str()); });
        EXPECT_EQ(got, k.expected) << std::string(k.file.begin(), k.file.end());
        EXPECT_EQ(c.files_left, 0u);
    }
    Console c;
    int got = -1;
    // A missing file has to give 1 like a wrong magic, not some third value.
    c.run([&] { got = CheckFxe("gp:\\MISSING.FXE"); });
    EXPECT_EQ(got, 1);
}

// GetFxeInfo on a file, with a record of the caller's or a new one.
struct InfoResult {
    std::string app_name, author, reserved;
    Bytes icon, frames;
    int frame_count = 0;
    // True when Frames points at the record's own Icon. The frames are then no block of their own
    // and must not be freed.
    bool frames_is_icon = false;
};

// Copies everything out of the record, as it is freed, or goes out of scope with the lambda,
// before the caller looks. The checks on blocks and files left run for each case that comes
// through here.
static InfoResult fxe_info(const Bytes &file, bool own_record, unsigned fail_allocation = 0) {
    Console c;
    std::string path = c.put("X.FXE", file);
    InfoResult r;
    c.run([&] {
        FxeInfo mine;
        // Filled with 'x' so that a field the reader fails to set, or a text it fails to
        // terminate, does not pass by luck on zeroed memory.
        std::memset(&mine, 'x', sizeof mine);
        if (fail_allocation) gphost::heap::fail_allocation(fail_allocation);
        FxeInfo *info = GetFxeInfo(path.c_str(), own_record ? &mine : nullptr);
        ASSERT_NE(info, nullptr);
        if (own_record) {
            EXPECT_EQ(info, &mine);
        }
        // strnlen stops at the end of the field, so a missing NUL gives the full field size and
        // fails the check below instead of reading on.
        r.app_name = std::string(info->AppName, strnlen(info->AppName, sizeof info->AppName));
        EXPECT_LT(r.app_name.size(), sizeof info->AppName) << "NUL-terminated";
        r.author = std::string(info->Author, strnlen(info->Author, sizeof info->Author));
        EXPECT_LT(r.author.size(), sizeof info->Author);
        r.reserved = std::string(info->Reserved, strnlen(info->Reserved, sizeof info->Reserved));
        EXPECT_LT(r.reserved.size(), sizeof info->Reserved);
        r.icon.assign(info->Icon, info->Icon + 1024);
        r.frame_count = info->FrameCount;
        r.frames_is_icon = info->Frames == info->Icon;
        r.frames.assign(info->Frames, info->Frames + 1024 * info->FrameCount);
        // The frames go first, because the pointer to them is in the record freed next.
        if (!r.frames_is_icon) gm_free(info->Frames);
        if (!own_record) gm_free(info);
    });
    EXPECT_EQ(c.blocks_left, 0u);
    EXPECT_EQ(c.files_left, 0u);
    return r;
}

TEST(GetFxeInfo, TextsAndIcon) {
    FxeFile f;
    // The text has to come back whole and terminated, so the record's field must be longer than
    // the 32 bytes in the file.
    f.app_name = std::string(32, 'A');  // fills the field: no NUL in the file
    f.author = "Some author";
    f.reserved = std::string(16, 'r');
    for (bool own : {true, false}) {
        InfoResult r = fxe_info(f.bytes(), own);
        EXPECT_EQ(r.app_name, std::string(32, 'A'));
        EXPECT_EQ(r.author, "Some author");
        EXPECT_EQ(r.reserved, std::string(16, 'r'));
        EXPECT_EQ(r.icon, f.icon);
        EXPECT_EQ(r.frame_count, 1);
        EXPECT_TRUE(r.frames_is_icon);
    }
}

TEST(GetFxeInfo, AnimationFrames) {
    Bytes f0 = launchtest::pattern(1024, 1), f1 = launchtest::pattern(1024, 2), f2 = launchtest::pattern(1024, 3);
    // Starts from a good file with three frames and spoils one thing, so that a fall back to one
    // frame can only come from that change.
    auto with = [&](auto change) {
        FxeFile f;
        f.frames = {f0, f1, f2};
        change(f);
        return f.bytes();
    };
    // Whatever is wrong with the animation, the result is still a usable record with one frame,
    // the icon. The count of 200 would need 204800 bytes of frames; the code is emptied there so
    // that its bytes add nothing to what follows the tag.
    struct Case {
        const char *what;
        Bytes file;
        int frames;
    } cases[] = {
        {"three frames", with([](FxeFile &) {}), 3},
        {"no animation block: the offset points at the magic", [] { FxeFile f; return f.bytes(); }(), 1},
        {"tag broken", with([](FxeFile &f) { f.tag[3] = 0x02; }), 1},
        {"frame count 0", with([](FxeFile &f) { f.frame_count = 0; }), 1},
        {"frame count 1", with([](FxeFile &f) { f.frame_count = 1; }), 1},
        {"frame count beyond the frames in the file", with([](FxeFile &f) { f.frames = {}; f.tag_only = true; f.frame_count = 200; f.code.clear(); }), 1},
        {"animation offset beyond the file", with([](FxeFile &f) { f.animation_offset = 0x00FFFFFF; }), 1},
        {"animation offset beyond any seek", with([](FxeFile &f) { f.animation_offset = 0xFFFFFFF0u; }), 1},
    };
    for (auto &c : cases) {
        InfoResult r = fxe_info(c.file, false);
        EXPECT_EQ(r.frame_count, c.frames) << c.what;
        // Both directions count: one frame means no separate block, and three frames must not
        // share the icon's memory.
        EXPECT_EQ(r.frames_is_icon, c.frames == 1) << c.what;
        if (c.frames == 3) {
            Bytes all = f0;
            launchtest::append(all, f1);
            launchtest::append(all, f2);
            EXPECT_EQ(r.frames, all) << "the frames in file order";
        }
    }
    // With the caller's own record, the first allocation is the one for the frames. With a new
    // record the same fault would hit the record and give null.
    InfoResult r = fxe_info(with([](FxeFile &) {}), true, 1);
    EXPECT_EQ(r.frame_count, 1) << "no memory for the frames: one frame";
    EXPECT_TRUE(r.frames_is_icon);
}

// A file cut short gives empty texts and an icon of transparent colour, never
// bytes from outside the file.
TEST(GetFxeInfo, FileCutShortOrMissing) {
    FxeFile f;
    Bytes whole = f.bytes();
    const Bytes transparent(1024, 239);
    // A field counts only when the file holds all of it. 30 bytes cannot hold the 32-byte name, so
    // the text is empty, not cut. The icon is the 1024 bytes from 92 to 1115: at 100 bytes eight
    // of them are there and at 1115 bytes all but one, yet the whole icon comes out transparent.
    struct Case {
        std::size_t size;
        const char *app, *author, *reserved;
        bool icon;
    } cases[] = {
        {6, "", "", "", false},
        {30, "", "", "", false},
        {60, "Test program", "", "", false},
        {100, "Test program", "Tester", "v1", false},
        {1115, "Test program", "Tester", "v1", false},
        {1116, "Test program", "Tester", "v1", true},
    };
    for (auto &c : cases) {
        Bytes cut(whole.begin(), whole.begin() + c.size);
        InfoResult r = fxe_info(cut, true);
        EXPECT_EQ(r.app_name, c.app) << c.size;
        EXPECT_EQ(r.author, c.author) << c.size;
        EXPECT_EQ(r.reserved, c.reserved) << c.size;
        EXPECT_EQ(r.icon, c.icon ? f.icon : transparent) << c.size;
        EXPECT_TRUE(r.frames_is_icon);
    }
    Console c;
    c.run([&] {
        // A missing file still gives a filled record, so callers can show it without a special
        // case; null is left for the lack of memory tested below.
        FxeInfo *info = GetFxeInfo("gp:\\MISSING.FXE", nullptr);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->AppName[0], 0);
        EXPECT_EQ(info->FrameCount, 1);
        EXPECT_EQ(info->Frames, info->Icon);
        EXPECT_EQ(Bytes(info->Icon, info->Icon + 1024), transparent);
        gm_free(info);
        gphost::heap::fail_allocation(1);
        EXPECT_EQ(GetFxeInfo("gp:\\MISSING.FXE", nullptr), nullptr) << "no memory for the record";
    });
}

TEST(LaunchFxe, RefusedStartHandsOverTheRestoredBlockAndKeepsTheClock) {
    FxeFile f;
    f.code = gphost::make_program_image("started", 300);
    f.key = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xAA};
    Console c;
    std::string path = c.put("GPMM\\PROG.FXE", f.bytes());
    // The refusal brings control back to LaunchFxe, which makes its cleanup visible.
    c.h.refuse_starts();
    auto r = c.run([&] { LaunchFxe(path.c_str()); });
    ASSERT_TRUE(r.returned);
    ASSERT_EQ(c.execs().size(), 1u);
    const auto &e = c.execs()[0];
    EXPECT_EQ(e.path, "gp:\\GPMM\\PROG");
    EXPECT_EQ(e.path_set, "gp:\\GPMM\\PROG");
    // The word is code length plus key length, here 300 + 11 = 311, so the restored key is handed
    // over along with the code.
    EXPECT_EQ(e.length_word, f.code.size() + f.key.size());
    EXPECT_EQ(e.image, launchtest::tail(f.block(), 4));
    EXPECT_TRUE(same_clock(e.clock, kFxeClock)) << "clock set before the start";
    EXPECT_EQ(e.files_open, 0u);
    EXPECT_EQ(e.blocks_live, 1u);
    ASSERT_EQ(c.h.journal().path_sets.size(), 1u);
    // The 13 characters of gp:\GPMM\PROG, without the extension and without a NUL.
    EXPECT_EQ(c.h.journal().path_sets[0].length, 13);
    EXPECT_TRUE(same_clock(c.h.state().bios.clock, kFxeClock)) << "the clock stays after the refused start";
    EXPECT_EQ(c.blocks_left, 0u);
    EXPECT_EQ(c.files_left, 0u);
}

TEST(LaunchFxe, AcceptedStartRunsTheProgram) {
    FxeFile f;
    f.code = gphost::make_program_image("started");
    Console c;
    std::string path = c.put("GPMM\\PROG.FXE", f.bytes());
    auto r = c.run([&] { LaunchFxe(path.c_str()); });
    // An accepted start does not come back: the run ends as Executed, and the handover is read
    // from the journal and the bios state.
    EXPECT_EQ(r.reason, gphost::EndReason::Executed);
    ASSERT_EQ(c.execs().size(), 1u);
    EXPECT_EQ(c.execs()[0].program, "started");
    EXPECT_STREQ(c.h.state().bios.running_path, "gp:\\GPMM\\PROG");
}

// Restored code that is an ELF file is handed over from 52 bytes on, the
// header's last word in the length word's place; code shorter than an ELF
// header is handed over whole.
TEST(LaunchFxe, ElfStep) {
    Bytes program = gphost::make_program_image("started");
    Bytes elf = launchtest::make_axf(program);
    Bytes short_elf(elf.begin(), elf.begin() + 51);
    Bytes key = {0x33, 0x44, 0x55};
    struct Case {
        const char *what;
        Bytes code;
        // The block begins with the 4-byte length word, so offset 52 in it is offset 48 in the
        // code, the last word of the 52-byte ELF header. The image then begins at code offset 52,
        // right behind the header. For the header alone only the 3 key bytes are left as the
        // image.
        std::size_t start;  // where the handed-over block begins, from the block's start
    } cases[] = {
        {"ELF code", elf, 52},
        {"ELF header alone (52 bytes)", Bytes(elf.begin(), elf.begin() + 52), 52},
        {"ELF magic, 51 bytes", short_elf, 0},
        {"ELF magic, 4 bytes", Bytes(elf.begin(), elf.begin() + 4), 0},
        {"no magic", program, 0},
    };
    for (auto &k : cases) {
        FxeFile f;
        f.code = k.code;
        f.key = key;
        Bytes block = f.block();
        Console c;
        std::string path = c.put("E.FXE", f.bytes());
        c.h.refuse_starts();
        c.run([&] { LaunchFxe(path.c_str()); });
        ASSERT_EQ(c.execs().size(), 1u) << k.what;
        const auto &e = c.execs()[0];
        std::uint32_t word;
        std::memcpy(&word, &block[k.start], 4);
        EXPECT_EQ(e.length_word, word) << k.what;
        EXPECT_EQ(e.image, launchtest::tail(block, k.start + 4)) << k.what;
        // For ELF code the address handed over lies 52 bytes inside the block, but freeing needs
        // the address that was allocated. The count of bad frees catches a mix-up of the two.
        EXPECT_EQ(c.blocks_left, 0u) << k.what << ": freed from its first byte";
        EXPECT_EQ(gphost::heap::bad_frees(), 0u) << k.what;
    }
}

// Files that cannot be started: nothing handed over, the clock unchanged,
// nothing left allocated or open.
TEST(LaunchFxe, NotStarted) {
    FxeFile f;
    Bytes cut = f.bytes();
    // The code stands last in the file, so the missing byte is one of the code's while the lengths
    // are whole.
    cut.resize(cut.size() - 1);
    struct Case {
        const char *what;
        Bytes file;
        unsigned fail_allocation;
    } cases[] = {
        {"key length 0", [&] { FxeFile g = f; g.key_length = 0; return g.bytes(); }(), 0},
        {"code part beyond the file", [&] { FxeFile g = f; g.code_length = 0x00100000; return g.bytes(); }(), 0},
        {"file cut short", cut, 0},
        {"no memory for the block", f.bytes(), 1},
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put("N.FXE", k.file);
        c.run([&] {
            if (k.fail_allocation) gphost::heap::fail_allocation(k.fail_allocation);
            LaunchFxe(path.c_str());
        });
        EXPECT_TRUE(c.execs().empty()) << k.what;
        // The clock may change only once the block is read and restored; set any earlier, it would
        // stay changed after a file that cannot be started.
        EXPECT_TRUE(c.h.journal().clock_changes.empty()) << k.what;
        EXPECT_TRUE(c.h.journal().path_sets.empty()) << k.what;
        EXPECT_EQ(c.blocks_left, 0u) << k.what;
        EXPECT_EQ(c.files_left, 0u) << k.what;
    }
    Console c;
    c.run([&] { LaunchFxe("gp:\\MISSING.FXE"); });
    EXPECT_TRUE(c.execs().empty());
    EXPECT_TRUE(c.h.journal().clock_changes.empty());
}
