#include "programs.hpp"

#include <algorithm>
#include <cstring>

#include "check.hpp"
#include "console/card.h"
#include "progfiles/fxe_writer.hpp"

namespace fuzzrig {
namespace {

constexpr std::uint64_t kElfHeader = 52;
constexpr std::uint64_t kBinBlockAt = 0x8000;
constexpr std::uint64_t kBinBlockSize = 0x78000;
constexpr std::uint64_t kBinSecondMarkAt = 32806;
constexpr std::uint64_t kGxeHeader = 132;

Bytes slice(const Bytes &b, std::uint64_t from, std::uint64_t count) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// A text field of `field` bytes at `at` up to its first NUL, into a
// cleared buffer of field + 1 bytes.
void text_at(const Bytes &b, std::uint64_t at, std::size_t field, char *out) {
    std::memset(out, 0, field + 1);
    for (std::size_t i = 0; i < field && at + i < b.size() && b[at + i]; ++i) out[i] = static_cast<char>(b[at + i]);
}

std::int32_t s16_at(const Bytes &b, std::uint64_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
}

// Where the first difference of two byte strings is.
std::size_t first_difference(const Bytes &a, const Bytes &b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return n;
}

Start card_start(Bytes image, const std::string &path) {
    Start s;
    s.image = std::move(image);
    s.path = app_path_of(path);
    s.path_set = s.path;
    return s;
}

}  // namespace

std::uint32_t word_at(const Bytes &b, std::uint64_t at) {
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | (at + i < b.size() ? b[at + i] : 0u);
    return w;
}

bool has_elf_magic(const Bytes &b, std::uint64_t at) {
    return at + 4 <= b.size() && b[at] == 0x7F && b[at + 1] == 'E' && b[at + 2] == 'L' && b[at + 3] == 'F';
}

std::string app_path_of(const std::string &card_path) { return card_path.substr(0, card_path.size() - 4); }

bool begins_with(const Bytes &b, const char *magic4) { return b.size() >= 4 && std::memcmp(b.data(), magic4, 4) == 0; }

bool bin_marked(const Bytes &f) {
    auto ed = [&](std::size_t at) { return at + 2 <= f.size() && f[at] == 'E' && f[at + 1] == 'D'; };
    return ed(32802) && ed(32806);
}

// ---- Starts ---------------------------------------------------------------

// The code part at its offset + 8: C, K, the key bit-inverted, then the
// code XOR-ed with the key (byte i with key byte i modulo K).
std::optional<Bytes> fxe_code_block(const Bytes &f) {
    if (f.size() < 12) return std::nullopt;
    std::uint64_t part = std::uint64_t{word_at(f, 8)} + 8;
    if (part + 8 > f.size()) return std::nullopt;
    std::uint64_t code = word_at(f, part), key = word_at(f, part + 4);
    if (key == 0 || part + 8 + key + code > f.size()) return std::nullopt;
    Bytes k = slice(f, part + 8, key);
    for (auto &b : k) b = static_cast<std::uint8_t>(~b);
    Bytes c = slice(f, part + 8 + key, code);
    for (std::size_t i = 0; i < c.size(); ++i) c[i] ^= k[i % k.size()];
    Bytes block(4);
    progfiles::put32(block, 0, static_cast<std::uint32_t>(code + key));
    block.insert(block.end(), c.begin(), c.end());
    block.insert(block.end(), k.begin(), k.end());
    return block;
}

std::optional<Start> fxe_start(const Bytes &f, const std::string &path, bool elf_step) {
    std::optional<Bytes> block = fxe_code_block(f);
    if (!block) return std::nullopt;
    std::uint64_t code = word_at(f, std::uint64_t{word_at(f, 8)} + 8);
    // Restored code that is an ELF file starts behind its header, whose
    // last word then stands where the length word stands.
    std::uint64_t from = elf_step && code >= kElfHeader && has_elf_magic(*block, 4) ? kElfHeader : 0;
    Start s = card_start(slice(*block, from + 4, block->size() - from - 4), path);
    s.length_word = word_at(*block, from);
    s.fxe_clock = true;
    return s;
}

// Title, icon and second block are each a length word and that many
// bytes; then the program's length word and the program.
std::optional<Start> gxf_start(const Bytes &f, const std::string &path) {
    if (!begins_with(f, "gxf ") && !begins_with(f, "GXF ")) return std::nullopt;
    std::uint64_t at = 8;
    auto skip = [&]() {
        if (at + 4 > f.size()) return false;
        at += 4 + std::uint64_t{word_at(f, at)};
        return true;
    };
    if (!skip()) return std::nullopt;
    at += 12;  // width, height, three bytes, the transparent colour
    if (!skip() || !skip() || at + 4 > f.size()) return std::nullopt;
    std::uint64_t length = word_at(f, at);
    if (at + 4 + length > f.size()) return std::nullopt;
    return card_start(slice(f, at + 4, length), path);
}

std::optional<Start> gxb_start(const Bytes &f, const std::string &path) {
    std::uint64_t from = has_elf_magic(f, 0) ? kElfHeader : 0;
    if (f.size() < from) return std::nullopt;
    return card_start(slice(f, from, f.size() - from), path);
}

std::optional<Start> gxb_memory_start(const Bytes &image, const char *path) {
    std::uint64_t from = has_elf_magic(image, 0) ? kElfHeader : 0;
    if (image.size() < from) return std::nullopt;
    Start s;
    s.image = slice(image, from, image.size() - from);
    s.path_null = path == nullptr;
    s.path = path ? path : "";
    return s;
}

std::optional<Start> bin_start(const Bytes &f, const std::string &path) {
    if (f.size() < kBinSecondMarkAt + 2) return std::nullopt;
    Bytes block(kBinBlockSize, 0xFF);
    if (f.size() > kBinBlockAt)
        std::copy(f.begin() + kBinBlockAt, f.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(f.size(), kBinBlockAt + kBinBlockSize)),
                  block.begin());
    Start s = card_start(slice(block, 4, kBinBlockSize - 4), path);
    s.length_word = word_at(block, 0);
    return s;
}

// The 132-byte GXE header (format word 108, icon data length at 128), the
// icon data, then the program: an image, or an ELF file whose image
// follows its header.
std::optional<Start> axe_start(const Bytes &f, const std::string &path) {
    if (f.size() < kGxeHeader || word_at(f, 0) != 108) return std::nullopt;
    std::uint64_t at = kGxeHeader + std::uint64_t{word_at(f, 128)};
    if (has_elf_magic(f, at)) at += kElfHeader;
    if (at >= f.size()) return std::nullopt;
    return card_start(slice(f, at, f.size() - at), path);
}

std::optional<Bytes> card_file(const std::string &path) {
    GpFileHandle h = 0;
    if (GpFileOpen(path.c_str(), GP_FILE_READ, &h) != 0) return std::nullopt;
    Bytes b;
    u8 chunk[4096];
    for (u32 got = 0; GpFileRead(h, chunk, sizeof chunk, &got) == 0 && got > 0;) b.insert(b.end(), chunk, chunk + got);
    GpFileClose(h);
    return b;
}

void check_start(const gphost::ExecRecord &rec, const Start &want, std::size_t blocks, const char *what) {
    FUZZ_CHECK(rec.image_size_known, "%s: the block handed over is no heap block", what);
    FUZZ_CHECK(rec.image == want.image, "%s: an image of %zu bytes, want %zu; first difference at %zu", what,
               rec.image.size(), want.image.size(), first_difference(rec.image, want.image));
    const std::uint64_t length = want.length_word ? *want.length_word : want.image.size();
    FUZZ_CHECK(rec.length_word == length, "%s: length word 0x%08x, want 0x%08llx", what, rec.length_word,
               static_cast<unsigned long long>(length));
    FUZZ_CHECK(rec.path_null == want.path_null && rec.path == want.path, "%s: path \"%s\"%s, want \"%s\"%s", what,
               rec.path.c_str(), rec.path_null ? " (null)" : "", want.path.c_str(), want.path_null ? " (null)" : "");
    if (want.path_set) {
        FUZZ_CHECK(rec.path_set_called && rec.path_set == *want.path_set, "%s: path set \"%s\", want \"%s\"", what,
                   rec.path_set_called ? rec.path_set.c_str() : "(not set)", want.path_set->c_str());
    } else {
        FUZZ_CHECK(!rec.path_set_called, "%s: a path \"%s\" was set", what, rec.path_set.c_str());
    }
    bool fxe = rec.clock.hz == 67800000 && rec.clock.pll == 0x69032 && rec.clock.divider == 3;
    FUZZ_CHECK(want.fxe_clock ? fxe : rec.clock.hz == 0, "%s: clock %d Hz", what, rec.clock.hz);
    FUZZ_CHECK(rec.files_open == 0, "%s: %zu card files open when the bios was called", what, rec.files_open);
    FUZZ_CHECK(rec.blocks_live == blocks + 1, "%s: %zu heap blocks live when the bios was called, want %zu", what,
               rec.blocks_live, blocks + 1);
}

void check_one_start(const char *what, const std::function<void()> &launch, const std::optional<Start> &want) {
    gphost::Journal &j = gphost::journal();
    j.execs.clear();
    forget_refused_start();
    launch();
    FUZZ_CHECK(j.execs.size() == (want ? 1u : 0u), "%s: %zu starts, want %d", what, j.execs.size(), want ? 1 : 0);
    if (want) check_start(j.execs[0], *want, 0, what);
    FUZZ_CHECK(gphost::heap::live_count() == 0, "%s left %zu heap blocks", what, gphost::heap::live_count());
}

void forget_refused_start() {
    gphost::BiosState &b = gphost::lasting().bios;
    b.pending_path_set = 0;
    b.pending_path[0] = '\0';
    b.clock = {};
}

// ---- Headers ----------------------------------------------------------------

// The magic, the animation block's offset, the code part's offset, three
// texts (32, 32, 16 bytes) at 12 and the 32 x 32 icon at 92; at the
// animation block's offset, the tag 00 26 33 01, a frame count and the
// frames.
FxeHeader fxe_header(const Bytes &f) {
    FxeHeader h;
    h.icon.assign(1024, 239);
    if (f.size() < 8) return h;
    auto field = [&](std::uint64_t at, std::size_t n, char *out) {
        if (at + n <= f.size()) std::memcpy(out, &f[at], n);
    };
    field(12, 32, h.app_name);
    field(44, 32, h.author);
    field(76, 16, h.reserved);
    if (f.size() >= 1116) h.icon = slice(f, 92, 1024);
    std::uint64_t anim = word_at(f, 4);
    static const std::uint8_t tag[4] = {0x00, 0x26, 0x33, 0x01};
    if (anim + 5 > f.size() || std::memcmp(&f[anim], tag, 4) != 0) return h;
    unsigned count = f[anim + 4];
    if (count < 2 || anim + 5 + 1024ull * count > f.size()) return h;
    h.frames = slice(f, anim + 5, 1024ull * count);
    h.frame_count = count;
    return h;
}

// The magic, a word, N and the title, W, H, three bytes, the transparent
// colour, L and the icon.
GxfHeader gxf_header(const Bytes &f) {
    GxfHeader h;
    if (f.size() < 12) return h;
    std::uint64_t n = word_at(f, 8), at = 12 + n;
    if (at > f.size()) return h;
    text_at(f, 12, std::min<std::uint64_t>(n, 32), h.title);
    if (at + 12 > f.size()) return h;
    h.width = word_at(f, at);
    h.height = word_at(f, at + 4);
    h.colour = f[at + 11];
    if (at + 16 > f.size()) return h;
    h.icon_field = true;
    h.icon_length = word_at(f, at + 12);
    h.icon_at = at + 16;
    return h;
}

GxeHeader gxe_header(const Bytes &f) {
    GxeHeader h;
    if (f.size() < kGxeHeader) return h;
    h.whole = true;
    text_at(f, 12, 32, h.title);
    text_at(f, 76, 32, h.text);
    h.width = s16_at(f, 120);
    h.height = s16_at(f, 122);
    h.frame_count = f[124];
    h.icon_length = word_at(f, 128);
    return h;
}

void check_icon(const std::uint8_t *icon, std::uint32_t size, const Bytes &file, const IconField &field) {
    const bool held = field.there && field.length > 0 && field.at + field.length <= file.size();
    FUZZ_CHECK((icon != nullptr) == held, "%s icon, and the file %s its %u icon bytes", icon ? "an" : "no",
               held ? "holds" : "does not hold", field.length);
    if (!icon) {
        FUZZ_CHECK(size == 0, "no icon, but an icon size of %u", size);
        return;
    }
    FUZZ_CHECK(size == field.length && block_size(icon) == size,
               "an icon block of %zu bytes and an icon size of %u for an icon of %u bytes", block_size(icon), size,
               field.length);
    FUZZ_CHECK(std::memcmp(icon, file.data() + field.at, size) == 0, "the icon block does not hold the file's icon");
}

}  // namespace fuzzrig
