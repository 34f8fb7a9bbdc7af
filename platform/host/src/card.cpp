// The SmartMedia card: the console's file functions over the host folder
// that is the card, per-program state (mount, open files) and the faults
// tests ask for. Names, paths and listings: card_dir.cpp; the chip:
// card_chip.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "card_chip.hpp"
#include "card_dir.hpp"
#include "console/bios.h"
#include "console/card.h"
#include "gphost/card.hpp"
#include "gphost/host_file.hpp"
#include "gphost/layer.hpp"

namespace gphost::card {
namespace {

constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;   // FAT's limit
// Only GpFileSeek tests this bound. Reads and writes in sequence can carry a position beyond it,
// up to kMaxFileSize for writes.
constexpr std::uint64_t kMaxPosition = 0x7FFFFFFF;    // what a seek can reach

// One open file. A slot is taken exactly when its fd is valid; there is no other flag, so the
// remaining fields mean nothing while fd is empty.
struct OpenSlot {
    Fd fd;
    bool writable = false;
    std::string path;
    // Reads and writes hand this offset to the host explicitly, so the descriptor's own offset
    // plays no part and two handles on one file move independently.
    std::uint64_t position = 0;
    // Total over the handle's writes, not the file's size: writing the same 10 bytes twice after a
    // seek back counts 20.
    std::uint64_t written = 0;
    std::uint32_t writes = 0;
    // Device and inode together identify the host file however its path was spelled; in_use()
    // compares them.
    dev_t dev = 0;
    ino_t ino = 0;
};

// A handle is the slot's index plus 1, so 0 is never a handle and can stand for "none".
std::array<OpenSlot, GP_CARD_MAX_OPEN> g_files;
Fd g_root;  // the card folder while mounted

// Resource lock 2, which every card operation holds.
class FsLock {
public:
    FsLock() { _gp_os_res_lock(GP_LOCK_FILESYSTEM); }
    ~FsLock() { _gp_os_res_unlock(GP_LOCK_FILESYSTEM); }
    // A copy would unlock a second time when destroyed.
    FsLock(const FsLock &) = delete;
    FsLock &operator=(const FsLock &) = delete;
};

// 0 when the card is there and mounted, else its error code.
int ready() {
    // Presence is asked first: a card taken away while mounted reports "no card" even though
    // g_root still holds the folder.
    if (!lasting().card.present) return GP_CARD_ERR_NO_CARD;
    return g_root.valid() ? 0 : GP_CARD_ERR_NOT_MOUNTED;
}

// Counts a call of op; true when a test asked it to fail.
bool faulted(CardOp op) {
    CardFault &f = lasting().card.faults[op];
    // Calls are counted even with no fault set, because fail_nth() places its window relative to
    // this count.
    std::uint64_t n = ++f.calls;
    if (f.fail_from == 0 || n < f.fail_from) return false;
    // The window is fail_from up to, not including, fail_from + fail_count. With fail_from 5 and
    // fail_count 2, calls 5 and 6 fail, and call 7 passes since 7 - 5 is not below 2. UINT64_MAX
    // leaves the window open-ended. Subtracting rather than adding keeps a large count from
    // overflowing.
    return f.fail_count == UINT64_MAX || n - f.fail_from < f.fail_count;
}

OpenSlot *slot_of(GpFileHandle handle) {
    // Handle 0 must be refused before the subtraction below, which would wrap.
    if (handle == 0 || handle > g_files.size()) return nullptr;
    OpenSlot &s = g_files[handle - 1];
    return s.fd.valid() ? &s : nullptr;
}

// Finds the lowest free slot but does not reserve it: the slot stays free until fill_slot() stores
// a descriptor, so a caller that fails in between has nothing to undo.
OpenSlot *free_slot(GpFileHandle *handle) {
    for (std::size_t i = 0; i < g_files.size(); ++i)
        if (!g_files[i].fd.valid()) {
            *handle = static_cast<GpFileHandle>(i + 1);
            return &g_files[i];
        }
    return nullptr;
}

bool in_use(const struct stat &st) {
    for (const OpenSlot &s : g_files)
        if (s.fd.valid() && s.dev == st.st_dev && s.ino == st.st_ino) return true;
    return false;
}

const char *error_text(int code) {
    switch (code) {
        case GP_CARD_ERR_NO_CARD: return "no card";
        case GP_CARD_ERR_NOT_FOUND: return "not found";
        case GP_CARD_ERR_DENIED: return "denied";
        case GP_CARD_ERR_BAD_HANDLE: return "bad handle";
        case GP_CARD_ERR_BAD_ARG: return "bad argument";
        case GP_CARD_ERR_TOO_MANY: return "too many open files";
        case GP_CARD_ERR_FULL: return "card full";
        case GP_CARD_ERR_IO: return "i/o error";
        case GP_CARD_ERR_NOT_MOUNTED: return "not mounted";
        default: return "error";
    }
}

void note(const char *op, const std::string &path, std::uint32_t bytes) {
    journal().files.push_back({op, path, bytes, lasting().time.tick});
}

void note_failure(const char *op, const char *what, const char *path, int code) {
    // In a failure entry the bytes field carries the error code.
    note(op, journal_path(path), static_cast<std::uint32_t>(code));
    trace("file %s failed \"%s\": %d %s", what, printable(path).c_str(), code, error_text(code));
}

// The bytes a handle wrote, told when it closes.
void note_written(const OpenSlot &s) {
    // Empty writes count here too, so a handle that only wrote 0 bytes still leaves an entry,
    // while one that never wrote leaves none.
    if (s.writes == 0) return;
    note("write", s.path, static_cast<std::uint32_t>(s.written));
    trace("file write \"%s\": %llu bytes", printable(s.path.c_str()).c_str(),
          static_cast<unsigned long long>(s.written));
}

// Clears path and totals as well, so note_written() has to run before this.
void release(OpenSlot &s) { s = OpenSlot{}; }

// The host status of a File target; 0 or the error code.
int stat_target(const Target &t, struct stat *st) {
    // A symbolic link is looked at itself, not followed, so it fails the regular-file test below
    // and counts as not found.
    if (fstatat(t.dir.fd, t.name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) return error_from_errno(errno);
    return S_ISREG(st->st_mode) ? 0 : GP_CARD_ERR_NOT_FOUND;
}

// Opens the file a target names; 0 or the error code.
int open_target(const Target &t, int flags, Fd *out, struct stat *st) {
    // The type can be checked only once the file is open, and opening a pipe could block until its
    // other end is opened; O_NONBLOCK prevents that. The permission bits matter only when flags
    // holds O_CREAT.
    out->reset(openat(t.dir.fd, t.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (!out->valid()) return error_from_errno(errno);
    // Asked of the descriptor, not the name, so the identity stored in the slot belongs to the
    // file really opened.
    if (fstat(out->get(), st) != 0) return GP_CARD_ERR_IO;
    if (!S_ISREG(st->st_mode)) return GP_CARD_ERR_DENIED;
    int fl = fcntl(out->get(), F_GETFL);
    // Now known to be a regular file, it goes back to ordinary blocking mode.
    if (fl >= 0) fcntl(out->get(), F_SETFL, fl & ~O_NONBLOCK);
    return 0;
}

void fill_slot(OpenSlot *s, Fd fd, const struct stat &st, bool writable, const char *path) {
    s->fd = std::move(fd);
    s->writable = writable;
    s->path = journal_path(path);
    s->position = 0;
    s->written = 0;
    s->writes = 0;
    s->dev = st.st_dev;
    s->ino = st.st_ino;
}

int open_file(const char *path, u32 mode, GpFileHandle *handle) {
    if (int rc = ready()) return rc;
    if (!handle || (mode != GP_FILE_READ && mode != GP_FILE_WRITE)) return GP_CARD_ERR_BAD_ARG;
    // Counted after the mount and argument checks, so a call refused by those does not use up a
    // place in the fault count.
    if (faulted(kCardOpen)) return GP_CARD_ERR_IO;
    Target t;
    if (int rc = find(g_root.get(), path, &t)) return rc;
    if (t.kind == Target::Missing) return GP_CARD_ERR_NOT_FOUND;
    if (t.kind != Target::File) return GP_CARD_ERR_DENIED;
    GpFileHandle h = 0;
    // There is no in_use() test on opening: one file may be open under several handles. Only
    // replacing and removing need it closed.
    OpenSlot *s = free_slot(&h);
    if (!s) return GP_CARD_ERR_TOO_MANY;
    bool writable = mode == GP_FILE_WRITE;
    Fd fd;
    struct stat st {};
    // A write handle is opened for reading as well, since GpFileRead accepts it too.
    if (int rc = open_target(t, writable ? O_RDWR : O_RDONLY, &fd, &st)) return rc;
    fill_slot(s, std::move(fd), st, writable, path);
    *handle = h;
    return 0;
}

// Creates (or, with GP_FILE_REPLACE, replaces) the file; *replaced tells which.
int create_file(const char *path, u32 mode, GpFileHandle *handle, bool *replaced) {
    if (int rc = ready()) return rc;
    if (!handle) return GP_CARD_ERR_BAD_ARG;
    if (faulted(kCardCreate)) return GP_CARD_ERR_IO;
    Target t;
    if (int rc = find(g_root.get(), path, &t)) return rc;
    if (t.kind != Target::Missing && t.kind != Target::File) return GP_CARD_ERR_DENIED;
    *replaced = t.kind == Target::File;
    struct stat st {};
    if (*replaced) {
        // The mode matters only when the file exists; a new file is created whatever the mode is.
        if (mode != GP_FILE_REPLACE) return GP_CARD_ERR_DENIED;
        // Look before truncating: an open file is not replaced.
        if (int rc = stat_target(t, &st)) return rc;
        if (in_use(st)) return GP_CARD_ERR_DENIED;
    }
    // Tested before anything is truncated, so replacing a file on a full card fails with its old
    // contents intact.
    if (lasting().card.full) return GP_CARD_ERR_FULL;
    GpFileHandle h = 0;
    OpenSlot *s = free_slot(&h);
    // The slot is secured before the open, because the open itself creates or truncates: with no
    // slot left, the folder must stay untouched.
    if (!s) return GP_CARD_ERR_TOO_MANY;
    Fd fd;
    if (*replaced) {
        if (int rc = open_target(t, O_RDWR | O_TRUNC, &fd, &st)) return rc;
    } else {
        // A host entry of that name that the card does not show (a link,
        // say) is never followed or overwritten: O_EXCL refuses it.
        if (int rc = open_target(t, O_RDWR | O_CREAT | O_EXCL, &fd, &st)) return rc;
        // Only a new name changes a directory's listing; replacing a file keeps the names as they
        // were.
        drop_listings();
    }
    fill_slot(s, std::move(fd), st, true, path);
    *handle = h;
    return 0;
}

int remove_file(const char *path) {
    if (int rc = ready()) return rc;
    Target t;
    if (int rc = find(g_root.get(), path, &t)) return rc;
    if (t.kind == Target::Missing) return GP_CARD_ERR_NOT_FOUND;
    if (t.kind != Target::File) return GP_CARD_ERR_DENIED;
    struct stat st {};
    if (int rc = stat_target(t, &st)) return rc;
    // The host would let an open file be unlinked; the card refuses, whichever handle holds it.
    if (in_use(st)) return GP_CARD_ERR_DENIED;
    if (unlinkat(t.dir.fd, t.name.c_str(), 0) != 0) return error_from_errno(errno);
    drop_listings();
    return 0;
}

// The listing of the directory a path names and whether it is a
// subdirectory (it then begins with "." and "..").
int dir_listing(const char *path, const Listing **out, bool *sub) {
    if (int rc = ready()) return rc;
    DirFd dir;
    std::string where;
    if (int rc = find_dir(g_root.get(), path, &dir, &where, sub)) return rc;
    *out = listing(dir.fd, where);
    // The listing is borrowed, not owned by the caller. Creating or removing a file drops
    // listings, so callers use it only while they hold the lock.
    return *out ? 0 : GP_CARD_ERR_IO;
}

std::uint64_t entry_count(const Listing &l, bool sub) { return l.entries.size() + (sub ? 2 : 0); }

const std::string &entry_name(const Listing &l, bool sub, std::uint64_t i) {
    static const std::string dot = ".", dotdot = "..";
    // In a subdirectory with 3 entries, entry_count() is 5: index 0 is ".", 1 is "..", and 2 to 4
    // map to entries 0 to 2. The index must be below that count; it is not checked here. The dot
    // names are static because a reference is returned.
    if (sub && i < 2) return i == 0 ? dot : dotdot;
    return l.entries[static_cast<std::size_t>(i - (sub ? 2 : 0))].name;
}

void close_all(bool at_end) {
    for (OpenSlot &s : g_files) {
        if (!s.fd.valid()) continue;
        if (at_end) {
            // The left-open entry comes before the write entry of the same file.
            note("left-open", s.path, 0);
            trace("file left open at the end of the program \"%s\"", printable(s.path.c_str()).c_str());
        }
        note_written(s);
        release(s);
    }
}

}  // namespace

// Leaves the card unmounted, so the next program must call GpFatInit before its file calls work.
// Presence, the full flag and the faults live in lasting() and are not reset here.
void begin_program() {
    close_all(false);
    g_root.reset();
    reset_listings();
    reset_chip();
}

void finish_program() {
    close_all(true);
    g_root.reset();
    reset_listings();
    remove_chip_ops();
}

std::size_t open_files() {
    std::size_t n = 0;
    for (const OpenSlot &s : g_files) n += s.fd.valid() ? 1 : 0;
    return n;
}

std::vector<OpenFile> open_file_list() {
    std::vector<OpenFile> out;
    for (std::size_t i = 0; i < g_files.size(); ++i) {
        const OpenSlot &s = g_files[i];
        if (s.fd.valid()) out.push_back({static_cast<std::uint32_t>(i + 1), s.path, s.writable, s.position});
    }
    return out;
}

void fail_nth(CardOp op, std::uint64_t n, std::uint64_t count) {
    if (op >= kCardOps) return;
    CardFault &f = lasting().card.faults[op];
    // The nth call from now: after 3 calls, n = 2 sets fail_from to 5. An n of 0 switches the
    // fault off.
    f.fail_from = n == 0 ? 0 : f.calls + n;
    f.fail_count = count;
}

void clear_faults() {
    // The call counts stay, so a later fail_nth() still counts from the present call.
    for (CardFault &f : lasting().card.faults) f.fail_from = 0;
}

void set_full(bool full) { lasting().card.full = full ? 1 : 0; }

void host_changed() { drop_listings(); }

}  // namespace gphost::card

using namespace gphost;
using namespace gphost::card;

GPAPI int GpSMCDetected(void) { return lasting().card.present ? GP_CARD_OK : GP_CARD_ERR_NO_CARD; }

GPAPI int GpFatInit(void) {
    FsLock lock;
    // Done before the card is looked at, so the chip functions are installed even when the mount
    // fails.
    install_chip_ops();
    const CardState &c = lasting().card;
    if (!c.present) {
        trace("card: mount failed: no card");
        return GP_CARD_ERR_NO_CARD;
    }
    // Mounting again keeps the folder already open, and open files are unaffected.
    if (g_root.valid()) return GP_CARD_OK;
    g_root.reset(open(c.dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!g_root.valid()) {
        trace("card: mount failed: cannot open the card folder %s: %s", c.dir, std::strerror(errno));
        return GP_CARD_ERR_IO;
    }
    trace("card: mounted %s", c.dir);
    return GP_CARD_OK;
}

GPAPI int GpFatInitialized(void) { return ready(); }

GPAPI int GpFileOpen(const char *path, u32 mode, GpFileHandle *handle) {
    FsLock lock;
    // A failed call thus leaves 0, which slot_of() refuses.
    if (handle) *handle = 0;
    int rc = open_file(path, mode, handle);
    if (rc) note_failure("open-failed", "open", path, rc);
    return rc;
}

GPAPI int GpFileCreate(const char *path, u32 mode, GpFileHandle *handle) {
    FsLock lock;
    if (handle) *handle = 0;
    bool replaced = false;
    int rc = create_file(path, mode, handle, &replaced);
    if (rc) {
        note_failure("create-failed", "create", path, rc);
        return rc;
    }
    note("create", journal_path(path), 0);
    trace("file create \"%s\"%s", printable(path).c_str(), replaced ? " (replaced)" : "");
    return GP_CARD_OK;
}

GPAPI int GpFileRead(GpFileHandle handle, void *buffer, u32 count, u32 *readCount) {
    FsLock lock;
    if (readCount) *readCount = 0;
    if (int rc = ready()) return rc;
    OpenSlot *s = slot_of(handle);
    if (!s) return GP_CARD_ERR_BAD_HANDLE;
    if (count > 0 && !buffer) return GP_CARD_ERR_BAD_ARG;
    if (faulted(kCardRead)) return GP_CARD_ERR_IO;
    // At the end of the file, what was there is read.
    std::size_t done = 0;
    // A read at the end is no error: with 10 bytes in the file and the position at 8, asking for 4
    // gives 2, and the next read gives 0, both with GP_CARD_OK. On a host error the position stays
    // put.
    if (!read_at_most(s->fd.get(), buffer, count, s->position, &done)) return GP_CARD_ERR_IO;
    s->position += done;
    if (readCount) *readCount = static_cast<u32>(done);
    return GP_CARD_OK;
}

GPAPI int GpFileWrite(GpFileHandle handle, const void *buffer, u32 count) {
    FsLock lock;
    if (int rc = ready()) return rc;
    OpenSlot *s = slot_of(handle);
    if (!s) return GP_CARD_ERR_BAD_HANDLE;
    if (!s->writable) return GP_CARD_ERR_DENIED;
    if (count > 0 && !buffer) return GP_CARD_ERR_BAD_ARG;
    if (faulted(kCardWrite)) return GP_CARD_ERR_IO;
    // Counted before the empty and full tests, so such calls also show up when the handle closes.
    s->writes++;
    if (count == 0) return GP_CARD_OK;
    // The sum is 64-bit and cannot wrap. A write that would cross the limit is refused whole: from
    // position 0xFFFFFFF0, 15 bytes fit and 16 do not.
    if (lasting().card.full || s->position + count > kMaxFileSize) return GP_CARD_ERR_FULL;
    const auto *in = static_cast<const unsigned char *>(buffer);
    std::uint64_t done = 0;
    int rc = GP_CARD_OK;
    while (done < count) {
        ssize_t n = pwrite(s->fd.get(), in + done, count - done, static_cast<off_t>(s->position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so it gets a code of its own.
            rc = n < 0 ? error_from_errno(errno) : GP_CARD_ERR_IO;
            break;
        }
        done += static_cast<std::uint64_t>(n);
    }
    // Bytes that reached the file before a failure still count, so the position matches what was
    // written even when rc is an error.
    s->position += done;
    s->written += done;
    return rc;
}

GPAPI int GpFileSeek(GpFileHandle handle, u32 origin, s32 offset, s32 *previous) {
    FsLock lock;
    if (int rc = ready()) return rc;
    OpenSlot *s = slot_of(handle);
    if (!s) return GP_CARD_ERR_BAD_HANDLE;
    // Told before origin and offset are checked, so a refused seek still reports it, capped to
    // what an s32 holds.
    if (previous) *previous = static_cast<s32>(s->position > kMaxPosition ? kMaxPosition : s->position);
    std::int64_t base = 0;
    if (origin == GP_SEEK_CURRENT) {
        base = static_cast<std::int64_t>(s->position);
    } else if (origin == GP_SEEK_END) {
        struct stat st {};
        // The size is asked afresh, since another handle may have made the file longer.
        if (fstat(s->fd.get(), &st) != 0) return GP_CARD_ERR_IO;
        base = st.st_size;
    } else if (origin != GP_SEEK_BEGIN) {
        return GP_CARD_ERR_BAD_ARG;
    }
    std::int64_t to = base + offset;
    // From the end of a 100-byte file, offset -20 gives 80 and -101 gives -1, which is refused
    // with the position unchanged. Going past the end is allowed.
    if (to < 0 || to > static_cast<std::int64_t>(kMaxPosition)) return GP_CARD_ERR_BAD_ARG;
    s->position = static_cast<std::uint64_t>(to);
    return GP_CARD_OK;
}

GPAPI int GpFileClose(GpFileHandle handle) {
    FsLock lock;
    // There is no ready() test, so a handle can be closed after the card is gone.
    OpenSlot *s = slot_of(handle);
    if (!s) return GP_CARD_ERR_BAD_HANDLE;
    note_written(*s);
    release(*s);
    return GP_CARD_OK;
}

GPAPI int GpFileRemove(const char *path) {
    FsLock lock;
    int rc = remove_file(path);
    if (rc) {
        note_failure("remove-failed", "remove", path, rc);
        return rc;
    }
    note("remove", journal_path(path), 0);
    trace("file remove \"%s\"", printable(path).c_str());
    return GP_CARD_OK;
}

GPAPI int GpFileGetSize(const char *path, u32 *size) {
    FsLock lock;
    if (size) *size = 0;
    if (int rc = ready()) return rc;
    if (!size) return GP_CARD_ERR_BAD_ARG;
    Target t;
    if (int rc = find(g_root.get(), path, &t)) return rc;
    if (t.kind == Target::Missing) return GP_CARD_ERR_NOT_FOUND;
    if (t.kind != Target::File) return GP_CARD_ERR_DENIED;
    struct stat st {};
    if (int rc = stat_target(t, &st)) return rc;
    // A size that does not fit in the result is an error here, whereas GpFileAttr caps it.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) return GP_CARD_ERR_IO;
    *size = static_cast<u32>(st.st_size);
    return GP_CARD_OK;
}

GPAPI int GpFileAttr(const char *path, GpFileAttrRecord *attr) {
    FsLock lock;
    if (attr) std::memset(attr, 0, sizeof *attr);
    if (int rc = ready()) return rc;
    if (!attr) return GP_CARD_ERR_BAD_ARG;
    Target t;
    if (int rc = find(g_root.get(), path, &t)) return rc;
    if (t.kind == Target::Missing) return GP_CARD_ERR_NOT_FOUND;
    if (t.kind != Target::File) {
        attr->attributes = GP_ATTR_DIRECTORY;
        return GP_CARD_OK;
    }
    struct stat st {};
    if (int rc = stat_target(t, &st)) return rc;
    // Read-only follows the owner's write bit: a host file with mode 0444 has it set, one with
    // 0644 does not.
    attr->attributes = GP_ATTR_ARCHIVE | ((st.st_mode & S_IWUSR) ? 0u : GP_ATTR_READONLY);
    attr->size = static_cast<std::uint64_t>(st.st_size) > kMaxFileSize ? 0xFFFFFFFFu : static_cast<u32>(st.st_size);
    return GP_CARD_OK;
}

GPAPI int GpDirEnumNum(const char *dir, u32 *count) {
    FsLock lock;
    if (count) *count = 0;
    if (int rc = ready()) return rc;
    if (!count) return GP_CARD_ERR_BAD_ARG;
    const Listing *l = nullptr;
    bool sub = false;
    if (int rc = dir_listing(dir, &l, &sub)) return rc;
    *count = static_cast<u32>(entry_count(*l, sub));
    return GP_CARD_OK;
}

GPAPI int GpDirEnumList(const char *dir, u32 first, u32 count, void *slots, u32 *readCount) {
    FsLock lock;
    if (readCount) *readCount = 0;
    if (int rc = ready()) return rc;
    if (count > 0 && !slots) return GP_CARD_ERR_BAD_ARG;
    const Listing *l = nullptr;
    bool sub = false;
    if (int rc = dir_listing(dir, &l, &sub)) return rc;
    std::uint64_t n = entry_count(*l, sub);
    auto *out = static_cast<char *>(slots);
    u32 got = 0;
    // The index is 64-bit, so a large first cannot wrap round to the start. With 5 names, first 3
    // and count 4, indexes 3 and 4 are copied and got is 2; a first past the end gives 0 names and
    // no error.
    for (std::uint64_t i = first; got < count && i < n; ++i, ++got) {
        const std::string &name = entry_name(*l, sub, i);
        char *slot = out + static_cast<std::size_t>(got) * GP_DIR_SLOT_SIZE;
        std::memset(slot, 0, GP_DIR_SLOT_SIZE);
        // Copying at most one byte less than the slot keeps a terminating 0 from the memset; a
        // longer name is cut.
        std::memcpy(slot, name.data(), std::min<std::size_t>(name.size(), GP_DIR_SLOT_SIZE - 1));
    }
    if (readCount) *readCount = got;
    return GP_CARD_OK;
}
