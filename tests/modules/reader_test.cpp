// The module table reader on firmware images made by romforge, some of them
// patched into what romforge never writes. This program is built twice: on
// the full reader and on the reduced one (MODULES_REDUCED); the cases that
// differ between the two say so.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "forge.hpp"
#include "gphost/harness.hpp"
#include "gphost/heap.hpp"
#include "modules.h"

using namespace modtest;

namespace {

constexpr std::uint32_t kLastItemStart = 0x7FFFC;
const Bytes kKernel = Pattern(133, 9);  // 4n + 1 bytes: the table follows 3 zero bytes

#ifdef MODULES_REDUCED
// Runs body in this (child) process and ends it: status 0 when it passed.
void RunAlone(gphost::Harness &h, const std::function<void()> &body) {
    gphost::RunResult r = h.run(body);
    std::fflush(stdout);
    std::exit(r.returned && !testing::Test::HasFailure() ? 0 : 1);
}
#endif

// Runs body on a reader that has read nothing yet. The full reader goes
// back to that state through ModuleFree. The reduced one keeps what it read
// for the whole run, as a program does, so each of its cases runs in a
// process of its own.
void Fresh(gphost::Harness &h, const std::function<void()> &body) {
#ifdef MODULES_REDUCED
    EXPECT_EXIT(RunAlone(h, body), testing::ExitedWithCode(0), "");
#else
    gphost::RunResult r = h.run([&] {
        body();
        ModuleFree();
    });
    EXPECT_TRUE(r.returned) << r.message;
#endif
}

std::string Name(const ModuleRecord &r) {
    EXPECT_NE(std::memchr(r.name, 0, sizeof r.name), nullptr) << "name without its zero";
    return std::string(r.name, strnlen(r.name, sizeof r.name));
}

std::string Title(const std::vector<Entry> &entries, std::size_t i) {
    char untitled[16];
    std::snprintf(untitled, sizeof untitled, "mod%02zu", i);
    return entries[i].title.value_or(untitled);
}

// The records of the list, which is freed.
std::vector<ModuleRecord> TakeList() {
    int count = -1;
    ModuleRecord *list = GetModuleList(&count);
    std::vector<ModuleRecord> records;
    if (list) records.assign(list, list + count);
    EXPECT_EQ(list == nullptr, count == 0);
    gm_free(list);
    return records;
}

// Record r describes entry e: its size and the item's bytes at its address.
void ExpectItem(const Bytes &image, const ModuleRecord &r, const Entry &e) {
    std::uint32_t header = e.module ? 4 : 0;
    EXPECT_EQ(r.size, e.file.size() + header);
    EXPECT_EQ(r.address % 4, 0u);
    ASSERT_LE(std::uint64_t(r.address) + r.size, image.size());
    if (e.module) {
        EXPECT_EQ(Word(image, r.address), e.file.size()) << "a module begins with its file size";
    }
    EXPECT_TRUE(std::equal(e.file.begin(), e.file.end(), image.begin() + r.address + header))
        << "the item at 0x" << std::hex << r.address << " is not the file";
}

// Everything the reader answers when it has no usable table, and that it
// keeps nothing of it.
void ExpectNoTable() {
    EXPECT_EQ(ModuleInit(), 1);
    int count = -1;
    EXPECT_EQ(GetModuleList(&count), nullptr);
    EXPECT_EQ(count, 0);
#ifndef MODULES_REDUCED
    EXPECT_EQ(GetModuleNAddress(0), 0u);
    EXPECT_EQ(GetModuleAddress("mod00"), 0u);
#endif
    EXPECT_EQ(gphost::heap::live_count(), 0u) << "nothing of a table is kept";
}

// The suite's name says which form of the reader runs.
#ifdef MODULES_REDUCED
#define ReaderForm ReducedReader
#else
#define ReaderForm Reader
#endif
class ReaderForm : public testing::Test {
protected:
    gphost::Harness h;
};

}  // namespace

TEST_F(ReaderForm, EmptyTable) {
    Bytes image = Forge(kKernel, {});
    ASSERT_FALSE(image.empty());
    h.set_flash(image);
    Fresh(h, [] {
        EXPECT_EQ(ModuleInit(), 0);
        EXPECT_EQ(gphost::heap::live_count(), 0u) << "no records array for no entries";
        int count = -1;
        EXPECT_EQ(GetModuleList(&count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(ModuleInit(), 0) << "an empty table is no failure";
#ifndef MODULES_REDUCED
        EXPECT_EQ(GetModuleNAddress(0), 0u);
        EXPECT_EQ(GetModuleAddress("mod00"), 0u);
#endif
    });
}

TEST_F(ReaderForm, TenEntries) {
    const std::vector<Entry> entries = {
        Module(Pattern(1000, 2), "game"),
        Resource(Pattern(1, 3), "one byte"),
        Resource(Pattern(3, 4)),
        Module(Pattern(5, 5), "twin"),
        Resource(Text("hello"), "twin"),
        Resource(Pattern(28280, 6), "rStart sound"),
        Resource(Pattern(76800, 7), "rBackGround picture"),
        Module(Pattern(132, 8)),
        Resource(Pattern(2, 10), "Zorp"),
        Resource(Pattern(7, 11), "last one"),
    };
    Bytes image = Forge(kKernel, entries);
    ASSERT_FALSE(image.empty());
    h.set_flash(image);
    Fresh(h, [&] {
        int count = -1;
        ModuleRecord *list = GetModuleList(&count);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(count, 10);
        std::uint32_t next = EntryAt(image, 10);  // item 0 follows the entries
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            EXPECT_EQ(Name(list[i]), Title(entries, i));
            EXPECT_EQ(list[i].address, next);
            ExpectItem(image, list[i], entries[i]);
            next = (list[i].address + list[i].size + 3) & ~3u;
        }
#ifndef MODULES_REDUCED
        ModuleRecord zero{};
        EXPECT_EQ(std::memcmp(&list[10], &zero, sizeof zero), 0) << "the record after the last is all zero";
#endif
        gm_free(list);

        ModuleRecord *uncounted = GetModuleList(nullptr);
        ASSERT_NE(uncounted, nullptr) << "count may be null";
        EXPECT_EQ(Name(uncounted[9]), "last one");
        gm_free(uncounted);

#ifndef MODULES_REDUCED
        std::vector<ModuleRecord> records = TakeList();
        for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(GetModuleNAddress(i), records[i].address);
        EXPECT_EQ(GetModuleNAddress(10), 0u);
        EXPECT_EQ(GetModuleNAddress(0xFFFFFFFFu), 0u);
        EXPECT_EQ(GetModuleAddress("rStart sound"), records[5].address);
        EXPECT_EQ(GetModuleAddress("rBackGround picture"), records[6].address);
        EXPECT_EQ(GetModuleAddress("rstart sound"), 0u) << "names are compared with their case";
        EXPECT_EQ(GetModuleAddress("twin"), records[3].address) << "the lowest index wins";
        EXPECT_EQ(GetModuleAddress("mod07"), records[7].address);
        EXPECT_EQ(GetModuleAddress("game "), 0u);
        EXPECT_EQ(GetModuleAddress(""), 0u);
#endif
    });
}

TEST_F(ReaderForm, TitlesFillTheirField) {
    const std::string t32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const std::vector<Entry> entries = {
        Resource(Pattern(4, 1), t32),
        Module(Pattern(9, 2), t32.substr(0, 31)),
        Resource(Pattern(4, 3), "x"),
    };
    Bytes image = Forge(kKernel, entries);
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(image[EntryAt(image, 0) + 31], '5') << "the title fills the field, with no zero";
    h.set_flash(image);
    Fresh(h, [&] {
        std::vector<ModuleRecord> records = TakeList();
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(Name(records[0]), t32);
        EXPECT_EQ(records[0].name[32], 0) << "32 characters, then the zero";
        EXPECT_EQ(Name(records[1]), t32.substr(0, 31));
        EXPECT_EQ(Name(records[2]), "x");
        for (int i = 0; i < 3; ++i) ExpectItem(image, records[i], entries[i]);
    });
}

// Items may start up to 0x7FFFC, and only their starts are checked: the
// last one may end at the image's end, or beyond it as its entry says.
TEST_F(ReaderForm, LastItemStart) {
    const std::uint32_t table = (0x8004 + kKernel.size() + 3) & ~3u;
    const std::uint32_t filler = kLastItemStart - (table + 8 + 3 * 36 + 4);
    const std::vector<Entry> entries = {
        Resource(Pattern(1, 1), "one"),
        Resource(Pattern(filler, 2), "filler"),
        Resource(Text("last"), "last"),
    };
    const Bytes image = Forge(kKernel, entries);
    ASSERT_FALSE(image.empty());

    h.set_flash(image);
    Fresh(h, [&] {
        std::vector<ModuleRecord> records = TakeList();
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[2].address, kLastItemStart);
        for (int i = 0; i < 3; ++i) ExpectItem(image, records[i], entries[i]);
    });

    Bytes endless = image;
    PutWord(endless, EntryAt(image, 2) + 32, 1000);
    h.set_flash(endless);
    Fresh(h, [&] {
        std::vector<ModuleRecord> records = TakeList();
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[2].address, kLastItemStart);
        EXPECT_EQ(records[2].size, 1000u);
    });

    Bytes beyond = image;  // the third item would start at 0x80000
    PutWord(beyond, EntryAt(image, 1) + 32, filler + 4);
    h.set_flash(beyond);
    Fresh(h, [] {
        ExpectNoTable();
        EXPECT_EQ(ModuleInit(), 1) << "the bad table is remembered";
    });
}

// Words of the image that lead elsewhere than into the image: the reader
// finds no usable table and reads nothing outside the image.
TEST_F(ReaderForm, WildWordsFromFlash) {
    const Bytes image = Forge(kKernel, {Module(Pattern(10, 1), "a"), Resource(Pattern(20, 2), "b")});
    ASSERT_FALSE(image.empty());
    const std::uint32_t table = TableAt(image);
    const std::uint32_t firstSize = EntryAt(image, 0) + 32;
    struct Case {
        const char *what;
        std::function<void(Bytes &)> patch;
    };
    const Case cases[] = {
        {"kernel length beyond the image", [](Bytes &i) { PutWord(i, kKernelWordAt, 0x00100000); }},
        {"kernel length that wraps round when raised to a multiple of 4, over a table at the kernel",
         [](Bytes &i) {
             PutWord(i, kKernelWordAt, 0xFFFFFFFE);
             PutBytes(i, 0x8004, Text("Zorp"));
             PutWord(i, 0x8008, 0);
         }},
        {"kernel length that wraps the table round into the bios, over a table there",
         [](Bytes &i) {
             PutWord(i, kKernelWordAt, 0xFFFFFFF0);
             PutBytes(i, 0x7FF4, Text("Zorp"));
             PutWord(i, 0x7FF8, 0);
         }},
        {"a magic in the last word, its count beyond the image",
         [](Bytes &i) {
             PutWord(i, kKernelWordAt, 0x7FFFC - 0x8004);
             PutBytes(i, 0x7FFFC, Text("Zorp"));
         }},
        {"entry count whose entries wrap round in 32 bits", [=](Bytes &i) { PutWord(i, table + 4, 0x71C71C72); }},
        {"entry count 0xFFFFFFFF", [=](Bytes &i) { PutWord(i, table + 4, 0xFFFFFFFF); }},
        {"entry count whose entries end beyond the last item start",
         [=](Bytes &i) { PutWord(i, table + 4, (kLastItemStart - table - 8) / 36 + 1); }},
        {"entry size that wraps the next item round in 32 bits", [=](Bytes &i) { PutWord(i, firstSize, 0xFFFFFFFC); }},
        {"entry size 0xFFFFFFFF", [=](Bytes &i) { PutWord(i, firstSize, 0xFFFFFFFF); }},
        {"a bad magic", [=](Bytes &i) { i[table] = 'z'; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes patched = image;
        c.patch(patched);
        h.set_flash(patched);
        Fresh(h, [&] {
            ExpectNoTable();
            h.set_flash(image);
            EXPECT_EQ(ModuleInit(), 1) << "a bad table, remembered as such";
        });
    }
}

// The verdict on the table is kept: flash is read again only after
// ModuleFree, and the reduced reader keeps its first verdict for the run.
TEST_F(ReaderForm, ReadsFlashOnce) {
    const Bytes good = Forge(kKernel, {Module(Pattern(10, 1), "a"), Resource(Pattern(20, 2), "b")});
    ASSERT_FALSE(good.empty());
    Bytes bad = good;
    bad[TableAt(good)] = 'z';

    h.set_flash(good);
    Fresh(h, [&] {
        EXPECT_EQ(ModuleInit(), 0);
        h.set_flash(bad);
        EXPECT_EQ(ModuleInit(), 0) << "no second read of flash";
        EXPECT_EQ(TakeList().size(), 2u);
        ModuleFree();
#ifdef MODULES_REDUCED
        EXPECT_EQ(gphost::heap::live_count(), 1u) << "the records array stays";
        EXPECT_EQ(ModuleInit(), 0) << "the first table stays for the whole run";
        EXPECT_EQ(TakeList().size(), 2u);
#else
        EXPECT_EQ(gphost::heap::live_count(), 0u) << "ModuleFree releases the records";
        EXPECT_EQ(ModuleInit(), 1) << "read again after ModuleFree";
        h.set_flash(good);
        EXPECT_EQ(ModuleInit(), 1) << "the missing table is remembered";
        ModuleFree();
        EXPECT_EQ(TakeList().size(), 2u);
#endif
    });

    h.set_flash(bad);
    Fresh(h, [&] {
        EXPECT_EQ(ModuleInit(), 1);
        h.set_flash(good);
        ModuleFree();
#ifdef MODULES_REDUCED
        EXPECT_EQ(ModuleInit(), 1) << "the missing table stays missing for the whole run";
#else
        EXPECT_EQ(ModuleInit(), 0);
#endif
    });
}

// A block that cannot be had is no table for now: nothing is kept, and the
// next call tries again.
TEST_F(ReaderForm, AllocationFailures) {
    const Bytes image = Forge(kKernel, {Module(Pattern(10, 1), "a"), Resource(Pattern(20, 2), "b")});
    ASSERT_FALSE(image.empty());
    h.set_flash(image);
    Fresh(h, [] {
        gphost::heap::fail_allocation(1);  // the records array
        int count = -1;
        EXPECT_EQ(GetModuleList(&count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(gphost::heap::live_count(), 0u);
        EXPECT_EQ(ModuleInit(), 0) << "tried again";

        gphost::heap::fail_allocation(1);  // the list copy
        count = -1;
        EXPECT_EQ(GetModuleList(&count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(TakeList().size(), 2u);
    });
}
