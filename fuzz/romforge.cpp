// romforge, the firmware image builder, on inputs of its own: a bios
// file, a kernel file and module and resource files with their titles. An
// input is a bundle: first the entries, one line each ('m' or 'r', then
// optionally a space and the title; a line that begins with '-' is one
// more argument as it stands, unless it names the output), then the bios,
// the kernel and the entries' files. The image it writes must be byte for byte the image the layout
// gives, and the module table reader must read back what was written; a
// refused build writes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "fwtable.hpp"
#include "gphost/heap.hpp"
#include "modules.h"
#include "programs.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=65536", "-close_fd_mask=2");

// romforge's own source in this file, so that its globals (the refused
// option, the verbose flag), which a run of the program sets once, can be
// put back before each run here, and so that its exit() comes back here
// as an exception (its headers are taken in first, the name is changed
// for its own code only).
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>
namespace std {
[[noreturn]] void romforge_exit(int status);
}
#define exit romforge_exit
#define main romforge_main
#include "romforge/romforge.cpp"
#undef main
#undef exit

namespace {

using namespace fuzzrig;

// romforge ends a refused build with exit(1): here that comes back as an
// exception to the harness.
struct Exited {
    int status;
};

constexpr std::uint64_t kImage = 0x80000;
constexpr std::uint64_t kBios = 0x8000;

struct Entry {
    char kind;
    std::string path;
    std::optional<std::string> title;
    Bytes bytes;
};

std::uint64_t align4(std::uint64_t x) { return (x + 3) & ~std::uint64_t{3}; }

void put32(Bytes &b, std::uint64_t at, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The image the layout gives into *img; false when the build must be
// refused.
bool expected_image(const Bytes &bios, const Bytes &kernel, const std::vector<Entry> &entries, Bytes *out) {
    if (entries.size() > 10 || bios.size() > kBios) return false;
    std::uint64_t table = align4(0x8004 + kernel.size());
    std::uint64_t item = table + 8 + 36 * entries.size();
    std::vector<std::uint64_t> items;
    for (const Entry &e : entries) {
        if (item > 0x7FFFC) return false;
        items.push_back(item);
        item = align4(item + e.bytes.size() + (e.kind == 'm' ? 4 : 0));
    }
    if (item > kImage) return false;
    Bytes &img = *out;
    img.assign(kImage, 0);
    std::copy(bios.begin(), bios.end(), img.begin());
    put32(img, 0x8000, kernel.size());
    std::copy(kernel.begin(), kernel.end(), img.begin() + 0x8004);
    std::memcpy(&img[table], "Zorp", 4);
    put32(img, table + 4, entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        std::string title = e.title ? e.title->substr(0, 32) : "mod" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        std::uint64_t entry = table + 8 + 36 * i, at = items[i];
        std::memcpy(&img[entry], title.data(), title.size());
        put32(img, entry + 32, e.bytes.size() + (e.kind == 'm' ? 4 : 0));
        if (e.kind == 'm') {
            put32(img, at, e.bytes.size());
            at += 4;
        }
        std::copy(e.bytes.begin(), e.bytes.end(), img.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return true;
}

// What the module table reader finds in the image.
void check_read_back(const Bytes &image, const std::vector<Entry> &entries, bool exact) {
    Console &c = Console::get();
    c.harness().set_flash(image);
    std::optional<std::vector<TableEntry>> want = module_table(image);
    FUZZ_CHECK(want.has_value(), "the image romforge wrote holds no usable module table");
    c.run([&] {
        int count = 0;
        ModuleRecord *list = GetModuleList(&count);
        FUZZ_CHECK(static_cast<std::size_t>(count) == want->size(), "%d records read back, %zu in the table", count,
                   want->size());
        if (exact) FUZZ_CHECK(want->size() == entries.size(), "%zu entries, %zu given", want->size(), entries.size());
        for (int i = 0; i < count; ++i) {
            const TableEntry &e = (*want)[static_cast<std::size_t>(i)];
            FUZZ_CHECK(e.title == list[i].name && e.size == list[i].size && e.address == list[i].address,
                       "record %d read back as \"%s\" %u at 0x%x", i, list[i].name, list[i].size, list[i].address);
            FUZZ_CHECK(e.address + std::uint64_t{e.size} <= kImage, "record %d runs past the image", i);
        }
        if (list) gm_free(list);
        ModuleFree();
    });
}

}  // namespace

[[noreturn]] void std::romforge_exit(int status) { throw Exited{status}; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Empty);
    std::vector<Part> parts = split(data, size);
    const std::string dir = c.work_dir() + "/";
    auto file = [&](std::size_t i, const std::string &name) {
        Bytes b = i < parts.size() ? parts[i].bytes() : Bytes{};
        write_host_file(dir + name, b.data(), b.size());
        return b;
    };
    Bytes bios = file(1, "bios.bin"), kernel = file(2, "kernel.gxb");
    // The output comes first, so that no other argument can move it; an
    // argument that names another output is not passed on.
    const std::string out = dir + "fw.bin";
    std::vector<std::string> args = {"romforge", "-f", out, "-b", dir + "bios.bin", "-k", dir + "kernel.gxb"};
    std::vector<Entry> entries;
    bool exact = true;
    std::string spec = parts[0].text();
    for (std::size_t from = 0; from < spec.size() && entries.size() < 12;) {
        std::size_t end = std::min(spec.find('\n', from), spec.size());
        std::string line = spec.substr(from, end - from);
        from = end + 1;
        if (line.empty()) continue;
        if (line[0] == '-') {
            exact = exact && line == "-v";
            if (line.size() < 2 || line[1] != 'f') args.push_back(line.c_str());
            continue;
        }
        Entry e;
        e.kind = line[0] == 'r' ? 'r' : 'm';
        e.path = dir + "entry" + std::to_string(entries.size());
        e.bytes = file(3 + entries.size(), "entry" + std::to_string(entries.size()));
        // A title is an argument: it ends at a NUL.
        if (line.size() > 2) e.title = line.substr(2).c_str();
        // A title that begins with '-' is taken for an option.
        exact = exact && !(e.title && (*e.title)[0] == '-');
        args.push_back(e.kind == 'm' ? "-m" : "-r");
        args.push_back(e.path);
        if (e.title) args.push_back(*e.title);
        entries.push_back(e);
    }
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status;
    error = 0;
    verbose = 0;
    try {
        status = romforge_main(static_cast<int>(args.size()), argv.data());
    } catch (const Exited &e) {
        status = e.status;
    }
    std::fflush(stdout);
    // Kept from input to input: their room is taken once.
    static Bytes image, want;
    bool written = read_host_file(out, &image);
    FUZZ_CHECK(written == (status == 0), "romforge ended with %d and %s an image", status,
               written ? "wrote" : "did not write");
    if (exact) {
        bool allowed = expected_image(bios, kernel, entries, &want);
        FUZZ_CHECK(written == allowed, "romforge %s a build the layout %s", written ? "made" : "refused",
                   allowed ? "allows" : "does not allow");
        if (written) FUZZ_CHECK(image == want, "the image differs from its layout");
    }
    if (written) {
        FUZZ_CHECK(image.size() == kImage, "an image of %zu bytes", image.size());
        check_read_back(image, entries, exact);
    }
    return 0;
}
