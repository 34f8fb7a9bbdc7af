// The card's names, paths and directory listings.
#include "card_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "console/card.h"
#include "gphost/layer.hpp"

// A 32-bit build without large-file support fails readdir with EOVERFLOW
// on a 64-bit file system: the build defines _FILE_OFFSET_BITS=64.
static_assert(sizeof(ino_t) == 8 && sizeof(off_t) == 8, "directory reads need large-file support");

namespace gphost::card {

Fd &Fd::operator=(Fd &&o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
}

int Fd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

namespace {

bool short_name_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool all_short_name_chars(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return short_name_char(static_cast<unsigned char>(c)); });
}

// A listing kept for a directory, valid while its change times stay.
struct Kept {
    dev_t dev;
    ino_t ino;
    timespec mtime;
    timespec ctime;
    Listing listing;
};

constexpr std::size_t kMaxKept = 64;
std::vector<Kept> g_kept;
std::set<std::string> g_warned;  // "where" + host name, warned once a program

bool same_time(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

void warn_once(const std::string &where, const std::string &name, const char *why) {
    if (!g_warned.insert(where + '\0' + name).second) return;
    trace("card: \"%s\" in %s %s; it stays invisible", printable(name.c_str()).c_str(), where.c_str(), why);
}

// Whether the host entry is a plain file or directory (symbolic links and
// other kinds are not followed and stay invisible); sets *why otherwise.
bool visible_kind(int dir_fd, const dirent *d, bool *is_dir, const char **why) {
    unsigned char type = d->d_type;
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (fstatat(dir_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            *why = "cannot be examined";
            return false;
        }
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    if (type == DT_DIR || type == DT_REG) {
        *is_dir = type == DT_DIR;
        return true;
    }
    *why = type == DT_LNK ? "is a symbolic link, which the card does not follow" : "is not a file or a directory";
    return false;
}

bool read_listing(int dir_fd, const std::string &where, Listing *out) {
    int copy = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    DIR *dir = fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    rewinddir(dir);
    std::vector<Entry> entries;
    while (const dirent *d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        bool is_dir = false;
        const char *why = nullptr;
        if (!is_short_name(name)) {
            warn_once(where, name, "is not an 8.3 name");
            continue;
        }
        if (!visible_kind(dir_fd, d, &is_dir, &why)) {
            warn_once(where, name, why);
            continue;
        }
        entries.push_back({name, upper(name), is_dir});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.key != b.key ? a.key < b.key : a.name < b.name; });
    out->entries.clear();
    for (Entry &e : entries) {
        if (!out->entries.empty() && out->entries.back().key == e.key) {
            warn_once(where, e.name, ("has the name of \"" + out->entries.back().name + "\" in another case").c_str());
            continue;
        }
        out->entries.push_back(std::move(e));
    }
    return true;
}

struct ParsedPath {
    std::vector<std::string_view> parts;
    bool trailing_sep = false;
    bool navig = false;  // the last part is "." or ".."
};

bool lower_is(char c, char want) { return c == want || c == want - 'a' + 'A'; }

// Splits a console path; null and the reason when it is refused.
const char *parse_path(const char *path, ParsedPath *out) {
    if (!path) return "it is null";
    std::size_t n = strnlen(path, kMaxPathChars + 1);
    if (n > kMaxPathChars) return "it is too long";
    std::string_view p(path, n);
    if (n < 4 || !lower_is(p[0], 'g') || !lower_is(p[1], 'p') || p[2] != ':' || p[3] != '\\')
        return "it does not begin with gp:\\";
    std::string_view rest = p.substr(4);
    if (!rest.empty() && rest.back() == '\\') {
        out->trailing_sep = true;
        rest.remove_suffix(1);
    }
    while (!rest.empty() || out->trailing_sep) {
        std::size_t sep = rest.find('\\');
        std::string_view part = rest.substr(0, sep);
        if (part.empty()) return "it has an empty component";
        out->parts.push_back(part);
        if (sep == std::string_view::npos) break;
        rest.remove_prefix(sep + 1);
    }
    for (std::size_t i = 0; i < out->parts.size(); ++i) {
        std::string_view part = out->parts[i];
        bool last = i + 1 == out->parts.size();
        if (part == "." || part == "..") {
            // Only the navigation entries of a subdirectory, looked at as
            // the last component; never a way through.
            if (!last || i == 0 || out->trailing_sep) return "it has a \".\" or \"..\" component";
            out->navig = true;
        } else if (!is_short_name(part)) {
            return "a component is not an 8.3 name";
        }
    }
    return nullptr;
}

int refuse(const char *path, const char *why) {
    trace("card: path \"%s\" refused: %s", printable(path).c_str(), why);
    return GP_CARD_ERR_NOT_FOUND;
}

}  // namespace

bool is_short_name(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8 || !all_short_name_chars(base)) return false;
    if (dot == std::string_view::npos) return true;
    std::string_view ext = name.substr(dot + 1);
    return !ext.empty() && ext.size() <= 3 && all_short_name_chars(ext);
}

std::string upper(std::string_view name) {
    std::string s(name);
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string printable(const char *path) {
    if (!path) return "(null)";
    std::string out;
    std::size_t n = strnlen(path, 300);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (c >= 0x20 && c < 0x7F && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (n == 300) out += "...";
    return out;
}

std::string journal_path(const char *path) { return path ? std::string(path, strnlen(path, 1024)) : "(null)"; }

const Entry *Listing::find(std::string_view name) const {
    std::string key = upper(name);
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const Entry &e, const std::string &k) { return e.key < k; });
    return it != entries.end() && it->key == key ? &*it : nullptr;
}

namespace {

// listing(), also giving the directory's status.
const Listing *listing_of(int dir_fd, const std::string &where, struct stat *st) {
    if (fstat(dir_fd, st) != 0 || !S_ISDIR(st->st_mode)) return nullptr;
    for (Kept &k : g_kept) {
        if (k.dev != st->st_dev || k.ino != st->st_ino) continue;
        if (same_time(k.mtime, st->st_mtim) && same_time(k.ctime, st->st_ctim)) return &k.listing;
        k.mtime = st->st_mtim;
        k.ctime = st->st_ctim;
        return read_listing(dir_fd, where, &k.listing) ? &k.listing : nullptr;
    }
    if (g_kept.size() >= kMaxKept) g_kept.clear();
    Kept k{st->st_dev, st->st_ino, st->st_mtim, st->st_ctim, {}};
    if (!read_listing(dir_fd, where, &k.listing)) return nullptr;
    g_kept.push_back(std::move(k));
    return &g_kept.back().listing;
}

// A directory whose listing a walk went through, as it was then.
struct Passed {
    std::shared_ptr<const Fd> owned;  // null for the root
    int fd;
    dev_t dev;
    ino_t ino;
    timespec mtime, ctime;
    bool unchanged() const {
        struct stat st {};
        return fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino && same_time(st.st_mtim, mtime) &&
               same_time(st.st_ctim, ctime);
    }
};

// The directory last resolved from the root: a walk to the same directory
// takes it again while none of the directories it went through changed
// (a change to a directory changes the listing of the one holding it).
struct Resolved {
    bool valid = false;
    int root_fd = -1;
    std::vector<std::string> keys;  // upper() of the parts entered
    std::vector<Passed> passed;
    DirFd dir;
    std::string where;
};
Resolved g_last;

bool same_keys(const std::vector<std::string> &keys, const std::vector<std::string_view> &parts, std::size_t n) {
    if (keys.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (keys[i] != upper(parts[i])) return false;
    return true;
}

}  // namespace

const Listing *listing(int dir_fd, const std::string &where) {
    struct stat st {};
    return listing_of(dir_fd, where, &st);
}

void drop_listings() {
    g_kept.clear();
    g_last = Resolved();
}

void reset_listings() {
    drop_listings();
    g_warned.clear();
}

int error_from_errno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
            return GP_CARD_ERR_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case EEXIST:
        case ETXTBSY:
            return GP_CARD_ERR_DENIED;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return GP_CARD_ERR_FULL;
        case EMFILE:
        case ENFILE:
            return GP_CARD_ERR_TOO_MANY;
        default:
            return GP_CARD_ERR_IO;
    }
}

namespace {

// Goes from the directory *cur into its subdirectory `part`: 0, or
// GP_CARD_ERR_NOT_FOUND when there is none, GP_CARD_ERR_DENIED when it is a
// file. *passed records *cur as the walk found it.
int enter(DirFd *cur, std::string *where, std::string_view part, Passed *passed) {
    struct stat st {};
    const Listing *l = listing_of(cur->fd, *where, &st);
    if (!l) return GP_CARD_ERR_IO;
    *passed = {cur->owned, cur->fd, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
    const Entry *e = l->find(part);
    if (!e) return GP_CARD_ERR_NOT_FOUND;
    if (!e->dir) return GP_CARD_ERR_DENIED;
    Fd next(openat(cur->fd, e->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return error_from_errno(errno);
    cur->owned = std::make_shared<const Fd>(std::move(next));
    cur->fd = cur->owned->get();
    *where += e->name + "\\";
    return 0;
}

// Goes from the root through parts [0, n) into *out (console path *where):
// 0, or the error of part *failed.
int walk(int root_fd, const std::vector<std::string_view> &parts, std::size_t n, DirFd *out, std::string *where,
         std::size_t *failed) {
    if (n > 0 && g_last.valid && g_last.root_fd == root_fd && same_keys(g_last.keys, parts, n) &&
        std::all_of(g_last.passed.begin(), g_last.passed.end(), [](const Passed &p) { return p.unchanged(); })) {
        *out = g_last.dir;
        *where = g_last.where;
        return 0;
    }
    out->owned.reset();
    out->fd = root_fd;
    *where = "gp:\\";
    Resolved r;
    r.root_fd = root_fd;
    r.passed.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (int rc = enter(out, where, parts[i], &r.passed[i])) {
            *failed = i;
            return rc;
        }
        r.keys.push_back(upper(parts[i]));
    }
    if (n == 0) return 0;
    r.dir = *out;
    r.where = *where;
    r.valid = true;
    g_last = std::move(r);
    return 0;
}

// A file on the way is no directory: the path names nothing.
int on_the_way(int rc) { return rc == GP_CARD_ERR_DENIED ? GP_CARD_ERR_NOT_FOUND : rc; }

}  // namespace

int find(int root_fd, const char *path, Target *out) {
    ParsedPath p;
    if (const char *why = parse_path(path, &p)) return refuse(path, why);
    if (p.parts.empty()) {
        out->dir.fd = root_fd;
        out->where = "gp:\\";
        out->kind = Target::Root;
        return 0;
    }
    std::size_t last = p.parts.size() - 1, failed = 0;
    if (int rc = walk(root_fd, p.parts, last, &out->dir, &out->where, &failed)) return on_the_way(rc);
    if (p.navig) {
        out->kind = Target::Navig;
        out->name = std::string(p.parts[last]);
        return 0;
    }
    const Listing *l = listing(out->dir.fd, out->where);
    if (!l) return GP_CARD_ERR_IO;
    const Entry *e = l->find(p.parts[last]);
    out->kind = !e ? Target::Missing : e->dir ? Target::Dir : Target::File;
    out->name = e ? e->name : std::string(p.parts[last]);
    // A trailing backslash names a directory.
    if (p.trailing_sep && out->kind != Target::Dir) return GP_CARD_ERR_NOT_FOUND;
    return 0;
}

int find_dir(int root_fd, const char *path, DirFd *out, std::string *where, bool *sub) {
    ParsedPath p;
    if (const char *why = parse_path(path, &p)) return refuse(path, why);
    if (p.navig) return GP_CARD_ERR_NOT_FOUND;  // looked at, never entered
    *sub = !p.parts.empty();
    std::size_t failed = 0;
    if (int rc = walk(root_fd, p.parts, p.parts.size(), out, where, &failed))
        return failed + 1 == p.parts.size() ? rc : on_the_way(rc);
    return 0;
}

}  // namespace gphost::card
