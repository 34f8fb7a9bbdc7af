/*
 * Packs several files or messages into one input and takes them apart again. join() and split()
 * work on the separator, named() and file_of() on the name line within a part. The parts that
 * split() and file_of() return point into the caller's buffer, which must outlive them.
 */
#include "bundle.hpp"

#include <algorithm>
#include <cstring>

namespace fuzzrig {
namespace {

constexpr std::size_t kNameChars = 12;

bool card_name_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the closing NUL, so 0 is ruled out first.
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~.", c) != nullptr;
}

}  // namespace

// Gives at least one part, even for empty input, so callers may use parts[0] unchecked.
std::vector<Part> split(const std::uint8_t *data, std::size_t size) {
    std::vector<Part> parts;
    const auto *sep = reinterpret_cast<const std::uint8_t *>(kSeparator.data());
    const std::uint8_t *end = data + size;
    const std::uint8_t *from = data;
    for (;;) {
        const std::uint8_t *at = std::search(from, end, sep, sep + kSeparator.size());
        parts.push_back({from, static_cast<std::size_t>(at - from)});
        if (at == end) break;
        from = at + kSeparator.size();
    }
    return parts;
}

// split() gives the same parts back as long as none contains the separator.
Bytes join(const std::vector<Bytes> &parts) {
    Bytes out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.insert(out.end(), kSeparator.begin(), kSeparator.end());
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

NamedFile file_of(const Part &part) {
    const auto *newline = static_cast<const std::uint8_t *>(std::memchr(part.data, '\n', part.size));
    std::size_t name_bytes = newline ? static_cast<std::size_t>(newline - part.data) : part.size;
    NamedFile f;
    for (std::size_t i = 0; i < name_bytes && f.name.size() < kNameChars; ++i)
        f.name += card_name_char(part.data[i]) ? static_cast<char>(part.data[i]) : '_';
    f.name = plain_name(f.name);
    // Skips the whole name line, even what was cut from the name. Without a newline the body is
    // empty.
    std::size_t skip = newline ? name_bytes + 1 : part.size;
    f.body = {part.data + skip, part.size - skip};
    return f;
}

std::string plain_name(std::string name) {
    if (name.find_first_not_of('.') == std::string::npos) name += '_';
    return name;
}

Bytes named(const std::string &name, const Bytes &bytes) {
    Bytes out(name.begin(), name.end());
    out.push_back('\n');
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

}  // namespace fuzzrig
