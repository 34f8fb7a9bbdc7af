// Flash memory: the firmware image at console address 0, followed by
// erased flash (0xFF) up to the end of the mapped range.
//
// The image is read only when a program first looks at flash, with one
// sized read: most programs never look, and a program started again in the
// same process on the same image keeps what was read.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "console/bios.h"
#include "gphost/layer.hpp"

namespace gphost {
namespace {

constexpr std::size_t kMapped = GP_FLASH_MAPPED_SIZE;

struct Flash {
    std::uint8_t *bytes = nullptr;  // kMapped bytes, private to this process
    std::string image;              // image file read at the start; "" when none
    std::string wanted;             // image to read at the next look ("" = keep the contents)
};

Flash &state() {
    static Flash f;
    return f;
}

// Erased flash from byte `from` to the end.
void erase_from(Flash &f, std::size_t from) { std::memset(f.bytes + from, 0xFF, kMapped - from); }

// Reads the first `bytes` of the image file over the start of flash with
// one sized read (a short read is taken again from where it stopped); the
// rest is erased flash. Read, not mapped: an image file that changes or
// shrinks during a run cannot reach a program. False and errno on failure.
bool read_image(Flash &f, int fd, std::size_t bytes) {
    std::size_t got = 0;
    while (got < bytes) {
        ssize_t n = pread(fd, f.bytes + got, bytes - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    erase_from(f, got);
    return true;
}

// Flash holding the image of f.wanted, or erased flash when it cannot be
// read (traced).
void load_wanted(Flash &f) {
    std::string path = std::move(f.wanted);
    f.wanted.clear();
    f.image.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    bool ok = fd >= 0 && fstat(fd, &st) == 0;
    std::size_t bytes = ok ? static_cast<std::size_t>(st.st_size) : 0;
    if (bytes > GP_FLASH_IMAGE_SIZE) bytes = GP_FLASH_IMAGE_SIZE;
    if (ok && bytes) ok = read_image(f, fd, bytes);
    int err = errno;
    if (fd >= 0) close(fd);
    if (!ok) {
        trace("flash: cannot read %s: %s", path.c_str(), std::strerror(err));
        erase_from(f, 0);
        return;
    }
    if (!bytes) erase_from(f, 0);
    f.image = path;
}

// The flash of this process, with the image wanted read.
Flash &flash() {
    Flash &f = state();
    if (!f.bytes) {
        // Every byte is written at once (image or erased), so the pages
        // are made in one go, not one fault at a time.
        void *p = mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        f.bytes = static_cast<std::uint8_t *>(p);
        if (f.wanted.empty()) erase_from(f, 0);
    }
    if (!f.wanted.empty()) load_wanted(f);
    return f;
}

}  // namespace

void set_flash(const std::vector<std::uint8_t> &image) {
    state().wanted.clear();
    Flash &f = flash();
    f.image.clear();
    std::size_t n = image.size() < kMapped ? image.size() : kMapped;
    if (n) std::memcpy(f.bytes, image.data(), n);
    erase_from(f, n);
}

bool load_flash(std::string *error) {
    const char *path = lasting().flash_path;
    Flash &f = state();
    if (!path[0] || (f.image == path && f.wanted.empty())) return true;
    if (access(path, R_OK) != 0) {
        *error = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return false;
    }
    f.wanted = path;
    return true;
}

}  // namespace gphost

GPAPI const void *GpFlashAddress(u32 address) {
    if (address >= GP_FLASH_MAPPED_SIZE) return nullptr;
    return gphost::flash().bytes + address;
}
