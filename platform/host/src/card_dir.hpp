// The card's names, paths and directory listings: how a console path
// (gp:\DIR\NAME.EXT) becomes an entry of the host folder under FAT rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gphost::card {

// Longest console path accepted, in characters.
constexpr std::size_t kMaxPathChars = 259;

// An owned host file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd &&o) noexcept : fd_(o.release()) {}
    Fd &operator=(Fd &&o) noexcept;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// An 8.3 name: 1 to 8 characters, then optionally a point and 1 to 3
// characters, each a letter, a digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool is_short_name(std::string_view name);
// The name with a to z turned to A to Z: the key names are matched and
// ordered by.
std::string upper(std::string_view name);

// A console path as text for a trace line: bounded, with bytes outside
// printable ASCII shown as \xNN.
std::string printable(const char *path);
// The console path as the journal keeps it (bounded).
std::string journal_path(const char *path);

struct Entry {
    std::string name;   // as stored on the host
    std::string key;    // upper(name)
    bool dir;
};

// The visible entries of one directory, without the navigation entries,
// ordered by key (unique: of names equal but for case only the first in
// byte order is visible).
struct Listing {
    std::vector<Entry> entries;
    const Entry *find(std::string_view name) const;
};

// The listing of the open directory dir_fd, whose console path is `where`
// (for warnings); null when the directory cannot be read. Listings are
// kept while the directory's change times stay the same.
const Listing *listing(int dir_fd, const std::string &where);
// Forgets every kept listing and the last directory resolved (after the
// layer changed a directory, or the host folder was changed from outside).
void drop_listings();
// Starts a new program: listings and the record of warnings given go.
void reset_listings();

// A directory open for the layer: the card root (borrowed) or one below it
// (shared with the record of the last directory resolved).
struct DirFd {
    std::shared_ptr<const Fd> owned;
    int fd = -1;
};

// What a console path names.
struct Target {
    enum Kind { Missing, File, Dir, Root, Navig };
    Kind kind = Missing;
    DirFd dir;           // the directory that holds the entry (for Root: the root)
    std::string name;    // the entry's stored name (Missing: the name asked for)
    std::string where;   // console path of that directory, ending in a backslash
};

// Finds what path names below the card root root_fd. 0, or the card error
// code (a refused path traces why and gives GP_CARD_ERR_NOT_FOUND).
int find(int root_fd, const char *path, Target *out);
// Opens the directory a path names; *where becomes its console path (with
// a backslash at the end) and *sub tells whether it is a subdirectory. 0 or
// the card error code (GP_CARD_ERR_DENIED for a file).
int find_dir(int root_fd, const char *path, DirFd *out, std::string *where, bool *sub);
// Card error code for a host errno.
int error_from_errno(int err);

}  // namespace gphost::card
