// The console stub layer's card (see layer.hpp): the host folder given by
// --card is gp:\, read through semihosting. Semihosting cannot list a
// folder, so the card's listing comes from an index file (--index), which
// the PC side writes through its own card layer: one line an entry,
//
//     ATTRIBUTES SIZE PATH      e.g.  20 4096 gp:\gpmm\PROG.FXE
//
// (attributes in hexadecimal, the names as the listing gives them), every
// directory's entries in listing order. Names are matched without regard to
// case, paths checked as the PC's layer checks them, and the same error
// codes given. The card is read-only here: creating, writing and removing
// files are refused. Our own code.
#include "layer.hpp"
#include "semihost.hpp"

namespace gptarget {
namespace {

constexpr u32 kMaxEntries = 1024;
constexpr u32 kMaxPathChars = 259;
constexpr u32 kMaxPosition = 0x7FFFFFFF;
constexpr u32 kRoot = 0;

struct Entry {
    char name[13];
    u8 dir;
    u16 parent;
    u32 attributes;
    u32 size;
};
Entry g_entries[kMaxEntries];  // [0]: the root
u32 g_count;
bool g_mounted;

struct OpenFile {
    int host;  // -1: free
    u32 position;
    u32 size;
};
OpenFile g_files[GP_CARD_MAX_OPEN];

char upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// The n characters at a equal b (a NUL-terminated name) but for case.
bool same_name(const char *a, u32 n, const char *b) {
    u32 i = 0;
    for (; i < n && b[i]; ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return i == n && !b[i];
}

bool short_name_char(char c) {
    auto u = (unsigned char)c;
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) return true;
    for (const char *p = "!#$%&'()-@^_`{}~"; *p; ++p)
        if (*p == c) return true;
    return false;
}

// An 8.3 name: 1 to 8 characters, then optionally a point and 1 to 3.
bool short_name(const char *name, u32 n) {
    u32 dot = 0;
    while (dot < n && name[dot] != '.') ++dot;
    if (dot == 0 || dot > 8) return false;
    for (u32 i = 0; i < dot; ++i)
        if (!short_name_char(name[i])) return false;
    if (dot == n) return true;
    u32 ext = n - dot - 1;
    if (ext == 0 || ext > 3) return false;
    for (u32 i = dot + 1; i < n; ++i)
        if (!short_name_char(name[i])) return false;
    return true;
}

// The child of directory dir named by the n characters at name, or -1.
int child(u32 dir, const char *name, u32 n) {
    for (u32 i = 1; i < g_count; ++i)
        if (g_entries[i].parent == dir && same_name(name, n, g_entries[i].name)) return (int)i;
    return -1;
}

// The components of a console path: the text after gp:\ split at the
// backslashes.
struct Path {
    const char *part[32];
    u32 length[32];
    u32 parts;
    bool trailing;
    bool navig;  // the last part is "." or ".."
};

bool navigation(const char *p, u32 n) { return (n == 1 && p[0] == '.') || (n == 2 && p[0] == '.' && p[1] == '.'); }

// false when the path names nothing: not gp:\..., an empty, "." or ".."
// component where none may be, or a component that is no 8.3 name.
bool parse(const char *path, Path *out) {
    out->parts = 0;
    out->trailing = false;
    out->navig = false;
    if (!path) return false;
    u32 n = 0;
    while (n <= kMaxPathChars && path[n]) ++n;
    if (n > kMaxPathChars || n < 4 || upper(path[0]) != 'G' || upper(path[1]) != 'P' || path[2] != ':' ||
        path[3] != '\\')
        return false;
    const char *rest = path + 4;
    u32 left = n - 4;
    if (left > 0 && rest[left - 1] == '\\') {
        out->trailing = true;
        --left;
    }
    // A backslash at the end is no component; one between two others or
    // before the end leaves an empty one.
    while (left > 0 || out->trailing) {
        u32 len = 0;
        while (len < left && rest[len] != '\\') ++len;
        if (len == 0 || out->parts == 32) return false;
        out->part[out->parts] = rest;
        out->length[out->parts++] = len;
        if (len == left) break;
        rest += len + 1;
        left -= len + 1;
    }
    for (u32 i = 0; i < out->parts; ++i) {
        bool last = i + 1 == out->parts;
        if (navigation(out->part[i], out->length[i])) {
            if (!last || i == 0 || out->trailing) return false;
            out->navig = true;
        } else if (!short_name(out->part[i], out->length[i])) {
            return false;
        }
    }
    return true;
}

// What a path names.
enum Kind { kMissing, kFile, kDirectory };
struct Target {
    Kind kind;
    int entry;  // of a file or a directory (0 for the root)
};

int find(const char *path, Target *out) {
    Path p;
    if (!parse(path, &p)) return GP_CARD_ERR_NOT_FOUND;
    out->kind = kDirectory;
    out->entry = kRoot;
    if (p.parts == 0) return 0;
    u32 dir = kRoot;
    for (u32 i = 0; i + 1 < p.parts; ++i) {
        int e = child(dir, p.part[i], p.length[i]);
        if (e < 0 || !g_entries[e].dir) return GP_CARD_ERR_NOT_FOUND;
        dir = (u32)e;
    }
    if (p.navig) {
        out->entry = (int)dir;
        return 0;
    }
    int e = child(dir, p.part[p.parts - 1], p.length[p.parts - 1]);
    out->kind = e < 0 ? kMissing : g_entries[e].dir ? kDirectory : kFile;
    out->entry = e;
    if (p.trailing && out->kind != kDirectory) return GP_CARD_ERR_NOT_FOUND;
    return 0;
}

// The directory a listing call names: its entry, and whether it is a
// subdirectory (which lists "." and ".." first).
int find_directory(const char *path, u32 *dir, bool *sub) {
    Path p;
    if (!parse(path, &p) || p.navig) return GP_CARD_ERR_NOT_FOUND;
    *dir = kRoot;
    *sub = p.parts > 0;
    for (u32 i = 0; i < p.parts; ++i) {
        int e = child(*dir, p.part[i], p.length[i]);
        bool last = i + 1 == p.parts;
        if (e < 0) return GP_CARD_ERR_NOT_FOUND;
        if (!g_entries[e].dir) return last ? GP_CARD_ERR_DENIED : GP_CARD_ERR_NOT_FOUND;
        *dir = (u32)e;
    }
    return 0;
}

int ready() {
    if (!options().card) return GP_CARD_ERR_NO_CARD;
    return g_mounted ? 0 : GP_CARD_ERR_NOT_MOUNTED;
}

OpenFile *file_of(GpFileHandle handle) {
    if (handle == 0 || handle > GP_CARD_MAX_OPEN) return nullptr;
    OpenFile *f = &g_files[handle - 1];
    return f->host >= 0 ? f : nullptr;
}

// The host path of an entry: the card folder, then the names down to it.
void host_path(int entry, char *out, u32 room) {
    u32 chain[32];
    u32 depth = 0;
    for (u32 e = (u32)entry; e != kRoot && depth < 32; e = g_entries[e].parent) chain[depth++] = e;
    u32 n = 0;
    for (const char *c = options().card; *c && n + 1 < room; ++c) out[n++] = *c;
    while (depth > 0) {
        const char *name = g_entries[chain[--depth]].name;
        if (n + 1 < room) out[n++] = '/';
        for (; *name && n + 1 < room; ++name) out[n++] = *name;
    }
    out[n] = 0;
}

// ---- The index -------------------------------------------------------------------

u32 hex_value(const char **p) {
    u32 v = 0;
    for (;; ++*p) {
        char c = **p;
        if (c >= '0' && c <= '9') v = v * 16 + (u32)(c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + (u32)(c - 'a' + 10);
        else return v;
    }
}

u32 decimal_value(const char **p) {
    u32 v = 0;
    for (; **p >= '0' && **p <= '9'; ++*p) v = v * 10 + (u32)(**p - '0');
    return v;
}

// One line of the index: its entry, under the directory its path names.
void add_entry(const char *line) {
    const char *p = line;
    u32 attributes = hex_value(&p);
    if (*p++ != ' ') fail("an index line without attributes");
    u32 size = decimal_value(&p);
    if (*p++ != ' ') fail("an index line without a size");
    const char *name = p;
    for (const char *q = p; *q; ++q)
        if (*q == '\\') name = q + 1;
    u32 dir = kRoot;
    bool sub = false;
    char parent[kMaxPathChars + 2];
    u32 n = (u32)(name - p);
    if (n > kMaxPathChars) fail("an index path too long");
    for (u32 i = 0; i < n; ++i) parent[i] = p[i];
    parent[n] = 0;
    if (find_directory(parent, &dir, &sub) != 0) fail("an index entry before its directory");
    if (g_count == kMaxEntries) fail("more entries in the index than the stub holds");
    Entry *e = &g_entries[g_count++];
    u32 i = 0;
    for (; name[i] && i < sizeof e->name - 1; ++i) e->name[i] = name[i];
    e->name[i] = 0;
    e->dir = (attributes & GP_ATTR_DIRECTORY) ? 1 : 0;
    e->parent = (u16)dir;
    e->attributes = attributes;
    e->size = size;
}

}  // namespace

void card_start() {
    for (OpenFile &f : g_files) f.host = -1;
    g_count = 1;  // the root
    g_entries[kRoot].dir = 1;
    if (!options().card) return;
    if (!options().index) fail("a card without its index");
    int file = semihost::open(options().index, semihost::kReadBinary);
    if (file < 0) fail("the card index does not open");
    static char text[65536];
    int length = semihost::length(file);
    if (length < 0 || (u32)length >= sizeof text) fail("the card index is too long");
    semihost::read(file, text, (u32)length);
    semihost::close(file);
    text[length] = 0;
    for (char *line = text; *line;) {
        char *end = line;
        while (*end && *end != '\n') ++end;
        bool last = !*end;
        *end = 0;
        if (*line) add_entry(line);
        if (last) break;
        line = end + 1;
    }
}

}  // namespace gptarget

using namespace gptarget;

GPAPI int GpSMCDetected(void) { return options().card ? GP_CARD_OK : GP_CARD_ERR_NO_CARD; }

GPAPI int GpFatInit(void) {
    if (!options().card) return GP_CARD_ERR_NO_CARD;
    g_mounted = true;
    return GP_CARD_OK;
}

GPAPI int GpFatInitialized(void) { return ready(); }

GPAPI int GpFileOpen(const char *path, u32 mode, GpFileHandle *handle) {
    if (handle) *handle = 0;
    if (int rc = ready()) return rc;
    if (!handle || (mode != GP_FILE_READ && mode != GP_FILE_WRITE)) return GP_CARD_ERR_BAD_ARG;
    Target t;
    if (int rc = find(path, &t)) return rc;
    if (t.kind == kMissing) return GP_CARD_ERR_NOT_FOUND;
    if (t.kind != kFile) return GP_CARD_ERR_DENIED;
    if (mode == GP_FILE_WRITE) return GP_CARD_ERR_DENIED;
    for (u32 i = 0; i < GP_CARD_MAX_OPEN; ++i) {
        OpenFile &f = g_files[i];
        if (f.host >= 0) continue;
        char host[512];
        host_path(t.entry, host, sizeof host);
        f.host = semihost::open(host, semihost::kReadBinary);
        if (f.host < 0) return GP_CARD_ERR_IO;
        f.position = 0;
        int length = semihost::length(f.host);
        f.size = length < 0 ? 0 : (u32)length;
        *handle = i + 1;
        return GP_CARD_OK;
    }
    return GP_CARD_ERR_TOO_MANY;
}

GPAPI int GpFileCreate(const char *, u32, GpFileHandle *handle) {
    if (handle) *handle = 0;
    if (int rc = ready()) return rc;
    return GP_CARD_ERR_DENIED;
}

GPAPI int GpFileRead(GpFileHandle handle, void *buffer, u32 count, u32 *readCount) {
    if (readCount) *readCount = 0;
    if (int rc = ready()) return rc;
    OpenFile *f = file_of(handle);
    if (!f) return GP_CARD_ERR_BAD_HANDLE;
    if (count > 0 && !buffer) return GP_CARD_ERR_BAD_ARG;
    u32 done = 0;
    if (f->position < f->size && count > 0) {
        u32 want = f->size - f->position < count ? f->size - f->position : count;
        if (semihost::seek(f->host, f->position) != 0) return GP_CARD_ERR_IO;
        done = semihost::read(f->host, buffer, want);
    }
    f->position += done;
    if (readCount) *readCount = done;
    return GP_CARD_OK;
}

GPAPI int GpFileWrite(GpFileHandle handle, const void *, u32) {
    if (int rc = ready()) return rc;
    if (!file_of(handle)) return GP_CARD_ERR_BAD_HANDLE;
    return GP_CARD_ERR_DENIED;
}

GPAPI int GpFileSeek(GpFileHandle handle, u32 origin, s32 offset, s32 *previous) {
    if (int rc = ready()) return rc;
    OpenFile *f = file_of(handle);
    if (!f) return GP_CARD_ERR_BAD_HANDLE;
    if (previous) *previous = (s32)(f->position > kMaxPosition ? kMaxPosition : f->position);
    s64 base = 0;
    if (origin == GP_SEEK_CURRENT) base = f->position;
    else if (origin == GP_SEEK_END) base = f->size;
    else if (origin != GP_SEEK_BEGIN) return GP_CARD_ERR_BAD_ARG;
    s64 to = base + offset;
    if (to < 0 || to > (s64)kMaxPosition) return GP_CARD_ERR_BAD_ARG;
    f->position = (u32)to;
    return GP_CARD_OK;
}

GPAPI int GpFileClose(GpFileHandle handle) {
    OpenFile *f = file_of(handle);
    if (!f) return GP_CARD_ERR_BAD_HANDLE;
    semihost::close(f->host);
    f->host = -1;
    return GP_CARD_OK;
}

GPAPI int GpFileRemove(const char *) {
    if (int rc = ready()) return rc;
    return GP_CARD_ERR_DENIED;
}

GPAPI int GpFileGetSize(const char *path, u32 *size) {
    if (size) *size = 0;
    if (int rc = ready()) return rc;
    if (!size) return GP_CARD_ERR_BAD_ARG;
    Target t;
    if (int rc = find(path, &t)) return rc;
    if (t.kind == kMissing) return GP_CARD_ERR_NOT_FOUND;
    if (t.kind != kFile) return GP_CARD_ERR_DENIED;
    *size = g_entries[t.entry].size;
    return GP_CARD_OK;
}

GPAPI int GpFileAttr(const char *path, GpFileAttrRecord *attr) {
    if (attr) gm_memset(attr, 0, sizeof *attr);
    if (int rc = ready()) return rc;
    if (!attr) return GP_CARD_ERR_BAD_ARG;
    Target t;
    if (int rc = find(path, &t)) return rc;
    if (t.kind == kMissing) return GP_CARD_ERR_NOT_FOUND;
    if (t.kind != kFile) {
        attr->attributes = GP_ATTR_DIRECTORY;
        return GP_CARD_OK;
    }
    attr->attributes = g_entries[t.entry].attributes;
    attr->size = g_entries[t.entry].size;
    return GP_CARD_OK;
}

// The entries of a directory: "." and ".." first in a subdirectory, then
// its own in index order.
static u32 entry_count(u32 dir, bool sub) {
    u32 n = sub ? 2 : 0;
    for (u32 i = 1; i < g_count; ++i) n += g_entries[i].parent == dir ? 1 : 0;
    return n;
}

static const char *entry_name(u32 dir, bool sub, u32 index) {
    if (sub && index < 2) return index == 0 ? "." : "..";
    u32 k = index - (sub ? 2 : 0);
    for (u32 i = 1; i < g_count; ++i)
        if (g_entries[i].parent == dir && k-- == 0) return g_entries[i].name;
    return "";
}

GPAPI int GpDirEnumNum(const char *dir, u32 *count) {
    if (count) *count = 0;
    if (int rc = ready()) return rc;
    if (!count) return GP_CARD_ERR_BAD_ARG;
    u32 d;
    bool sub;
    if (int rc = find_directory(dir, &d, &sub)) return rc;
    *count = entry_count(d, sub);
    return GP_CARD_OK;
}

GPAPI int GpDirEnumList(const char *dir, u32 first, u32 count, void *slots, u32 *readCount) {
    if (readCount) *readCount = 0;
    if (int rc = ready()) return rc;
    if (count > 0 && !slots) return GP_CARD_ERR_BAD_ARG;
    u32 d;
    bool sub;
    if (int rc = find_directory(dir, &d, &sub)) return rc;
    u32 n = entry_count(d, sub);
    u32 got = 0;
    for (u32 i = first; got < count && i < n; ++i, ++got) {
        char *slot = (char *)slots + got * GP_DIR_SLOT_SIZE;
        gm_memset(slot, 0, GP_DIR_SLOT_SIZE);
        const char *name = entry_name(d, sub, i);
        for (u32 k = 0; name[k] && k < GP_DIR_SLOT_SIZE - 1; ++k) slot[k] = name[k];
    }
    if (readCount) *readCount = got;
    return GP_CARD_OK;
}
