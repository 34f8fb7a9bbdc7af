// progwrite: wraps the program image of a console program into a program
// file of the card: FXE (with its code part scrambled and an animated icon),
// GXF, GXE or AXF.
//
//   progwrite fxe --image IMG -o OUT [--title T] [--author A] [--reserved R]
//                 [--icon RAW] [--frames RAW] [--key TEXT]
//   progwrite gxf --image IMG -o OUT [--title T] [--icon RAW --size WxH]
//                 [--transparent N]
//   progwrite gxe --image IMG -o OUT [--title T] [--text T]
//                 [--icon RAW --size WxH]
//   progwrite axf --image IMG -o OUT
//
// RAW files hold pictures as picconv --raw writes them: palette indices
// column by column, each column from its bottom pixel up, the transparent
// colour 239. An FXE icon is 32 x 32 (1,024 bytes); --frames holds its
// animation frames one after the other (the icon is then the first frame
// unless --icon is given). A GXE icon file holds its frames one after the
// other, W x H bytes each; the file stores them 1,024 bytes apart. A GXF
// icon's transparent pixels are stored as colour N (default 239).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "progfiles/elf_writer.hpp"
#include "progfiles/fxe_writer.hpp"
#include "progfiles/gxe_writer.hpp"
#include "progfiles/gxf_writer.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kFxeIcon = 1024;
constexpr std::size_t kGxeFrameStride = 1024;
constexpr std::size_t kImageLimit = 8u << 20;
constexpr int kTransparent = 239;

int usage() {
    std::fputs(
        "usage: progwrite fxe --image IMG -o OUT [--title T] [--author A] [--reserved R]\n"
        "                     [--icon RAW] [--frames RAW] [--key TEXT]\n"
        "       progwrite gxf --image IMG -o OUT [--title T] [--icon RAW --size WxH] [--transparent N]\n"
        "       progwrite gxe --image IMG -o OUT [--title T] [--text T] [--icon RAW --size WxH]\n"
        "       progwrite axf --image IMG -o OUT\n",
        stderr);
    return 2;
}

int fail(const std::string &what) {
    std::fprintf(stderr, "progwrite: %s\n", what.c_str());
    return 1;
}

std::optional<Bytes> read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() > kImageLimit) return std::nullopt;
    return b;
}

bool parse_size(const std::string &s, std::uint32_t *w, std::uint32_t *h) {
    unsigned a = 0, b = 0;
    char x = 0, rest = 0;
    if (std::sscanf(s.c_str(), "%u%c%u%c", &a, &x, &b, &rest) != 3 || x != 'x') return false;
    if (a == 0 || b == 0 || a > 32 || b > 32) return false;
    *w = a;
    *h = b;
    return true;
}

struct Args {
    std::string kind;
    std::map<std::string, std::string> values;
    bool has(const std::string &k) const { return values.count(k) != 0; }
    std::string get(const std::string &k, const std::string &fallback = "") const {
        auto it = values.find(k);
        return it == values.end() ? fallback : it->second;
    }
};

bool parse_args(int argc, char **argv, Args *a) {
    static const char *known[] = {"--image", "-o",     "--title", "--author",      "--reserved", "--icon",
                                  "--frames", "--key", "--size",  "--transparent", "--text"};
    if (argc < 2) return false;
    a->kind = argv[1];
    for (int i = 2; i < argc; i += 2) {
        std::string k = argv[i];
        bool ok = false;
        for (const char *n : known) ok = ok || k == n;
        if (!ok || i + 1 >= argc || a->has(k)) return false;
        a->values[k] = argv[i + 1];
    }
    return a->has("--image") && a->has("-o");
}

// A RAW picture file that must hold a whole number of pictures of `each`
// bytes, at least one.
std::optional<Bytes> read_pictures(const std::string &path, std::size_t each, std::string *error) {
    auto b = read_file(path);
    if (!b) {
        *error = path + ": cannot be read";
        return std::nullopt;
    }
    if (b->empty() || b->size() % each != 0) {
        *error = path + ": holds " + std::to_string(b->size()) + " bytes, not pictures of " + std::to_string(each);
        return std::nullopt;
    }
    return b;
}

std::optional<Bytes> make_fxe(const Args &a, const Bytes &image, std::string *error) {
    progfiles::FxeFile f;
    f.app_name = a.get("--title", "Program");
    f.author = a.get("--author", "");
    f.reserved = a.get("--reserved", "");
    f.code = image;
    std::string key = a.get("--key", "sample card key");
    if (key.empty()) {
        *error = "--key must not be empty";
        return std::nullopt;
    }
    f.key.assign(key.begin(), key.end());
    if (a.has("--frames")) {
        auto frames = read_pictures(a.get("--frames"), kFxeIcon, error);
        if (!frames) return std::nullopt;
        std::size_t n = frames->size() / kFxeIcon;
        if (n < 2 || n > 255) {
            *error = "an animated icon has 2 to 255 frames";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < n; ++i)
            f.frames.emplace_back(frames->begin() + static_cast<long>(i * kFxeIcon),
                                  frames->begin() + static_cast<long>((i + 1) * kFxeIcon));
        f.icon = f.frames[0];
    }
    if (a.has("--icon")) {
        auto icon = read_pictures(a.get("--icon"), kFxeIcon, error);
        if (!icon) return std::nullopt;
        f.icon.assign(icon->begin(), icon->begin() + kFxeIcon);
    }
    return f.bytes();
}

std::optional<Bytes> make_gxf(const Args &a, const Bytes &image, std::string *error) {
    progfiles::GxfFile f;
    f.title = a.get("--title", "Program");
    f.program = image;
    f.second = {};
    int colour = kTransparent;
    if (a.has("--transparent")) {
        unsigned v = 0;
        char rest = 0;
        if (std::sscanf(a.get("--transparent").c_str(), "%u%c", &v, &rest) != 1 || v > 255) {
            *error = "--transparent takes a palette index 0 to 255";
            return std::nullopt;
        }
        colour = static_cast<int>(v);
    }
    f.colour = static_cast<std::uint8_t>(colour);
    if (a.has("--icon")) {
        if (!parse_size(a.get("--size"), &f.width, &f.height)) {
            *error = "--icon needs --size WxH, each side 1 to 32";
            return std::nullopt;
        }
        auto icon = read_pictures(a.get("--icon"), std::size_t{f.width} * f.height, error);
        if (!icon) return std::nullopt;
        f.icon.assign(icon->begin(), icon->begin() + static_cast<long>(f.width * f.height));
        for (auto &p : f.icon)
            if (p == kTransparent) p = static_cast<std::uint8_t>(colour);
    } else {
        f.width = f.height = 0;
        f.icon.clear();
    }
    return f.bytes();
}

std::optional<Bytes> make_gxe(const Args &a, const Bytes &image, std::string *error) {
    progfiles::GxeFile f;
    f.title = a.get("--title", "Program");
    f.text = a.get("--text", "");
    f.rest = image;
    if (a.has("--icon")) {
        std::uint32_t w = 0, h = 0;
        if (!parse_size(a.get("--size"), &w, &h)) {
            *error = "--icon needs --size WxH, each side 1 to 32";
            return std::nullopt;
        }
        std::size_t each = std::size_t{w} * h;
        auto frames = read_pictures(a.get("--icon"), each, error);
        if (!frames) return std::nullopt;
        std::size_t n = frames->size() / each;
        if (n > 255) {
            *error = "a GXE icon has at most 255 frames";
            return std::nullopt;
        }
        f.width = static_cast<std::uint16_t>(w);
        f.height = static_cast<std::uint16_t>(h);
        f.frame_count = static_cast<std::uint8_t>(n);
        f.icon.assign((n - 1) * kGxeFrameStride + each, kTransparent);
        for (std::size_t i = 0; i < n; ++i)
            std::copy(frames->begin() + static_cast<long>(i * each), frames->begin() + static_cast<long>((i + 1) * each),
                      f.icon.begin() + static_cast<long>(i * kGxeFrameStride));
    } else {
        f.frame_count = 0;
        f.icon.clear();
    }
    return f.bytes();
}

}  // namespace

int main(int argc, char **argv) {
    Args a;
    if (!parse_args(argc, argv, &a)) return usage();
    auto image = read_file(a.get("--image"));
    if (!image || image->empty()) return fail(a.get("--image") + ": not a readable program image");
    std::string error;
    std::optional<Bytes> out;
    if (a.kind == "fxe") {
        out = make_fxe(a, *image, &error);
    } else if (a.kind == "gxf") {
        out = make_gxf(a, *image, &error);
    } else if (a.kind == "gxe") {
        out = make_gxe(a, *image, &error);
    } else if (a.kind == "axf") {
        out = progfiles::make_axf(*image);
    } else {
        return usage();
    }
    if (!out) return fail(error);
    std::string path = a.get("-o");
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(out->data()), static_cast<std::streamsize>(out->size()));
    f.close();
    if (!f) return fail(path + ": cannot be written");
    return 0;
}
