// romforge: assembles the 524,288-byte firmware image of the console from
// a bios file, a kernel (the menu program) and up to ten entries of the
// module table, and writes it to a file that is then flashed.
#include "romforge.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "fwimage.h"

namespace {

const char *const DEFAULT_OUTPUT = "fw.bin";
const char *const DEFAULT_BIOS = "bios.bin";
const char *const WEB_ADDRESS = "https://gpfirmware.example/romforge";

int error = 0;    // a refused option
int verbose = 0;  // -v: print the summary and the progress

enum class ScanResult { Done, Failed };

// The size of a file from its status; false when there is none.
bool FileSize(const char *path, unsigned long long &size)
{
    struct stat st;
    if (stat(path, &st) != 0) return false;
    size = static_cast<unsigned long long>(st.st_size);
    return true;
}

int Fail(const char *what, const std::string &name)
{
    std::fprintf(stderr, "Error: %s %s\n", what, name.c_str());
    return 1;
}

const char *KindWord(char kind)
{
    return kind == 'm' ? "Module" : "Ressource";
}

// The length of an entry's item: a module carries its size word.
unsigned long long EntrySize(const ImageEntry &entry)
{
    return entry.size + (entry.kind == 'm' ? FW_WORD_SIZE : 0);
}

void PrintBanner()
{
    std::printf("\nromforge V1.00 quennet, %s\n", WEB_ADDRESS);
}

void TakeBios(BuildSettings &s, const char *path)
{
    unsigned long long size;
    if (!FileSize(path, size)) return;
    s.bios = path;
    s.biosSize = size;
    s.biosTaken = true;
}

void TakeKernel(BuildSettings &s, const char *path)
{
    unsigned long long size;
    if (!FileSize(path, size)) return;
    s.kernel = path;
    s.kernelSize = size;
}

// Adds a module or resource entry for the file at argv[p]; a title that
// follows it is consumed. A file without status is passed over.
// False when the path is too long for an entry.
bool AddEntry(BuildSettings &s, char kind, int argc, char **argv, int &p)
{
    const char *path = argv[p];
    unsigned long long size;
    if (!FileSize(path, size)) return true;
    if (std::strlen(path) > ROMFORGE_MAX_PATH) {
        std::fprintf(stderr, "Error: path longer than %zu characters: %s\n", ROMFORGE_MAX_PATH, path);
        return false;
    }
    ImageEntry entry;
    entry.kind = kind;
    entry.path = path;
    entry.size = size;
    if (p + 1 < argc && argv[p + 1][0] != '-') {
        entry.title = std::string(argv[p + 1]).substr(0, FW_TITLE_SIZE);
        ++p;
    } else {
        char title[16];
        std::snprintf(title, sizeof title, "mod%02u", static_cast<unsigned>(s.entries.size()));
        entry.title = title;
    }
    s.entries.push_back(entry);
    return true;
}

// Scans the options. Only an argument's second character counts; an
// option that takes a file takes the next argument whatever it is and
// has no effect when it stands last. A refused option sets error and
// ends the scan.
ScanResult ScanOptions(int argc, char **argv, BuildSettings &s)
{
    for (int p = 1; p < argc && !error; ++p) {
        const char *arg = argv[p];
        if (arg[0] != '-') continue;
        bool hasFile = p + 1 < argc;
        switch (arg[1]) {
        case 'b':
            if (s.bios != DEFAULT_BIOS) error = 1;
            else if (hasFile) TakeBios(s, argv[++p]);
            break;
        case 'k':
            if (!s.kernel.empty()) error = 1;
            else if (hasFile) TakeKernel(s, argv[++p]);
            break;
        case 'f':
            if (s.output != DEFAULT_OUTPUT) error = 1;
            else if (hasFile) s.output = argv[++p];
            break;
        case 'm':
        case 'r':
            if (s.entries.size() >= FW_MAX_ENTRIES) error = 1;
            else if (hasFile && !AddEntry(s, arg[1], argc, argv, ++p)) return ScanResult::Failed;
            break;
        case 'v':
            verbose = 1;
            break;
        default:
            break;
        }
    }
    return ScanResult::Done;
}

void PrintSummary(const BuildSettings &s)
{
    std::printf("\nFirmware  : %s\n", s.output.c_str());
    std::printf("Bios      : %s (%llu B)\n", s.bios.c_str(), s.biosSize);
    std::printf("Kernel    : %s (%llu B)\n", s.kernel.c_str(), s.kernelSize);
    for (const ImageEntry &e : s.entries)
        std::printf("%-10s: %s (%llu B) %s\n", KindWord(e.kind), e.title.c_str(), e.size, e.path.c_str());
    std::printf("\n");
}

ImageLayout PlanLayout(const BuildSettings &s)
{
    ImageLayout layout;
    layout.table = FwTableOffset(s.kernelSize);
    unsigned long long next = FwFirstItem(layout.table, static_cast<unsigned>(s.entries.size()));
    for (const ImageEntry &e : s.entries) {
        layout.items.push_back(next);
        next = FwNextItem(next, EntrySize(e));
    }
    layout.end = next;
    return layout;
}

// The layout fits the image, and every item starts where a reader of
// the table accepts it.
bool LayoutFits(const ImageLayout &layout)
{
    if (layout.end > FW_IMAGE_SIZE) return false;
    for (unsigned long long start : layout.items)
        if (!FwItemStartValid(start)) return false;
    return true;
}

void StoreWord(unsigned char *at, unsigned long long value)
{
    for (unsigned i = 0; i < FW_WORD_SIZE; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

FILE *OpenInput(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) Fail("cannot open", path);
    return f;
}

// Reads size bytes of an open input into dest and closes it.
bool ReadAll(FILE *f, const std::string &path, unsigned char *dest, unsigned long long size)
{
    bool whole = std::fread(dest, 1, size, f) == size;
    std::fclose(f);
    if (!whole) Fail("cannot read", path);
    return whole;
}

bool ReadInput(const std::string &path, unsigned char *dest, unsigned long long size)
{
    FILE *f = OpenInput(path);
    return f && ReadAll(f, path, dest, size);
}

void WriteTable(const BuildSettings &s, const ImageLayout &layout, unsigned char *image)
{
    std::memcpy(image + layout.table, FW_MAGIC, sizeof FW_MAGIC);
    StoreWord(image + layout.table + sizeof FW_MAGIC, s.entries.size());
    for (unsigned i = 0; i < s.entries.size(); ++i) {
        const ImageEntry &e = s.entries[i];
        unsigned char *entry = image + FwEntryOffset(layout.table, i);
        std::memcpy(entry, e.title.data(), e.title.size());
        StoreWord(entry + FW_TITLE_SIZE, EntrySize(e));
    }
}

bool WriteItem(const ImageEntry &e, unsigned long long start, unsigned char *image)
{
    FILE *f = OpenInput(e.path);
    if (!f) return false;
    if (verbose)
        std::printf("%-10s at 0x%llx : %s (%llu B) %s\n", KindWord(e.kind), start, e.title.c_str(), e.size,
                    e.path.c_str());
    if (e.kind == 'm') {
        StoreWord(image + start, e.size);
        start += FW_WORD_SIZE;
    }
    return ReadAll(f, e.path, image + start, e.size);
}

// Lays the image out in the cleared buffer. A bios shorter than its
// region is followed by zero bytes, so the kernel length word is always
// at its place. False when an input cannot be read in full.
bool AssembleImage(const BuildSettings &s, const ImageLayout &layout, unsigned char *image)
{
    if (!ReadInput(s.bios, image, s.biosSize)) return false;
    if (verbose) std::printf("\nBios mapped !\n");
    StoreWord(image + FW_KERNEL_LENGTH_OFFSET, s.kernelSize);
    if (!ReadInput(s.kernel, image + FW_KERNEL_OFFSET, s.kernelSize)) return false;
    if (verbose) std::printf("Kernel mapped !\n");
    WriteTable(s, layout, image);
    if (verbose) std::printf("Module structure mapped !\n");
    for (unsigned i = 0; i < s.entries.size(); ++i)
        if (!WriteItem(s.entries[i], layout.items[i], image)) return false;
    return true;
}

bool IsRegularFile(FILE *f)
{
    struct stat st;
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes the image; an image that cannot be written in full is removed
// again, so no partial image is left behind.
bool WriteImage(const std::string &path, const unsigned char *image)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Fail("cannot create", path);
        return false;
    }
    bool regular = IsRegularFile(f);
    bool written = std::fwrite(image, 1, FW_IMAGE_SIZE, f) == FW_IMAGE_SIZE;
    written = std::fclose(f) == 0 && written;
    if (!written) {
        Fail("cannot write", path);
        if (regular) std::remove(path.c_str());
    }
    return written;
}

}  // namespace

void Help()
{
    std::printf("\nusage: romforge [options]\n\n");
    std::printf("\t-b <bios.bin>              set bios-file name (default=\"bios.bin\")\n");
    std::printf("\t-k <menu.gxb>              Kernel part of firmware\n");
    std::printf("\t-f <fw.bin>                set firmware-file name (default=\"fw.bin\")\n");
    std::printf("\t-m <*.gxb> [title]         add a module (GXB/AXF only)\n");
    std::printf("\t-r <*.*>   [title]         add a ressource\n");
    std::printf("\t-v                         verbose mode, print detailed info.\n");
    std::printf("\n");
    std::exit(1);
}

int main(int argc, char **argv)
{
    BuildSettings settings;
    PrintBanner();
    if (ScanOptions(argc, argv, settings) == ScanResult::Failed) return 1;
    if (error || settings.kernel.empty()) Help();
    if (!settings.biosTaken && !FileSize(settings.bios.c_str(), settings.biosSize))
        return Fail("cannot open", settings.bios);
    if (verbose) PrintSummary(settings);

    // Checks before any input is read.
    if (settings.biosSize > FW_BIOS_SIZE) {
        std::fprintf(stderr, "Error: Bios file %s is bigger than 32 KB\n", settings.bios.c_str());
        return 1;
    }
    ImageLayout layout = PlanLayout(settings);
    if (!LayoutFits(layout)) {
        std::fprintf(stderr, "Error: Firmware will be bigger than 512 KB\n");
        return 1;
    }

    std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[FW_IMAGE_SIZE]());
    if (!image) {
        std::fprintf(stderr, "Error: out of memory\n");
        return 1;
    }
    if (!AssembleImage(settings, layout, image.get())) return 1;
    if (!WriteImage(settings.output, image.get())) return 1;
    std::printf("\n");
    return 0;
}
