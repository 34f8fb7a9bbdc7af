#include "console.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "check.hpp"
#include "console/card.h"
#include "gphost/heap.hpp"
#include "gphost/layer.hpp"
#include "gphost/link.hpp"

namespace fuzzrig {
namespace {

constexpr const char *kPrefix = "gpfuzz-";

// Removes everything inside the folder dir_fd (the folder itself stays).
void empty_folder(int dir_fd) {
    DIR *d = fdopendir(dup(dir_fd));
    if (!d) return;
    while (dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (unlinkat(dir_fd, e->d_name, 0) == 0) continue;
        int sub = openat(dir_fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            empty_folder(sub);
            close(sub);
        }
        unlinkat(dir_fd, e->d_name, AT_REMOVEDIR);
    }
    closedir(d);
}

void remove_folder(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        empty_folder(fd);
        close(fd);
    }
    rmdir(path.c_str());
}

void empty_folder(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "cannot open %s: %s", path.c_str(), std::strerror(errno));
    empty_folder(fd);
    close(fd);
}

// A RAM file system when there is one: every input writes its files anew.
std::string base_folder() {
    struct stat st {};
    if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// The folders of harness processes that are gone (ended by a crash or a
// kill before they could remove their own).
void remove_stale_folders(const std::string &base) {
    DIR *d = opendir(base.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent *e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name.substr(0, std::strlen(kPrefix)) != kPrefix) continue;
        long pid = std::strtol(e->d_name + std::strlen(kPrefix), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(base + "/" + e->d_name);
    }
    closedir(d);
    for (const std::string &s : stale) remove_folder(s);
}

void make_folders(const std::string &path) {
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

std::string card_to_host(std::string name) {
    for (char &c : name)
        if (c == '\\') c = '/';
    return name;
}

std::string g_root_to_remove;
void remove_root_at_exit() {
    if (!g_root_to_remove.empty()) remove_folder(g_root_to_remove);
}

}  // namespace

Console &Console::get() {
    static Console *c = new Console;
    return *c;
}

Console::Console() {
    std::string base = base_folder();
    remove_stale_folders(base);
    root_ = base + "/" + kPrefix + std::to_string(getpid());
    card_ = root_ + "/card";
    work_ = root_ + "/work";
    make_folders(card_);
    make_folders(work_);
    g_root_to_remove = root_;
    std::atexit(remove_root_at_exit);
}

void Console::begin(Card card, std::initializer_list<const char *> folders) {
    gphost::LastingState &s = h_.state();
    gphost::reset_lasting_state(&s);
    gphost::attach(&s);
    h_.journal().clear();
    gphost::heap::reset(gphost::heap::kDefaultArena);
    gphost::reset_locks();
    gphost::link::reset_test_peer();
    if (card == Card::Empty) {
        empty_folder(card_);
        empty_folder(work_);
    }
    h_.set_card_dir(card_);
    for (const char *f : folders) make_folder(f);
}

std::string Console::host_path(const std::string &name) const { return card_ + "/" + card_to_host(name); }

std::string Console::put(const std::string &name, const std::uint8_t *data, std::size_t size) {
    std::string path = host_path(name);
    std::size_t slash = path.rfind('/');
    if (slash > card_.size()) make_folders(path.substr(0, slash));
    FUZZ_CHECK(write_host_file(path, data, size), "cannot write %s: %s", path.c_str(), std::strerror(errno));
    return "gp:\\" + name;
}

std::vector<std::string> Console::host_names(const std::string &folder) const {
    std::vector<std::string> names;
    DIR *d = opendir(host_path(folder).c_str());
    if (!d) return names;
    while (dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    return names;
}

void Console::make_folder(const std::string &name) { make_folders(host_path(name)); }

bool Console::has(const std::string &name) const { return access(host_path(name).c_str(), F_OK) == 0; }

Bytes Console::get(const std::string &name) const {
    Bytes b;
    read_host_file(host_path(name), &b);
    return b;
}

// An "at" to the hold's start and the hold, as a key script would give them.
void Console::hold(std::uint32_t keys, std::uint64_t from, std::uint64_t to) {
    gphost::KeyScriptState &k = h_.state().keys;
    FUZZ_CHECK(k.step_count + 2 <= gphost::kMaxKeySteps && from <= to, "key steps");
    k.given = 1;
    k.steps[k.step_count++] = {gphost::KeyStepKind::At, 0, from, 0, 0};
    k.steps[k.step_count++] = {gphost::KeyStepKind::Hold, keys, to - from, 0, 0};
}

void run_on_card_file(const std::string &name, const std::uint8_t *data, std::size_t size,
                      const std::function<void(const std::string &path, const Bytes &file)> &fn) {
    Console &c = Console::get();
    c.begin(Card::Kept);
    const Bytes file(data, data + size);
    const std::string path = c.put(name, file);
    c.harness().refuse_starts();
    c.run([&] {
        GpFatInit();
        fn(path, file);
    });
}

// The file is written over and then cut to its size: cheaper on a RAM
// file system than truncating it first.
bool write_host_file(const std::string &path, const std::uint8_t *data, std::size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bool cut = ftruncate(fd, static_cast<off_t>(done)) == 0;
    return close(fd) == 0 && cut && done == size;
}

bool read_host_file(const std::string &path, Bytes *out) {
    out->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (ok) {
        out->resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < out->size()) {
            ssize_t n = read(fd, out->data() + done, out->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        out->resize(done);
    }
    close(fd);
    return ok;
}

std::size_t block_size(const void *p) {
    gphost::heap::Block b{};
    if (!p || !gphost::heap::find_block(p, &b) || b.base != p) return 0;
    return b.size;
}

bool has_nul(const char *field, std::size_t size) { return std::memchr(field, 0, size) != nullptr; }

int initialize(int *argc, char ***argv, std::initializer_list<const char *> defaults) {
    static std::vector<char *> args;
    args.assign(*argv, *argv + *argc);
    for (const char *flag : defaults) {
        std::string_view f = flag;
        std::string_view key = f.substr(0, f.find('=') + 1);
        bool given = false;
        for (int i = 1; i < *argc; ++i) given = given || std::string_view((*argv)[i]).substr(0, key.size()) == key;
        if (!given) args.insert(args.begin() + 1, const_cast<char *>(flag));
    }
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size() - 1);
    *argv = args.data();
    if (!std::freopen("/dev/null", "w", stdout)) std::perror("/dev/null");
    return 0;
}

}  // namespace fuzzrig
