// The plug-in file (.PLG): its byte layout and a writer, shared by the
// packer (plgpack) and the tests' fixtures.
//
//   offset      width  field
//   0           3      "PLG"
//   3           1      0
//   4           32     plug-in name, NUL-padded (32 characters: no NUL)
//   36          32     text, NUL-padded
//   68          1024   icon: 32x32 palette indices, column by column from
//                      the left, each column from its bottom pixel up
//   1092        1      link flag: 0 = the file carries the program image
//   1093        1      extension count n (0: every extension)
//   1094        3n     extensions, three characters each, no separator
//   1094+3n     256    link: card path of an FXE program, NUL-terminated
//   1094+3n     4      image: size S, u32 little-endian
//   1098+3n     S      image: the program image
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plgformat {

inline constexpr char kMagic[3] = {'P', 'L', 'G'};
inline constexpr std::size_t kReservedOffset = 3;
inline constexpr std::size_t kNameOffset = 4;
inline constexpr std::size_t kNameSize = 32;
inline constexpr std::size_t kTextOffset = 36;
inline constexpr std::size_t kTextSize = 32;
inline constexpr std::size_t kIconOffset = 68;
inline constexpr std::size_t kIconSide = 32;
inline constexpr std::size_t kIconSize = kIconSide * kIconSide;
inline constexpr std::size_t kLinkFlagOffset = 1092;
inline constexpr std::size_t kExtCountOffset = 1093;
inline constexpr std::size_t kExtListOffset = 1094;
inline constexpr std::size_t kExtSize = 3;
inline constexpr std::size_t kMaxExts = 255;
inline constexpr std::size_t kLinkPathSize = 256;
inline constexpr std::size_t kMaxLinkPath = kLinkPathSize - 1;
inline constexpr std::size_t kImageSizeWidth = 4;
inline constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFull;

// Colours of the default icon.
inline constexpr std::uint8_t kTransparent = 239;
inline constexpr std::uint8_t kWhite = 255;
inline constexpr std::uint8_t kBlack = 0;

// Where the link path or the image size stands.
constexpr std::size_t body_offset(std::size_t ext_count) { return kExtListOffset + kExtSize * ext_count; }

// Byte of pixel (x, y), y counted from the top, in an icon.
constexpr std::size_t icon_index(std::size_t x, std::size_t y) {
    return x * kIconSide + (kIconSide - 1 - y);
}

struct PlugIn {
    std::string name;                 // at most kNameSize characters
    std::string text;                 // at most kTextSize characters
    std::vector<std::uint8_t> icon;   // kIconSize bytes, or empty for default_icon()
    std::vector<std::string> exts;    // three characters each
    bool link = false;
    std::string link_path;            // link: the FXE program's card path
    std::vector<std::uint8_t> image;  // image form: the program image
};

// A plug on a transparent ground: white body, black outline, two prongs.
inline std::vector<std::uint8_t> default_icon() {
    std::vector<std::uint8_t> icon(kIconSize, kTransparent);
    auto fill = [&](std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1, std::uint8_t c) {
        for (std::size_t x = x0; x <= x1; ++x)
            for (std::size_t y = y0; y <= y1; ++y) icon[icon_index(x, y)] = c;
    };
    fill(10, 3, 13, 12, kBlack);   // prongs
    fill(18, 3, 21, 12, kBlack);
    fill(11, 4, 12, 12, kWhite);
    fill(19, 4, 20, 12, kWhite);
    fill(6, 12, 25, 24, kBlack);   // body
    fill(7, 13, 24, 23, kWhite);
    fill(14, 24, 17, 29, kBlack);  // cable
    fill(15, 24, 16, 29, kWhite);
    return icon;
}

inline bool is_text(const std::string &s) { return s.find('\0') == std::string::npos; }

// Whether a card path ends in ".FXE", in any case, after a name.
inline bool names_fxe(const std::string &path) {
    if (path.size() < 5 || path[path.size() - 5] == '\\') return false;
    std::string ext = path.substr(path.size() - 4);
    for (auto &c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".FXE";
}

// Why p cannot be written as a .PLG file, or "" when it can.
inline std::string check(const PlugIn &p) {
    if (!is_text(p.name) || p.name.size() > kNameSize) return "the plug-in name must be a text of at most 32 characters";
    if (!is_text(p.text) || p.text.size() > kTextSize) return "the text must be a text of at most 32 characters";
    if (!p.icon.empty() && p.icon.size() != kIconSize) return "an icon is exactly 1024 bytes (32x32)";
    if (p.exts.size() > kMaxExts) return "at most 255 extensions";
    for (const auto &e : p.exts)
        if (e.size() != kExtSize || !is_text(e)) return "extension '" + e + "' is not three characters";
    if (p.link) {
        if (!p.image.empty()) return "a link carries no program image";
        if (!is_text(p.link_path) || p.link_path.size() > kMaxLinkPath)
            return "the link path must be a text of at most 255 characters";
        if (p.link_path.rfind("gp:\\", 0) != 0) return "the link path must be a card path beginning with gp:\\";
        if (!names_fxe(p.link_path)) return "the link path must name an FXE program (name.FXE)";
        return "";
    }
    if (!p.link_path.empty()) return "a link path is given, but the file is not a link";
    if (p.image.empty()) return "the program image is empty";
    if (body_offset(p.exts.size()) + kImageSizeWidth + std::uint64_t{p.image.size()} > kMaxFileSize)
        return "the program image is too large";
    return "";
}

// The .PLG file of p, which must pass check().
inline std::vector<std::uint8_t> encode(const PlugIn &p) {
    std::vector<std::uint8_t> out(kExtListOffset, 0);
    out[0] = kMagic[0];
    out[1] = kMagic[1];
    out[2] = kMagic[2];
    out[kReservedOffset] = 0;
    auto put = [&](std::size_t at, const void *src, std::size_t n) {
        const auto *b = static_cast<const std::uint8_t *>(src);
        std::copy(b, b + n, out.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(kNameOffset, p.name.data(), std::min(p.name.size(), kNameSize));
    put(kTextOffset, p.text.data(), std::min(p.text.size(), kTextSize));
    const std::vector<std::uint8_t> icon = p.icon.size() == kIconSize ? p.icon : default_icon();
    put(kIconOffset, icon.data(), kIconSize);
    out[kLinkFlagOffset] = p.link ? 1 : 0;
    out[kExtCountOffset] = static_cast<std::uint8_t>(p.exts.size());
    for (const auto &e : p.exts) out.insert(out.end(), e.begin(), e.begin() + kExtSize);
    if (p.link) {
        std::vector<std::uint8_t> path(kLinkPathSize, 0);
        std::copy(p.link_path.begin(), p.link_path.begin() + std::min(p.link_path.size(), kMaxLinkPath),
                  path.begin());
        out.insert(out.end(), path.begin(), path.end());
    } else {
        auto size = static_cast<std::uint32_t>(p.image.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        out.insert(out.end(), p.image.begin(), p.image.end());
    }
    return out;
}

}  // namespace plgformat
