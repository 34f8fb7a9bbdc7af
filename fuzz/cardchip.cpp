// gpsim's card chip settings (--card-chip): the parser on any text. The
// settings it accepts, written out again in full, must read back the same;
// a refused text is named by one of its lines.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "check.hpp"
#include "console.hpp"
#include "gphost/card.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=4096");

namespace {

using namespace fuzzrig;

std::string hex(const std::uint8_t *b, std::size_t n) {
    std::string s;
    char two[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", b[i]);
        s += two;
    }
    return s;
}

std::string written_out(const gphost::CardChipState &c) {
    return "maker=" + std::to_string(c.maker) + "\ndevice=0x" + hex(&c.device, 1) + "\nthird=" +
           std::to_string(c.third) + "\narea=" + hex(c.id_area, sizeof c.id_area) + "\nspare=" +
           hex(c.spare, sizeof c.spare) + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    gphost::CardChipState chip{}, again{};
    std::memset(&chip, 0x5A, sizeof chip);
    std::string error;
    if (!gphost::card::parse_chip_settings(text, &chip, &error)) {
        unsigned line = 0;
        FUZZ_CHECK(std::sscanf(error.c_str(), "line %u: ", &line) == 1 && line >= 1 &&
                       line <= std::count(text.begin(), text.end(), '\n') + 1u,
                   "the message \"%s\" names no line of the text", error.c_str());
        return 0;
    }
    std::string out = written_out(chip);
    FUZZ_CHECK(gphost::card::parse_chip_settings(out, &again, &error), "the settings written out are refused: %s",
               error.c_str());
    FUZZ_CHECK(std::memcmp(&chip, &again, sizeof chip) == 0, "the settings written out read back differently");
    return 0;
}
