// Inputs that stand for several files or messages: parts joined by a
// separator, each part either plain bytes or a named file (a first line
// with its name, then its bytes). The seed generator writes them with
// join() and named(); the harnesses read them with split() and file_of().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzrig {

using Bytes = std::vector<std::uint8_t>;

// What joins two parts (also in each harness's dictionary).
constexpr std::string_view kSeparator = "\n=FZ=\n";

struct Part {
    const std::uint8_t *data;
    std::size_t size;
    Bytes bytes() const { return Bytes(data, data + size); }
    std::string text() const { return std::string(reinterpret_cast<const char *>(data), size); }
};

std::vector<Part> split(const std::uint8_t *data, std::size_t size);
Bytes join(const std::vector<Bytes> &parts);

// A named file: the name's line, then the bytes.
struct NamedFile {
    std::string name;
    Part body;
};
// The name is cut to its first line and to 12 characters, and every
// character that a card name cannot hold becomes '_', so that the name is
// always a plain file name of the host folder (never empty, "." or "..").
NamedFile file_of(const Part &part);
// A name kept a plain file name: one that is empty or only dots gets a '_'
// (for the rest of a name behind a marker character, say).
std::string plain_name(std::string name);
Bytes named(const std::string &name, const Bytes &bytes);

}  // namespace fuzzrig
