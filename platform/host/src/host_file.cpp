#include "gphost/host_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace gphost {
namespace {

class File {
public:
    explicit File(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads up to n bytes; a regular file gives them in one read, the loop
// only goes on after a short read (a signal, a file growing meanwhile).
bool read_up_to(int fd, std::uint8_t *into, std::size_t n, std::size_t *got) {
    *got = 0;
    while (*got < n) {
        ssize_t r = ::read(fd, into + *got, n - *got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        *got += static_cast<std::size_t>(r);
    }
    return true;
}

// The rest of an open file whole, `st` its attributes: the size and one
// byte more, so that the read sees the end; a pipe (size 0) or a file that
// grew is read on in larger steps.
FileError read_whole(int fd, const struct stat &st, std::vector<std::uint8_t> *data) {
    std::size_t have = 0, room = static_cast<std::size_t>(st.st_size) + 1;
    for (;;) {
        data->resize(room);
        std::size_t got = 0;
        if (!read_up_to(fd, data->data() + have, room - have, &got)) return FileError::Read;
        have += got;
        if (have < room) break;
        room *= 2;
    }
    data->resize(have);
    return FileError::None;
}

}  // namespace

bool read_at_most(int fd, void *into, std::size_t n, std::uint64_t at, std::size_t *got) {
    auto *p = static_cast<std::uint8_t *>(into);
    *got = 0;
    while (*got < n) {
        ssize_t r = ::pread(fd, p + *got, n - *got, static_cast<off_t>(at + *got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        *got += static_cast<std::size_t>(r);
    }
    return true;
}

FileError read_host_file_start(const std::string &path, void *into, std::size_t capacity, std::size_t *got) {
    File f(path);
    if (f.fd() < 0) return FileError::Open;
    return read_up_to(f.fd(), static_cast<std::uint8_t *>(into), capacity, got) ? FileError::None : FileError::Read;
}

FileError read_host_file(const std::string &path, std::vector<std::uint8_t> *data) {
    File f(path);
    if (f.fd() < 0) return FileError::Open;
    struct stat st {};
    if (fstat(f.fd(), &st) != 0) return FileError::Read;
    return read_whole(f.fd(), st, data);
}

FileError read_host_file_head(const std::string &path, std::size_t capacity, std::vector<std::uint8_t> *head,
                              std::uint64_t *size) {
    File f(path);
    if (f.fd() < 0) return FileError::Open;
    struct stat st {};
    if (fstat(f.fd(), &st) != 0) return FileError::Read;
    if (!S_ISREG(st.st_mode)) {
        FileError e = read_whole(f.fd(), st, head);
        *size = head->size();
        if (head->size() > capacity) head->resize(capacity);
        return e;
    }
    std::uint64_t bytes = static_cast<std::uint64_t>(st.st_size);
    head->resize(bytes < capacity ? static_cast<std::size_t>(bytes) : capacity);
    std::size_t got = 0;
    if (!read_up_to(f.fd(), head->data(), head->size(), &got)) return FileError::Read;
    head->resize(got);
    *size = bytes;
    return FileError::None;
}

}  // namespace gphost
