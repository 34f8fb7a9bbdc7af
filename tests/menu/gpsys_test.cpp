// E2PROM wrappers and identity services: the bytes that reach the E2PROM,
// lock 2 around every access, the scrambled fields and the card's unique
// ID read against the card chip model.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "gphost/card.hpp"
#include "gphost/harness.hpp"
#include "gpsys.h"
#include "testutil.hpp"

namespace {

using gphost::card::ChipEvent;
using Field = std::array<std::uint8_t, 16>;

// The key the build gives gpsys.
constexpr std::uint8_t kKey[] = {GP_IDENTITY_KEY};
// The helpers index the key modulo 8, so a 16-byte field runs through it exactly twice. A key of
// another length stops the build here instead of giving wrong expectations.
static_assert(sizeof kKey == 8);

// XORs the field with the repeated key: byte 9 meets kKey[1]. XOR undoes itself, so this one
// function turns plain into stored form and back. The argument is a copy, so kPlain stays as it
// is.
Field scrambled(Field f) {
    for (std::size_t i = 0; i < f.size(); ++i) f[i] ^= kKey[i % 8];
    return f;
}

// Exactly 16 characters, so the field is full and has no terminating NUL.
const Field kPlain = {'S', 'e', 'r', 'i', 'a', 'l', ' ', '0', '0', '4', '2', '-', 'X', 'Y', 'Z', '!'};

// Copies straight from the console model's memory, not through GpE2PROMRead, so that checking a
// field adds no access or lock to the journal that the tests count.
Field e2prom_field(gphost::Harness &h, int address) {
    Field f;
    std::memcpy(f.data(), h.state().e2prom + address, f.size());
    return f;
}

// Also bypasses the wrappers: the device ID test expects exactly one journal record, the one of
// its own read.
void put_e2prom(gphost::Harness &h, int address, const Field &f) {
    std::memcpy(h.state().e2prom + address, f.data(), f.size());
}

// Every lock of the run is lock 2, taken and released in turn, and none is
// held at the end.
void expect_lock2_balanced(gphost::Harness &h, std::size_t accesses) {
    const auto &locks = h.journal().locks;
    // One access gives two entries, so two accesses must give four: take, release, take, release.
    // The ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_EQ(locks.size(), 2 * accesses);
    for (std::size_t i = 0; i < locks.size(); ++i) {
        EXPECT_EQ(locks[i].number, GP_LOCK_FILESYSTEM) << "lock call " << i;
        // Even entries must take the lock and odd ones release it, which also rules out a nested
        // take.
        EXPECT_EQ(locks[i].lock, i % 2 == 0) << "lock call " << i;
    }
    EXPECT_EQ(gphost::lock_depth(GP_LOCK_FILESYSTEM), 0);
}

// ---- E2PROM wrappers -------------------------------------------------------------

TEST(E2PROMAccess, WritesAndReadsTheBytesUnderLock2) {
    gphost::Harness h;
    const std::uint8_t data[5] = {1, 2, 3, 0xFE, 0x80};
    std::uint8_t back[5] = {};
    // Starting at -1 makes a 0 afterwards prove that the call was reached and set it.
    int wrote = -1, read = -1;
    h.run([&] {
        wrote = GpE2PROMWrite(4000, 5, data);
        read = GpE2PROMRead(4000, 5, back);
    });
    EXPECT_EQ(wrote, 0);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(0, std::memcmp(h.state().e2prom + 4000, data, 5));
    EXPECT_EQ(0, std::memcmp(back, data, 5));
    ASSERT_EQ(h.journal().e2prom.size(), 2u);
    // The balance check below compares lock calls with each other; this one shows that the access
    // itself fell between a take and its release.
    for (const auto &rec : h.journal().e2prom) EXPECT_TRUE(rec.lock2_held);
    expect_lock2_balanced(h, 2);
}

TEST(E2PROMAccess, FailuresHandOnThePlatformResultAndReleaseTheLock) {
    gphost::Harness h;
    std::uint8_t buf[4] = {9, 9, 9, 9};
    const std::uint8_t data[4] = {1, 2, 3, 4};
    // Here the results start at 0, because the test expects them to become non-zero.
    int wrote = 0, read = 0;
    h.run([&] {
        gphost::e2prom_fail_writes(1);
        gphost::e2prom_fail_reads(1);
        wrote = GpE2PROMWrite(100, 4, data);
        read = GpE2PROMRead(100, 4, buf);
    });
    EXPECT_NE(wrote, 0);
    EXPECT_NE(read, 0);
    // The wrapper hands on the low byte of the platform's result, so a recorded -1 would have to
    // come back as 255.
    EXPECT_EQ(wrote, h.journal().e2prom[0].result & 0xFF);
    EXPECT_EQ(h.state().e2prom[100], 0xFF) << "a failed write changes nothing";
    EXPECT_EQ(buf[0], 9) << "the buffer holds what the platform left";
    expect_lock2_balanced(h, 2);
}

// ---- Scrambled identity fields ------------------------------------------------

TEST(IdentityFields, ZeroFieldScramblesToTheKeyTwiceAndBack) {
    gphost::Harness h;
    // A zero field makes the key visible: 0 ^ k is k, and the read back gives k ^ k, which is 0
    // again.
    Field buf{}, back{};
    int set = -1, get = -1;
    h.run([&] {
        set = GpDevUserInfoSet(1, buf.data());
        get = GpDevUserInfoGet(1, back.data());
    });
    EXPECT_EQ(set, 0);
    EXPECT_EQ(get, 0);
    Field key_twice;
    for (std::size_t i = 0; i < 16; ++i) key_twice[i] = kKey[i % 8];
    EXPECT_EQ(buf, key_twice) << "the caller's buffer stays scrambled";
    EXPECT_EQ(e2prom_field(h, E2PROM_USER_INFO_1), key_twice);
    EXPECT_EQ(back, Field{});
}

TEST(IdentityFields, UserInfoRoundTripsThroughItsOwnAddress) {
    struct Case {
        int type;
        // Besides the address that belongs to the type, each case names the other type's address,
        // which must stay unwritten.
        int address, other;
    };
    for (const Case c : {Case{1, E2PROM_USER_INFO_1, E2PROM_USER_INFO_2}, Case{2, E2PROM_USER_INFO_2, E2PROM_USER_INFO_1}}) {
        SCOPED_TRACE(c.type);
        gphost::Harness h;
        Field buf = kPlain, back{};
        h.run([&] {
            GpDevUserInfoSet(c.type, buf.data());
            GpDevUserInfoGet(c.type, back.data());
        });
        // GpDevUserInfoSet scrambles in the caller's own buffer, so after the call buf equals the
        // stored bytes and no longer the plain text.
        EXPECT_EQ(buf, scrambled(kPlain));
        EXPECT_EQ(e2prom_field(h, c.address), scrambled(kPlain));
        EXPECT_EQ(back, kPlain);
        // The fresh E2PROM reads 0xFF throughout, so a write that reached the wrong field would
        // show up as a difference here.
        Field erased;
        erased.fill(0xFF);
        EXPECT_EQ(e2prom_field(h, c.other), erased);
        expect_lock2_balanced(h, 2);
    }
}

TEST(IdentityFields, DeviceIdIsDescrambledFromAddress16) {
    gphost::Harness h;
    // The getter applies the key to what it reads, so the field has to be stored scrambled for the
    // plain text to come out.
    put_e2prom(h, E2PROM_DEVICE_ID, scrambled(kPlain));
    Field out{};
    int result = -1;
    h.run([&] { result = GpDeviceIDGet(out.data()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, kPlain);
    ASSERT_EQ(h.journal().e2prom.size(), 1u);
    // The literal 16 pins the address by itself; the constant used to place the field could
    // otherwise move together with the code and hide the change.
    EXPECT_EQ(h.journal().e2prom[0].address, 16);
    EXPECT_EQ(h.journal().e2prom[0].length, 16);
    expect_lock2_balanced(h, 1);
}

TEST(IdentityFields, ReadFailureSkipsTheDescrambling) {
    struct Case {
        const char *name;
        // Lambdas without captures convert to this pointer type, which lets the getter with a type
        // argument share one table with the getter without one.
        int (*call)(std::uint8_t *);
    };
    const Case cases[] = {
        {"device", [](std::uint8_t *b) { return GpDeviceIDGet(b); }},
        {"user info 1", [](std::uint8_t *b) { return GpDevUserInfoGet(1, b); }},
        {"user info 2", [](std::uint8_t *b) { return GpDevUserInfoGet(2, b); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gphost::Harness h;
        // The buffer is filled beforehand, since the failed read leaves it alone. Applying the key
        // anyway would turn it into scrambled(kPlain) and fail the comparison below.
        Field buf = kPlain;
        int result = 0;
        h.run([&] {
            gphost::e2prom_fail_reads(1);
            result = c.call(buf.data());
        });
        EXPECT_NE(result, 0);
        EXPECT_EQ(buf, kPlain);
        expect_lock2_balanced(h, 1);
    }
}

TEST(IdentityFields, WriteFailureIsReturned) {
    gphost::Harness h;
    Field buf = kPlain;
    int result = 0;
    h.run([&] {
        gphost::e2prom_fail_writes(1);
        result = GpDevUserInfoSet(2, buf.data());
    });
    EXPECT_NE(result, 0);
    // Scrambling comes before the write, so the buffer is changed even when the write fails. A
    // caller that retries with the same buffer would scramble it back to plain text and store
    // that.
    EXPECT_EQ(buf, scrambled(kPlain));
    expect_lock2_balanced(h, 1);
}

TEST(IdentityFields, OtherTypesOnlyPassTheBufferThroughTheKey) {
    // The values lie on both sides of the valid types 1 and 2. The calls still return 0, so the
    // result doesn't tell a caller that nothing was read or stored.
    for (int type : {0, 3, -1}) {
        SCOPED_TRACE(type);
        gphost::Harness h;
        Field get = kPlain, set = kPlain;
        int got = -1, wrote = -1;
        h.run([&] {
            got = GpDevUserInfoGet(type, get.data());
            wrote = GpDevUserInfoSet(type, set.data());
        });
        EXPECT_EQ(got, 0);
        EXPECT_EQ(wrote, 0);
        EXPECT_EQ(get, scrambled(kPlain));
        EXPECT_EQ(set, scrambled(kPlain));
        EXPECT_TRUE(h.journal().e2prom.empty());
        EXPECT_TRUE(h.journal().locks.empty());
    }
}

// ---- The card's unique ID ------------------------------------------------------------

const Field kCardId = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// Lays out one 32-byte group: 16 ID bytes, then their complements. Group 3, for instance, has its
// ID at 96 to 111 and the complements at 112 to 127; groups 0 to 7 fill 256 bytes.
void put_group(gphost::CardChipState &c, int g, const Field &id, bool valid = true) {
    for (int i = 0; i < 16; ++i) {
        c.id_area[32 * g + i] = id[static_cast<std::size_t>(i)];
        // The ~ works on an int, so the cast is needed to keep the low byte: 0x10 becomes 0xEF.
        std::uint8_t complement = static_cast<std::uint8_t>(~id[static_cast<std::size_t>(i)]);
        // One byte of an invalid group's copy is off by one bit.
        if (!valid && i == 5) complement ^= 0x04;
        c.id_area[32 * g + 16 + i] = complement;
    }
}

// Gives all eight groups the same valid ID and leaves the rest of the default chip as it is, so a
// test changes just the part it is about.
gphost::CardChipState chip_with_id(const Field &id) {
    gphost::CardChipState c = gphost::card::default_chip();
    for (int g = 0; g < 8; ++g) put_group(c, g, id);
    return c;
}

// What one GpSmcIDGet call gave: its result, the caller's buffer and the chip events it caused.
struct SmcRun {
    int result = -1;
    Field out{};
    std::vector<ChipEvent> log;
};

// This value doesn't occur in kCardId, so any byte of that ID written to the buffer is noticeable.
constexpr std::uint8_t kUntouched = 0xCC;

// With a card in the slot (when asked), mounts it (when asked), then reads
// the ID with a fresh chip log and lock journal.
SmcRun read_smc_id(gphost::Harness &h, bool card = true, bool mount = true) {
    // Declared outside the run because the card folder must exist for as long as the program uses
    // it.
    testutil::TempDir dir;
    if (card) h.set_card_dir(dir.str());
    SmcRun r;
    r.out.fill(kUntouched);
    h.run([&] {
        if (mount) GpFatInit();
        // Cleared after mounting and right before the call, so that the log and the lock journal
        // hold GpSmcIDGet's own work. The checks for one lock pair and for an empty chip log
        // depend on this order.
        gphost::card::clear_chip_log();
        h.journal().locks.clear();
        r.result = GpSmcIDGet(r.out.data());
        r.log = gphost::card::chip_log();
    });
    return r;
}

std::vector<std::uint8_t> bytes_of(const std::vector<ChipEvent> &log, ChipEvent::Kind kind) {
    std::vector<std::uint8_t> out;
    for (const ChipEvent &e : log)
        if (e.kind == kind) out.push_back(e.byte);
    return out;
}

// The address bytes the chip took after the command `command`, up to the
// next command.
std::vector<std::uint8_t> addresses_after(const std::vector<ChipEvent> &log, std::uint8_t command) {
    std::vector<std::uint8_t> out;
    bool in = false;
    for (const ChipEvent &e : log) {
        // Each command decides afresh whether the addresses after it count. With 0x50 wanted, the
        // address byte that follows 0x90 is dropped, and collection ends at the next command.
        if (e.kind == ChipEvent::Command) in = e.byte == command;
        else if (in && e.kind == ChipEvent::Address) out.push_back(e.byte);
    }
    return out;
}

// The whole exchange for a card of maker 0xEC, device 0x75, in order.
std::vector<ChipEvent> expected_success_exchange(const gphost::CardChipState &c) {
    using K = ChipEvent;
    std::vector<ChipEvent> x;
    auto op = [&](K::Kind k, std::uint8_t b = 0) { x.push_back({k, b}); };
    // One latched byte makes three events, as the read side is switched off before it and on again
    // after it.
    auto write = [&](K::Kind latched, std::uint8_t b) {
        op(K::ReadOff);
        op(latched, b);
        op(K::ReadOn);
    };
    // Reading n bytes makes n + 2 events, since the bytes stand between one ReadOn and one
    // ReadOff.
    auto read = [&](const std::uint8_t *bytes, int n) {
        op(K::ReadOn);
        for (int i = 0; i < n; ++i) op(K::Read, bytes[i]);
        op(K::ReadOff);
    };
    auto reset = [&] {
        // The comma operator runs its operands from left to right, so the events are appended in
        // the order written. There is no ChipOff, so the next ChipOn follows the busy wait
        // directly.
        op(K::ChipOn), op(K::CleOn), write(K::Command, 0xFF), op(K::CleOff), op(K::Busy);
    };
    reset();
    op(K::ChipOn), op(K::CleOn), write(K::Command, 0x90), op(K::CleOff);
    op(K::AleOn), write(K::Address, 0x00), op(K::AleOff);
    // The ID read gives three bytes after a single address byte, and no busy wait comes between
    // address and data.
    const std::uint8_t id[3] = {c.maker, c.device, c.third};
    read(id, 3);
    op(K::ChipOff), op(K::ChipOn), op(K::CleOn);
    // This is the sequence for maker 0xEC; each of its bytes gets its own ReadOff and ReadOn.
    for (std::uint8_t b : {0x30, 0x65, 0x00}) write(K::Command, b);
    op(K::CleOff), op(K::AleOn);
    for (int i = 0; i < 3; ++i) write(K::Address, 0x00);
    op(K::AleOff), op(K::Busy);
    // 256 bytes are the eight groups of 32, read in one go before any of them is judged.
    read(c.id_area, 256);
    op(K::ChipOff);
    // Unlike the addresses above, these three share one ReadOff and ReadOn pair, so they are
    // appended with op and not with write. Using write here would expect four events too many.
    op(K::ChipOn), op(K::CleOn), write(K::Command, 0x50), op(K::CleOff), op(K::AleOn), op(K::ReadOff);
    for (int i = 0; i < 3; ++i) op(K::Address, 0x00);
    op(K::ReadOn), op(K::AleOff), op(K::Busy);
    read(c.spare, 8);
    op(K::ChipOff);
    // A successful read ends with a second reset; the refusal tests below check that it is left
    // out there.
    reset();
    return x;
}

// Gives an event as text so that a mismatch prints readably; the byte is decimal, so command 0x90
// ends in 144.
std::string describe(const ChipEvent &e) {
    return std::to_string(static_cast<int>(e.kind)) + ":" + std::to_string(e.byte);
}

TEST(SmcId, ReadsTheIdWithTheWholeExchangeAndResetsTheCard) {
    gphost::Harness h;
    gphost::CardChipState c = chip_with_id(kCardId);
    gphost::card::set_chip(c);
    SmcRun r = read_smc_id(h);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, kCardId);
    std::vector<ChipEvent> want = expected_success_exchange(c);
    // Equal lengths are required first, because the loop indexes both lists by the same number.
    ASSERT_EQ(r.log.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Stops at the first difference, since one missing or extra event would shift all that
        // follow.
        ASSERT_EQ(describe(r.log[i]), describe(want[i])) << "chip event " << i;
    }
    expect_lock2_balanced(h, 1);
}

TEST(SmcId, MakerAndDeviceChooseCommandsAndAddressBytes) {
    struct Case {
        std::uint8_t maker, device;
        // The maker chooses this sequence, and the device chooses the number of address bytes:
        // three for 0x75, four for 0x76 and 0x79.
        std::vector<std::uint8_t> sequence;
        std::size_t addresses;
    };
    const Case cases[] = {
        {0xEC, 0x75, {0x30, 0x65, 0x00}, 3},
        {0x98, 0x75, {0x5A, 0xB5, 0x00}, 3},
        {0xEC, 0x79, {0x30, 0x65, 0x00}, 4},
        {0x98, 0x76, {0x5A, 0xB5, 0x00}, 4},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "maker " << int(k.maker) << " device " << int(k.device));
        gphost::Harness h;
        gphost::CardChipState c = chip_with_id(kCardId);
        c.maker = k.maker;
        c.device = k.device;
        gphost::card::set_chip(c);
        SmcRun r = read_smc_id(h);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.out, kCardId);
        std::vector<std::uint8_t> commands = bytes_of(r.log, ChipEvent::Command);
        // The expected order is reset, ID read, the three sequence bytes, spare read and reset,
        // seven commands in all.
        std::vector<std::uint8_t> want = {0xFF, 0x90};
        want.insert(want.end(), k.sequence.begin(), k.sequence.end());
        want.insert(want.end(), {0x50, 0xFF});
        EXPECT_EQ(commands, want);
        // The addresses follow the last byte of the sequence, so they are collected from there;
        // the spare read must send the same number.
        EXPECT_EQ(addresses_after(r.log, k.sequence.back()), std::vector<std::uint8_t>(k.addresses, 0x00));
        EXPECT_EQ(addresses_after(r.log, 0x50), std::vector<std::uint8_t>(k.addresses, 0x00));
    }
}

TEST(SmcId, FirstValidGroupWins) {
    const Field other = {0xAA, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    gphost::Harness h;
    gphost::CardChipState c = chip_with_id(other);
    // The invalid groups and the later valid group 6 all carry the other ID. Skipping the
    // complement check or taking the last valid group would therefore return it instead of
    // kCardId.
    for (int g = 0; g < 3; ++g) put_group(c, g, other, false);
    put_group(c, 3, kCardId);
    put_group(c, 4, other, false);
    put_group(c, 5, other, false);
    put_group(c, 6, other);
    put_group(c, 7, other, false);
    gphost::card::set_chip(c);
    SmcRun r = read_smc_id(h);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, kCardId);
}

// Each refusal after the presence test: the result, the buffer untouched,
// the lock released and no card reset at the end.
TEST(SmcId, RefusalsLeaveTheBufferAndReleaseTheLock) {
    struct Case {
        const char *name;
        // Spoils one thing in a chip that could otherwise be read, so the refusal can be put down
        // to that change.
        void (*change)(gphost::CardChipState &);
        int result;
        bool unique_id_sent;
    };
    const Case cases[] = {
        {"third byte not A5", [](gphost::CardChipState &c) { c.third = 0xA4; }, GPSYS_ERR_CARD_ID, false},
        {"unknown maker", [](gphost::CardChipState &c) { c.maker = 0x20; }, GPSYS_ERR_NO_UNIQUE_ID, false},
        {"no spare marker",
         [](gphost::CardChipState &c) { std::memset(c.spare, 0xFF, sizeof c.spare); },
         GPSYS_ERR_NO_UNIQUE_ID, true},
        {"marker only at 4 and 5",
         [](gphost::CardChipState &c) {
             // Counting from 0, the pair 0x55, 0xAA stands at 4 and 5 here and is refused; the
             // test after this one has it at 3 and 4, where it passes.
             const std::uint8_t s[8] = {0xAA, 0x55, 0x55, 0x00, 0x55, 0xAA, 0xFF, 0xFF};
             std::memcpy(c.spare, s, 8);
         },
         GPSYS_ERR_NO_UNIQUE_ID, true},
        {"no valid group",
         [](gphost::CardChipState &c) {
             // The spare marker stays good, so the refusal comes from the groups: each has one
             // wrong complement bit.
             for (int g = 0; g < 8; ++g) put_group(c, g, kCardId, false);
         },
         GPSYS_ERR_NO_UNIQUE_ID, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        gphost::Harness h;
        gphost::CardChipState c = chip_with_id(kCardId);
        k.change(c);
        gphost::card::set_chip(c);
        SmcRun r = read_smc_id(h);
        EXPECT_EQ(r.result, k.result);
        Field untouched;
        untouched.fill(kUntouched);
        EXPECT_EQ(r.out, untouched);
        expect_lock2_balanced(h, 1);
        std::vector<std::uint8_t> commands = bytes_of(r.log, ChipEvent::Command);
        if (k.unique_id_sent) {
            // Reset, ID read, three sequence bytes and the spare read make six; a success would
            // add the final reset as the seventh.
            ASSERT_EQ(commands.size(), 6u);
            EXPECT_EQ(commands.back(), 0x50) << "no reset after a refusal";
        } else {
            EXPECT_EQ(commands, (std::vector<std::uint8_t>{0xFF, 0x90}));
            ASSERT_FALSE(r.log.empty());
            // The ReadOff that closes the three ID bytes is the last event, so not even a ChipOff
            // follows.
            EXPECT_EQ(r.log.back().kind, ChipEvent::ReadOff) << "nothing after the ID read";
        }
    }
}

TEST(SmcId, SpareMarkerAtPositions3And4Passes) {
    gphost::Harness h;
    gphost::CardChipState c = chip_with_id(kCardId);
    const std::uint8_t s[8] = {0xAA, 0x55, 0x00, 0x55, 0xAA, 0xFF, 0xFF, 0xFF};
    std::memcpy(c.spare, s, 8);
    gphost::card::set_chip(c);
    SmcRun r = read_smc_id(h);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, kCardId);
}

TEST(SmcId, NoCardAndCardNotSetUp) {
    struct Case {
        const char *name;
        bool card, mount;
        int result;
    };
    // The first case mounts with an empty slot and the second has a card but skips the mount, so
    // each result comes from its own condition.
    for (const Case k : {Case{"no card", false, true, GPSYS_ERR_NO_CARD},
                         Case{"before GpFatInit", true, false, GPSYS_ERR_NOT_SET_UP}}) {
        SCOPED_TRACE(k.name);
        gphost::Harness h;
        SmcRun r = read_smc_id(h, k.card, k.mount);
        EXPECT_EQ(r.result, k.result);
        Field untouched;
        untouched.fill(kUntouched);
        EXPECT_EQ(r.out, untouched);
        EXPECT_TRUE(r.log.empty()) << "no card operation";
        // Even these early refusals take the lock once and give it back, although the chip is
        // never addressed.
        expect_lock2_balanced(h, 1);
    }
}

}  // namespace
