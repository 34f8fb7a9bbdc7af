/*
 * Layout of the firmware image: the 512 KB flash image that romforge
 * writes on the PC and the module table reader walks in the console's
 * flash (flashed at address 0, so an offset is also a flash address).
 *
 *   0x00000  bios region, 32,768 bytes
 *   0x08000  kernel length word K
 *   0x08004  kernel, K bytes, then zero bytes up to a multiple of 4
 *   T        ModuleTable: magic "Zorp", entry count N, N entries
 *   T+8+36N  the N items, each on a multiple of 4; zero to the end
 *
 * Every number is a 32-bit little-endian word; every byte the layout
 * does not fill is 0. This header depends on nothing else, so that the
 * PC tool and freestanding console code can both include it.
 */
#ifndef FWIMAGE_H
#define FWIMAGE_H

constexpr unsigned int FW_IMAGE_SIZE = 0x80000;
constexpr unsigned int FW_BIOS_SIZE = 0x8000;
constexpr unsigned int FW_KERNEL_LENGTH_OFFSET = 0x8000;
constexpr unsigned int FW_KERNEL_OFFSET = 0x8004;
constexpr unsigned int FW_WORD_SIZE = 4;
constexpr unsigned int FW_TABLE_HEAD_SIZE = 8;
constexpr unsigned int FW_TITLE_SIZE = 32;
constexpr unsigned int FW_ENTRY_SIZE = 36;
constexpr unsigned int FW_MAX_ENTRIES = 10;
/* The highest offset at which an item may start; a reader refuses a
   table with an item that starts higher. */
constexpr unsigned int FW_MAX_ITEM_START = 0x7FFFC;

/* The table's magic: these four characters at rising addresses. */
constexpr char FW_MAGIC[4] = {'Z', 'o', 'r', 'p'};
/* The same four bytes read as a little-endian word. */
constexpr unsigned int FW_MAGIC_WORD = 0x70726F5Au;

/* One entry of the module table. The title is zero-padded; a title of
   exactly 32 characters fills the field and has no terminating zero.
   The size is the item's length: the file's size plus 4 for a module
   (whose item starts with a word holding the file's size), the file's
   size for a resource. */
struct ModuleTableEntry {
    char title[FW_TITLE_SIZE];
    unsigned int size;
};

/* Head of the module table at T; the entries follow it. */
struct ModuleTable {
    char magic[4];
    unsigned int count;
};

/* The whole image as it lies in flash. Behind the kernel length word
   come the kernel, the table and the items, placed by the walk below. */
struct FirmwareImage {
    unsigned char bios[FW_BIOS_SIZE];
    unsigned int kernelLength;
    unsigned char contents[FW_IMAGE_SIZE - FW_KERNEL_OFFSET];
};

static_assert(sizeof(unsigned int) == 4, "image words are 32 bits");
static_assert(sizeof(ModuleTableEntry) == FW_ENTRY_SIZE, "module table entry layout");
static_assert(sizeof(ModuleTable) == FW_TABLE_HEAD_SIZE, "module table head layout");
static_assert(sizeof(FirmwareImage) == FW_IMAGE_SIZE, "firmware image layout");

/*
 * The walk of the image, shared by the writer and the readers. Offsets
 * are computed in 64 bits, so that no length read from a file or flash
 * can wrap them round; callers compare the results with the limits.
 */

/* x raised to the next multiple of 4 (x itself when it is one). */
constexpr unsigned long long FwAlign4(unsigned long long x)
{
    return (x + 3ull) & ~3ull;
}

/* Offset T of the module table for a kernel of kernelLength bytes. */
constexpr unsigned long long FwTableOffset(unsigned long long kernelLength)
{
    return FwAlign4(FW_KERNEL_OFFSET + kernelLength);
}

/* Offset of entry index of the table at tableOffset. */
constexpr unsigned long long FwEntryOffset(unsigned long long tableOffset, unsigned int index)
{
    return tableOffset + FW_TABLE_HEAD_SIZE + FW_ENTRY_SIZE * static_cast<unsigned long long>(index);
}

/* Offset of the first item of a table of count entries. */
constexpr unsigned long long FwFirstItem(unsigned long long tableOffset, unsigned int count)
{
    return FwEntryOffset(tableOffset, count);
}

/* Offset of the item that follows an item of size bytes at start. */
constexpr unsigned long long FwNextItem(unsigned long long start, unsigned long long size)
{
    return FwAlign4(start + size);
}

/* Whether an item may start at this offset. */
constexpr bool FwItemStartValid(unsigned long long start)
{
    return start <= FW_MAX_ITEM_START;
}

#endif
