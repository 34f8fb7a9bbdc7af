// Host files read whole with one sized read (no byte-by-byte stream).
#pragma once

#include <cstddef>
#include <cstdint>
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
// The first bytes of a host file, at most `capacity`, and its size: of a
// regular file only those bytes are read; any other file (a pipe, a
// device) is read to its end to learn its size.
FileError read_host_file_head(const std::string &path, std::size_t capacity, std::vector<std::uint8_t> *head,
                              std::uint64_t *size);
// Up to `n` bytes at offset `at` of an open file into `into` (fewer where
// the file ends); *got is how many. False on an error, errno tells which.
bool read_at_most(int fd, void *into, std::size_t n, std::uint64_t at, std::size_t *got);

}  // namespace gphost
