#include "gphost/session.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace gphost {
namespace {

int g_created = -1;  // the descriptor of the session this process made

}  // namespace

LastingState *create_session(std::string *path, std::string *error) {
    // Programs inherit the descriptor and open it again by this name.
    int fd = memfd_create("gpsim-session", 0);
    if (fd < 0) {
        *error = std::string("cannot make a session: ") + std::strerror(errno);
        return nullptr;
    }
    void *p = ftruncate(fd, sizeof(LastingState)) == 0
                  ? mmap(nullptr, sizeof(LastingState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                  : MAP_FAILED;
    if (p == MAP_FAILED) {
        *error = std::string("cannot map a session: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    g_created = fd;
    *path = "/proc/self/fd/" + std::to_string(fd);
    return static_cast<LastingState *>(p);
}

LastingState *map_session(const std::string &path, bool create, std::string *error) {
    int fd = open(path.c_str(), create ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDWR, 0600);
    if (fd < 0) {
        *error = "cannot open session file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Checked before mapping, since touching pages beyond the file's end would raise SIGBUS.
    if (create ? ftruncate(fd, sizeof(LastingState)) != 0
               : (fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) != sizeof(LastingState))) {
        *error = "session file " + path + " has the wrong size";
        close(fd);
        return nullptr;
    }
    void *p = mmap(nullptr, sizeof(LastingState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid without the descriptor.
    close(fd);
    if (p == MAP_FAILED) {
        *error = "cannot map session file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    auto *s = static_cast<LastingState *>(p);
    if (!create && (s->magic != kStateMagic || s->version != kStateVersion)) {
        *error = "session file " + path + " is not of this gpsim";
        munmap(p, sizeof(LastingState));
        return nullptr;
    }
    return s;
}

void unmap_session(LastingState *s) {
    if (s) munmap(s, sizeof(LastingState));
    if (g_created >= 0) close(g_created);
    g_created = -1;
}

}  // namespace gphost
