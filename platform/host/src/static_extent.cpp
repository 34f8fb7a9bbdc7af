#include "static_extent.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "gphost/host_file.hpp"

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

bool read_at(int fd, void *out, std::size_t n, std::uint64_t at) {
    std::size_t got = 0;
    return read_at_most(fd, out, n, at, &got) && got == n;
}

// The executable's symbol table, mapped from its file (only the pages a
// lookup reads come in); count 0 when it has none.
struct Symbols {
    const Elf64_Sym *syms = nullptr;
    std::uint64_t count = 0;
};

Symbols map_symbols(const char *file) {
    Symbols out;
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    Elf64_Ehdr eh{};
    bool ok = read_at(fd, &eh, sizeof eh, 0) && std::equal(eh.e_ident, eh.e_ident + SELFMAG, ELFMAG) &&
              eh.e_ident[EI_CLASS] == ELFCLASS64 && eh.e_shentsize == sizeof(Elf64_Shdr) && eh.e_shnum < 0xFF00;
    std::vector<Elf64_Shdr> sections(ok ? eh.e_shnum : 0);
    ok = ok && read_at(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), eh.e_shoff);
    for (const Elf64_Shdr &sh : ok ? sections : std::vector<Elf64_Shdr>{}) {
        if (sh.sh_type != SHT_SYMTAB || sh.sh_entsize != sizeof(Elf64_Sym) || sh.sh_size < sizeof(Elf64_Sym)) continue;
        // The mapping starts at the page that holds the table's first byte.
        auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        std::uint64_t skip = sh.sh_offset % page;
        void *p = mmap(nullptr, static_cast<std::size_t>(skip + sh.sh_size), PROT_READ, MAP_PRIVATE, fd,
                       static_cast<off_t>(sh.sh_offset - skip));
        if (p == MAP_FAILED) break;
        out.syms = reinterpret_cast<const Elf64_Sym *>(static_cast<const char *>(p) + skip);
        out.count = sh.sh_size / sizeof(Elf64_Sym);
        break;
    }
    close(fd);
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
    // The executable is in use, so its file cannot be written meanwhile.
    static const Symbols symbols = map_symbols("/proc/self/exe");
    static const std::uint64_t bias = load_bias();
    auto at = reinterpret_cast<std::uint64_t>(p);
    if (at < bias) return false;
    std::uint64_t own = at - bias;
    // One pass over the table: the sized data object that holds the
    // address (of aliases of one object, which share their place, any).
    for (std::uint64_t i = 0; i < symbols.count; ++i) {
        const Elf64_Sym &s = symbols.syms[i];
        if (ELF64_ST_TYPE(s.st_info) == STT_OBJECT && s.st_size > 0 && s.st_shndx != SHN_UNDEF && own >= s.st_value &&
            own - s.st_value < s.st_size) {
            std::uint64_t held = own_size(s.st_value + bias, s.st_size);
            if (own - s.st_value >= held) return false;  // in the red zone behind it
            *begin = reinterpret_cast<const std::uint8_t *>(s.st_value + bias);
            *size = static_cast<std::size_t>(held);
            return true;
        }
    }
    return false;
}

}  // namespace gphost
