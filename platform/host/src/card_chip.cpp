// The card's chip: a small model of a SmartMedia chip behind the console's
// low-level card operations, and its settings.
#include "card_chip.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "console/card.h"
#include "gphost/card.hpp"
#include "gphost/layer.hpp"

// The operation pointers themselves: platform/common/card_ops.cpp.

namespace gphost::card {
namespace {

constexpr std::uint8_t kDefaultId[16] = {'G', 'P', 'S', 'I', 'M', '-', 'C', 'A',
                                         'R', 'D', '-', 'I', 'D', '-', '0', '1'};
constexpr std::uint8_t kDefaultSpare[8] = {0x55, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::size_t kMaxLog = 1u << 20;
constexpr std::uint8_t kErased = 0xFF;

// What the last command set up for the bus to give.
enum class Mode { Idle, Id, UniqueId, Spare, Page };

struct Chip {
    bool selected = false;
    bool cle = false;
    bool ale = false;
    bool reading = false;
    Mode mode = Mode::Idle;
    int sequence = 0;          // bytes of the maker's unique-ID sequence seen
    int addresses = 0;         // address bytes since the command
    std::uint8_t first_address = 0;
    std::size_t out = 0;       // bytes given since the command
};

Chip g_chip;
std::vector<ChipEvent> g_log;

void log(ChipEvent::Kind kind, std::uint8_t byte = 0) {
    if (g_log.size() < kMaxLog) g_log.push_back({kind, byte});
}

bool card_present() { return lasting().card.present != 0; }

// The three command bytes of the maker's unique-ID sequence, or null.
const std::uint8_t *unique_id_sequence(std::uint8_t maker) {
    static constexpr std::uint8_t ec[3] = {0x30, 0x65, 0x00};
    static constexpr std::uint8_t x98[3] = {0x5A, 0xB5, 0x00};
    return maker == 0xEC ? ec : maker == 0x98 ? x98 : nullptr;
}

int address_cycles() {
    std::uint8_t d = chip().device;
    return d == 0x79 || d == 0x76 ? 4 : 3;
}

void start(Mode mode) {
    g_chip.mode = mode;
    g_chip.addresses = 0;
    g_chip.out = 0;
}

void command(std::uint8_t b) {
    log(ChipEvent::Command, b);
    trace("card chip: command 0x%02X", b);
    // The maker's unique-ID sequence, three commands in a row.
    const std::uint8_t *seq = unique_id_sequence(chip().maker);
    if (seq && b == seq[g_chip.sequence]) {
        if (++g_chip.sequence == 3) {
            g_chip.sequence = 0;
            start(Mode::UniqueId);
        } else {
            start(Mode::Idle);
        }
        return;
    }
    g_chip.sequence = seq && b == seq[0] ? 1 : 0;
    if (g_chip.sequence == 1) {
        start(Mode::Idle);
        return;
    }
    switch (b) {
        case 0xFF: start(Mode::Idle); break;
        case 0x90: start(Mode::Id); break;
        case 0x50: start(Mode::Spare); break;
        case 0x00: start(Mode::Page); break;
        default: start(Mode::Idle); break;
    }
}

void address(std::uint8_t b) {
    log(ChipEvent::Address, b);
    if (g_chip.addresses == 0) g_chip.first_address = b;
    g_chip.addresses++;
    g_chip.out = 0;
}

// The byte at position n of what the current mode gives.
std::uint8_t output(std::size_t n) {
    const CardChipState &c = chip();
    switch (g_chip.mode) {
        case Mode::Id: {
            if (g_chip.addresses != 1 || g_chip.first_address != 0x00) return kErased;
            const std::uint8_t id[3] = {c.maker, c.device, c.third};
            return n < 3 ? id[n] : kErased;
        }
        case Mode::UniqueId:
            return g_chip.addresses == address_cycles() && n < kChipIdArea ? c.id_area[n] : kErased;
        case Mode::Spare:
            return g_chip.addresses == address_cycles() && n < sizeof c.spare ? c.spare[n] : kErased;
        case Mode::Page:
        case Mode::Idle:
            break;
    }
    return kErased;
}

void chip_enable() {
    log(ChipEvent::ChipOn);
    g_chip.selected = card_present();
}

void chip_disable() {
    log(ChipEvent::ChipOff);
    g_chip.selected = false;
    g_chip.sequence = 0;
    start(Mode::Idle);
}

void cle_on() {
    log(ChipEvent::CleOn);
    g_chip.cle = true;
}

void cle_off() {
    log(ChipEvent::CleOff);
    g_chip.cle = false;
}

void ale_on() {
    log(ChipEvent::AleOn);
    g_chip.ale = true;
}

void ale_off() {
    log(ChipEvent::AleOff);
    g_chip.ale = false;
}

void read_on() {
    log(ChipEvent::ReadOn);
    g_chip.reading = true;
}

void read_off() {
    log(ChipEvent::ReadOff);
    g_chip.reading = false;
}

void busy() { log(ChipEvent::Busy); }

void write_byte(u8 b) {
    if (!g_chip.selected || g_chip.reading) {
        log(ChipEvent::Ignored, b);
    } else if (g_chip.cle) {
        command(b);
    } else if (g_chip.ale) {
        address(b);
    } else {
        log(ChipEvent::Data, b);
    }
}

u8 read_byte() {
    std::uint8_t b = kErased;
    if (g_chip.selected && g_chip.reading) b = output(g_chip.out++);
    log(ChipEvent::Read, b);
    return b;
}

void set_pointers(bool on) {
    SM_CHIP_EN = on ? chip_enable : nullptr;
    SM_CHIP_DIS = on ? chip_disable : nullptr;
    SM_CLE_EN = on ? cle_on : nullptr;
    SM_CLE_DIS = on ? cle_off : nullptr;
    SM_ALE_EN = on ? ale_on : nullptr;
    SM_ALE_DIS = on ? ale_off : nullptr;
    sm_write_gp32 = on ? write_byte : nullptr;
    sm_read_gp32 = on ? read_byte : nullptr;
    sm_read_en_gp32 = on ? read_on : nullptr;
    sm_read_dis_gp32 = on ? read_off : nullptr;
    sm_busy_gp32 = on ? busy : nullptr;
}

// Eight groups: the ID, then its complement.
void fill_area_from_id(const std::uint8_t id[16], CardChipState *c) {
    for (std::size_t g = 0; g < 8; ++g)
        for (std::size_t i = 0; i < 16; ++i) {
            c->id_area[32 * g + i] = id[i];
            c->id_area[32 * g + 16 + i] = static_cast<std::uint8_t>(~id[i]);
        }
}

std::string trim(const std::string &s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool parse_byte(const std::string &v, std::uint8_t *out) {
    if (v.empty() || v[0] == '-' || v[0] == '+') return false;
    char *end = nullptr;
    errno = 0;
    unsigned long n = std::strtoul(v.c_str(), &end, 0);
    if (errno || *end || n > 0xFF) return false;
    *out = static_cast<std::uint8_t>(n);
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly n bytes as 2n hex digits (spaces between them allowed).
bool parse_hex(const std::string &v, std::size_t n, std::uint8_t *out) {
    std::string digits;
    for (char c : v)
        if (c != ' ' && c != '\t') digits += c;
    if (digits.size() != 2 * n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        int hi = hex_digit(digits[2 * i]), lo = hex_digit(digits[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

// One key=value line applied to *c; null or what is wrong.
const char *apply_setting(const std::string &key, const std::string &value, CardChipState *c) {
    if (key == "maker") return parse_byte(value, &c->maker) ? nullptr : "needs a byte value (0 to 0xFF)";
    if (key == "device") return parse_byte(value, &c->device) ? nullptr : "needs a byte value (0 to 0xFF)";
    if (key == "third") return parse_byte(value, &c->third) ? nullptr : "needs a byte value (0 to 0xFF)";
    if (key == "spare") return parse_hex(value, sizeof c->spare, c->spare) ? nullptr : "needs 16 hex digits";
    if (key == "area") return parse_hex(value, kChipIdArea, c->id_area) ? nullptr : "needs 512 hex digits";
    if (key == "id") {
        std::uint8_t id[16];
        if (!parse_hex(value, sizeof id, id)) return "needs 32 hex digits";
        fill_area_from_id(id, c);
        return nullptr;
    }
    return "is not a chip setting (maker, device, third, id, area, spare)";
}

}  // namespace

void install_chip_ops() { set_pointers(true); }

void remove_chip_ops() { set_pointers(false); }

void reset_chip() {
    set_pointers(false);
    g_chip = Chip{};
    g_log.clear();
}

CardChipState default_chip() {
    CardChipState c{};
    c.maker = 0xEC;
    c.device = 0x75;
    c.third = 0xA5;
    fill_area_from_id(kDefaultId, &c);
    std::memcpy(c.spare, kDefaultSpare, sizeof c.spare);
    return c;
}

const CardChipState &chip() {
    CardState &card = lasting().card;
    if (!card.chip_set) set_chip(default_chip());
    return card.chip;
}

void set_chip(const CardChipState &c) {
    CardState &card = lasting().card;
    card.chip = c;
    card.chip_set = 1;
}

bool parse_chip_settings(const std::string &text, CardChipState *out, std::string *error) {
    CardChipState c = default_chip();
    std::istringstream in(text);
    std::string line, seen;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = "line " + std::to_string(number) + ": ";
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            *error = where + "expected key=value";
            return false;
        }
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        bool area_key = key == "id" || key == "area";
        std::string slot = area_key ? "id/area" : key;
        if (seen.find('|' + slot + '|') != std::string::npos) {
            *error = where + (area_key ? "the ID area is given twice (id and area are one setting)"
                                       : "\"" + key + "\" is given twice");
            return false;
        }
        if (const char *why = apply_setting(key, value, &c)) {
            *error = where + "\"" + key + "\" " + why;
            return false;
        }
        seen += '|' + slot + '|';
    }
    *out = c;
    return true;
}

bool load_chip_settings(const std::string &file, std::string *error) {
    constexpr std::size_t kMaxText = 64 * 1024;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot open card chip settings '" + file + "': " + std::strerror(errno);
        return false;
    }
    std::string text(kMaxText + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxText) {
        *error = "card chip settings '" + file + "' are longer than 64 KB";
        return false;
    }
    CardChipState c{};
    std::string why;
    if (!parse_chip_settings(text, &c, &why)) {
        *error = "card chip settings '" + file + "', " + why;
        return false;
    }
    set_chip(c);
    return true;
}

const std::vector<ChipEvent> &chip_log() { return g_log; }

std::vector<std::uint8_t> chip_bytes(ChipEvent::Kind kind) {
    std::vector<std::uint8_t> out;
    for (const ChipEvent &e : g_log)
        if (e.kind == kind) out.push_back(e.byte);
    return out;
}

void clear_chip_log() { g_log.clear(); }

}  // namespace gphost::card
