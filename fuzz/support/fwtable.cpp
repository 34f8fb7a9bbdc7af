#include "fwtable.hpp"

#include "programs.hpp"

namespace fuzzrig {
namespace {

constexpr std::uint64_t kImageEnd = 0x80000;
constexpr std::uint64_t kLastItemStart = 0x7FFFC;

std::uint64_t align4(std::uint64_t x) { return (x + 3) & ~std::uint64_t{3}; }

std::uint8_t byte_at(const Bytes &flash, std::uint64_t at) { return at < flash.size() ? flash[at] : 0xFF; }

std::uint32_t flash_word(const Bytes &flash, std::uint64_t at) {
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | byte_at(flash, at + i);
    return w;
}

}  // namespace

std::optional<std::vector<TableEntry>> module_table(const Bytes &flash) {
    std::uint64_t table = align4(0x8004 + std::uint64_t{flash_word(flash, 0x8000)});
    if (table + 8 > kImageEnd || flash_word(flash, table) != 0x70726F5Au) return std::nullopt;
    std::uint32_t count = flash_word(flash, table + 4);
    std::vector<TableEntry> entries;
    std::uint64_t item = table + 8 + 36ull * count;
    if (count > 0 && item > kLastItemStart) return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (item > kLastItemStart) return std::nullopt;
        std::uint64_t entry = table + 8 + 36ull * i;
        TableEntry e;
        for (std::uint64_t k = 0; k < 32 && byte_at(flash, entry + k); ++k)
            e.title += static_cast<char>(byte_at(flash, entry + k));
        e.size = flash_word(flash, entry + 32);
        e.address = static_cast<std::uint32_t>(item);
        entries.push_back(e);
        item = align4(item + e.size);
    }
    return entries;
}

}  // namespace fuzzrig
