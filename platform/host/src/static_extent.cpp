#include "static_extent.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define GP_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GP_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef GP_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace gphost {
namespace {

struct Object {
    std::uint64_t start;  // address in the executable's own numbering
    std::uint64_t size;
};

bool read_at(int fd, void *out, std::size_t n, std::uint64_t at) {
    auto *p = static_cast<char *>(out);
    while (n > 0) {
        ssize_t got = pread(fd, p, n, static_cast<off_t>(at));
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        at += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The sized data objects of the executable's symbol table, by address.
std::vector<Object> read_objects(const char *file) {
    std::vector<Object> out;
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    Elf64_Ehdr eh{};
    bool ok = read_at(fd, &eh, sizeof eh, 0) && std::equal(eh.e_ident, eh.e_ident + SELFMAG, ELFMAG) &&
              eh.e_ident[EI_CLASS] == ELFCLASS64 && eh.e_shentsize == sizeof(Elf64_Shdr) && eh.e_shnum < 0xFF00;
    std::vector<Elf64_Shdr> sections(ok ? eh.e_shnum : 0);
    ok = ok && read_at(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), eh.e_shoff);
    for (const Elf64_Shdr &sh : ok ? sections : std::vector<Elf64_Shdr>{}) {
        if (sh.sh_type != SHT_SYMTAB || sh.sh_entsize != sizeof(Elf64_Sym)) continue;
        constexpr std::size_t kChunk = 4096;
        std::vector<Elf64_Sym> syms(kChunk);
        std::uint64_t count = sh.sh_size / sizeof(Elf64_Sym);
        for (std::uint64_t i = 0; i < count; i += kChunk) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, count - i));
            if (!read_at(fd, syms.data(), n * sizeof(Elf64_Sym), sh.sh_offset + i * sizeof(Elf64_Sym))) break;
            for (std::size_t j = 0; j < n; ++j) {
                const Elf64_Sym &s = syms[j];
                if (ELF64_ST_TYPE(s.st_info) == STT_OBJECT && s.st_size > 0 && s.st_shndx != SHN_UNDEF &&
                    s.st_value <= UINT64_MAX - s.st_size)
                    out.push_back({s.st_value, s.st_size});
            }
        }
    }
    close(fd);
    std::sort(out.begin(), out.end(), [](const Object &a, const Object &b) { return a.start < b.start; });
    return out;
}

// Where the executable was loaded: its own addresses plus this give run addresses.
std::uint64_t load_bias() {
    std::uint64_t bias = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *data) {
            *static_cast<std::uint64_t *>(data) = info->dlpi_addr;
            return 1;  // the first entry is the executable
        },
        &bias);
    return bias;
}

// The bytes of an object that are its own. An AddressSanitizer build may
// count the red zone it puts behind the object in the symbol's size; the
// object ends where that zone begins.
std::uint64_t own_size(std::uint64_t run_start, std::uint64_t size) {
#ifdef GP_ADDRESS_SANITIZER
    auto *first = reinterpret_cast<void *>(run_start);
    if (void *zone = __asan_region_is_poisoned(first, static_cast<std::size_t>(size)))
        return static_cast<std::uint64_t>(static_cast<char *>(zone) - static_cast<char *>(first));
#else
    (void)run_start;
#endif
    return size;
}

}  // namespace

bool static_object_extent(const void *p, const std::uint8_t **begin, std::size_t *size) {
    static std::once_flag once;
    static std::vector<Object> objects;
    static std::uint64_t bias = 0;
    std::call_once(once, [] {
        objects = read_objects("/proc/self/exe");
        bias = load_bias();
    });
    auto at = reinterpret_cast<std::uint64_t>(p);
    if (at < bias) return false;
    std::uint64_t own = at - bias;
    auto it = std::upper_bound(objects.begin(), objects.end(), own,
                               [](std::uint64_t a, const Object &o) { return a < o.start; });
    // Objects do not overlap but for aliases of one object, which sit side
    // by side: a few entries back cover them.
    for (int back = 0; back < 16 && it != objects.begin(); ++back) {
        --it;
        if (own - it->start >= it->size) continue;
        std::uint64_t held = own_size(it->start + bias, it->size);
        if (own - it->start >= held) continue;  // in the red zone behind it
        *begin = reinterpret_cast<const std::uint8_t *>(it->start + bias);
        *size = static_cast<std::size_t>(held);
        return true;
    }
    return false;
}

}  // namespace gphost
