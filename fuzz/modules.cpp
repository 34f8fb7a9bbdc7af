// The module table reader on a firmware image in flash, and the modlist
// program that shows it. An input is what the reader reads: the flash
// from the kernel length word at 0x8000 on (the bios part before it is
// erased flash, as is everything past the input).
#include <algorithm>
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "console/console.h"
#include "fwtable.hpp"
#include "gphost/heap.hpp"
#include "modules.h"

// A whole image behind the bios part.
FUZZ_DEFAULT_FLAGS("-max_len=491520");

extern "C" void GpMain(void *);

namespace {

using namespace fuzzrig;

void check_reader(const std::optional<std::vector<TableEntry>> &want) {
    FUZZ_CHECK(ModuleInit() == (want ? 0 : 1), "ModuleInit gave %d", ModuleInit());
    int count = -1;
    ModuleRecord *list = GetModuleList(&count);
    std::size_t n = want ? want->size() : 0;
    FUZZ_CHECK(count == static_cast<int>(n) && !list == (n == 0), "GetModuleList: %d records, want %zu", count, n);
    if (list) {
        FUZZ_CHECK(block_size(list) == (n + 1) * sizeof(ModuleRecord), "a list block of %zu bytes for %zu records",
                   block_size(list), n);
        for (std::size_t i = 0; i < n; ++i) {
            const ModuleRecord &r = list[i];
            const TableEntry &e = (*want)[i];
            ModuleRecord m{};
            std::memcpy(m.name, e.title.data(), e.title.size());
            FUZZ_CHECK(std::memcmp(r.name, m.name, sizeof r.name) == 0 && r.size == e.size && r.address == e.address,
                       "record %zu: \"%.36s\" %u bytes at 0x%x, want \"%s\" %u bytes at 0x%x", i, r.name, r.size,
                       r.address, e.title.c_str(), e.size, e.address);
            FUZZ_CHECK(GetModuleNAddress(static_cast<unsigned>(i)) == e.address, "GetModuleNAddress(%zu)", i);
            auto first = std::find_if(want->begin(), want->end(), [&](const TableEntry &x) { return x.title == e.title; });
            FUZZ_CHECK(GetModuleAddress(e.title.c_str()) == first->address, "GetModuleAddress(\"%s\")",
                       e.title.c_str());
        }
        ModuleRecord zero{};
        FUZZ_CHECK(std::memcmp(&list[n], &zero, sizeof zero) == 0, "the record after the last is not all 0");
        gm_free(list);
    }
    FUZZ_CHECK(GetModuleNAddress(static_cast<unsigned>(n)) == 0 && GetModuleAddress(nullptr) == 0,
               "an address past the records");
    ModuleFree();
    FUZZ_CHECK(gphost::heap::live_count() == 0, "the reader left %zu heap blocks", gphost::heap::live_count());
}

bool drawn(const std::string &text) {
    const auto &texts = gphost::journal().texts;
    return std::any_of(texts.begin(), texts.end(), [&](const gphost::TextRecord &t) { return t.text == text; });
}

// modlist's screen: the count (or that there is none) and the titles of
// the records whose lines are on the screen.
void check_modlist(const std::optional<std::vector<TableEntry>> &want) {
    std::size_t n = want ? want->size() : 0;
    FUZZ_CHECK(drawn(n ? "Module number: " + std::to_string(n) : "No modules found"), "modlist: no count line");
    for (std::size_t i = 0; i < n && 32 + 30 * i + 15 < GP_LCD_HEIGHT; ++i)
        FUZZ_CHECK(drawn("   name: " + (*want)[i].title), "modlist: no line for record %zu", i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Kept);
    static Bytes flash;
    flash.assign(0x8000, 0xFF);
    flash.insert(flash.end(), data, data + std::min<std::size_t>(size, 0x78000));
    c.harness().set_flash(flash);
    const std::optional<std::vector<TableEntry>> want = module_table(flash);
    c.run([&] { check_reader(want); });
    c.hold(GP_KEY_A, 0, UINT64_MAX);
    gphost::RunResult r = c.run([] { GpMain(nullptr); }, "modlist");
    FUZZ_CHECK(r.reason == gphost::EndReason::Exit, "modlist did not end (%s)", r.message.c_str());
    check_modlist(want);
    return 0;
}
