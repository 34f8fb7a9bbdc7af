// Host files read whole with one sized read (no byte-by-byte stream).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gphost {

// What went wrong; errno tells why.
enum class FileError { None, Open, Read };

// The first bytes of a host file, at most `capacity`, into `into`; *got is
// how many there were.
FileError read_host_file_start(const std::string &path, void *into, std::size_t capacity, std::size_t *got);
// A host file whole.
FileError read_host_file(const std::string &path, std::vector<std::uint8_t> *data);

}  // namespace gphost
