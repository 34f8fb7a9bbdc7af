// romforge as users run it: in a folder of input files, checking the
// image it writes byte for byte, what it prints and its exit status.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testutil.hpp"

using testutil::Output;

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kRomforge = GP_BUILD_DIR "/bin/romforge";
// 512 * 1024 bytes. Each image romforge writes has this full length, however little of it the
// inputs fill.
constexpr std::size_t kImageSize = 524288;

// Goes to standard output on success and on failure alike; error messages go to standard error, so
// the two are compared separately.
const std::string kBanner = "\nromforge V1.00 quennet, https://gpfirmware.example/romforge\n";
const std::string kUsage =
    "\nusage: romforge [options]\n\n"
    "\t-b <bios.bin>              set bios-file name (default=\"bios.bin\")\n"
    "\t-k <menu.gxb>              Kernel part of firmware\n"
    "\t-f <fw.bin>                set firmware-file name (default=\"fw.bin\")\n"
    "\t-m <*.gxb> [title]         add a module (GXB/AXF only)\n"
    "\t-r <*.*>   [title]         add a ressource\n"
    "\t-v                         verbose mode, print detailed info.\n"
    "\n";
const std::string kSizeError = "Error: Firmware will be bigger than 512 KB\n";

// Bytes that are never 0, so that fill and padding show up.
Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    // The remainder is 0 to 250, so adding 1 gives 1 to 251. Pattern(5, 5) is 6, 11, 16, 21, 26.
    // Different seeds give different contents, which tells one input file from another in the
    // image.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * seed + seed) % 251 + 1);
    return b;
}

Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Does not grow the image: the caller must make sure that `at` plus the length of b stays within
// it.
void PutBytes(Bytes &image, std::size_t at, const Bytes &b) { std::copy(b.begin(), b.end(), image.begin() + at); }

void PutWord(Bytes &image, std::size_t at, std::uint32_t v) {
    // Little-endian, whatever the byte order of the host: 0x00008004 is stored as 04 80 00 00.
    PutBytes(image, at, {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
}

// The start of an expected image: the bios (zero-padded), the kernel
// length word at 0x8000 and the kernel at 0x8004; the rest zero.
Bytes ImageStart(const Bytes &bios, const Bytes &kernel) {
    // Starting from zeros means that a comparison with the whole image also checks each gap and
    // the unused tail. The bios must be at most 32768 bytes here, or the length word and the
    // kernel would overwrite its end.
    Bytes image(kImageSize, 0);
    PutBytes(image, 0, bios);
    PutWord(image, 0x8000, static_cast<std::uint32_t>(kernel.size()));
    PutBytes(image, 0x8004, kernel);
    return image;
}

std::vector<std::string> Repeat(int times, const std::vector<std::string> &args) {
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), args.begin(), args.end());
    return all;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string> &b) {
    // `a` was taken by value, so the caller's list stays as it was and calls can be nested.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A folder holding the usual inputs, in which romforge runs.
class Workspace {
public:
    // Kept as members so that tests can build the expected image from the same bytes that were
    // written to the files.
    const Bytes bios = Pattern(32768, 3);
    // Same length as the default bios but other contents, so an image shows which of the two files
    // was used.
    const Bytes otherBios = Pattern(32768, 7);
    // Five bytes, one more than a multiple of 4, so the usual kernel needs three bytes of fill
    // before the table.
    const Bytes kernel = Pattern(5, 5);

    Workspace() {
        // dir_ is declared last but is already constructed when this body runs, so Put can use it.
        Put("bios.bin", bios);
        Put("x.bin", otherBios);
        Put("k.gxb", kernel);
        Put("m.bin", Text("ABCDE"));
        Put("r.bin", Text("xyz"));
    }
    void Put(const std::string &name, const Bytes &data) { testutil::write_file(dir_ / name, data); }
    // A file of size bytes; files too big to write are made sparse.
    void PutSized(const std::string &name, unsigned long long size, unsigned seed) {
        // Up to 1 MB the file holds real pattern bytes, which the tests can look for in the image.
        // Above that the contents don't matter, since such a file can't fit in 512 KB.
        if (size <= (1u << 20)) return Put(name, Pattern(size, seed));
        Put(name, {});
        // Extending an empty file sets its length without writing the data, so a file of over 4 GB
        // costs next to no disk space.
        std::filesystem::resize_file(dir_ / name, size);
    }
    // A name that can be looked up but not opened.
    void PutSocket(const std::string &name) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = (dir_ / name).string();
        // Strictly less, to leave room for the terminating zero that strcpy adds. The ASSERT
        // macros return from this function only; the calling test goes on.
        ASSERT_LT(path.size(), sizeof addr.sun_path);
        std::strcpy(addr.sun_path, path.c_str());
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        // bind creates the name in the folder.
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        // Closing the socket does not remove its name, so romforge still finds it, while opening
        // it as a file fails.
        close(s);
    }
    // A name that can be opened but not read.
    void PutFolder(const std::string &name) { Put(name + "/inside", Text("x")); }
    void Remove(const std::string &name) { std::filesystem::remove(dir_ / name); }
    Bytes Read(const std::string &name) const { return testutil::read_file(dir_ / name); }
    bool Exists(const std::string &name) const { return std::filesystem::exists(dir_ / name); }
    Output Run(const std::vector<std::string> &args) const { return testutil::run(kRomforge, args, dir_.str()); }

private:
    testutil::TempDir dir_;
};

// romforge ended with a message on the standard error output and left
// no image behind.
void ExpectFailed(const Workspace &w, const Output &r, const std::string &err) {
    EXPECT_EQ(r.status, 1);
    // Only the banner is expected, so the arguments of a failing case must not include -v, which
    // prints more.
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, err);
    EXPECT_FALSE(w.Exists("fw.bin"));
}

void ExpectWritten(const Workspace &w, const Output &r, const std::string &out, const Bytes &image) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, out);
    // Compared inside EXPECT_TRUE, so a mismatch prints one short message rather than two dumps of
    // 512 KB.
    EXPECT_TRUE(w.Read("fw.bin") == image) << "the image differs";
}

}  // namespace

// A kernel of 4n + 1 bytes, a module of 5 bytes titled game and an
// untitled resource of 3 bytes, laid out by hand.
TEST(romforge, KernelModuleAndResource) {
    // The image must be the same with and without -v; only the printed text may differ.
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        Workspace w;
        std::vector<std::string> args = {"-k", "k.gxb", "-m", "m.bin", "game", "-r", "r.bin"};
        if (verbose) args.push_back("-v");
        Output r = w.Run(args);

        Bytes image = ImageStart(w.bios, w.kernel);  // 3 zero bytes follow the kernel
        // The kernel ends at 0x8004 + 5 = 0x8009 and the table starts at the next multiple of 4,
        // 0x800C. The table is a 4-byte magic, a count word, then 36 bytes per entry: a 32-byte
        // title and a size word.
        PutBytes(image, 0x800C, Text("Zorp"));
        PutWord(image, 0x8010, 2);
        PutBytes(image, 0x8014, Text("game"));
        // A module's table size includes the 4-byte length word stored in front of its data: 5 + 4
        // = 9. A resource has no such word, so its size below is just 3.
        PutWord(image, 0x8034, 9);
        PutBytes(image, 0x8038, Text("mod01"));
        PutWord(image, 0x8058, 3);
        // Two entries end the table at 0x8014 + 2 * 36 = 0x805C, where the first item starts with
        // its length word.
        PutWord(image, 0x805C, 5);
        PutBytes(image, 0x8060, Text("ABCDE"));
        // The module's data ends at 0x8065, so the next item starts at 0x8068 after three zero
        // bytes.
        PutBytes(image, 0x8068, Text("xyz"));

        std::string out = kBanner;
        if (verbose)
            out += "\nFirmware  : fw.bin\n"
                   "Bios      : bios.bin (32768 B)\n"
                   "Kernel    : k.gxb (5 B)\n"
                   "Module    : game (5 B) m.bin\n"
                   "Ressource : mod01 (3 B) r.bin\n"
                   "\n"
                   "\nBios mapped !\n"
                   "Kernel mapped !\n"
                   "Module structure mapped !\n"
                   "Module     at 0x805c : game (5 B) m.bin\n"
                   "Ressource  at 0x8068 : mod01 (3 B) r.bin\n";
        // The closing blank line is printed in both modes.
        out += "\n";
        ExpectWritten(w, r, out, image);
    }
}

// A kernel of a multiple of 4 bytes is followed directly by the table.
TEST(romforge, KernelAlone) {
    Workspace w;
    Bytes kernel = Pattern(8, 9);
    w.Put("menu.gxb", kernel);
    Output r = w.Run({"-k", "menu.gxb", "-v"});
    Bytes image = ImageStart(w.bios, kernel);
    // The kernel ends at 0x8004 + 8 = 0x800C, already a multiple of 4. The count word after the
    // magic stays 0, as ImageStart left it, because there are no entries.
    PutBytes(image, 0x800C, Text("Zorp"));
    ExpectWritten(w, r,
                  kBanner +
                      "\nFirmware  : fw.bin\n"
                      "Bios      : bios.bin (32768 B)\n"
                      "Kernel    : menu.gxb (8 B)\n"
                      "\n"
                      "\nBios mapped !\n"
                      "Kernel mapped !\n"
                      "Module structure mapped !\n"
                      "\n",
                  image);
}

// Titles of 32 and 40 characters, default titles by index, and the item
// lines with the offsets the items get.
TEST(romforge, Titles) {
    const std::string t32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const std::string t40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    // The title field holds 32 characters, and the cut title is also what the verbose output
    // shows.
    const std::string t40cut = t40.substr(0, 32);
    Workspace w;
    Output r = w.Run({"-k", "k.gxb", "-m", "m.bin", t32, "-r", "r.bin", t40, "-r", "r.bin", "-m", "m.bin", "-v"});

    Bytes image = ImageStart(w.bios, w.kernel);
    PutBytes(image, 0x800C, Text("Zorp"));
    PutWord(image, 0x8010, 4);
    PutBytes(image, 0x8014, Text(t32));  // no terminating zero: the size word follows
    PutWord(image, 0x8034, 9);
    PutBytes(image, 0x8038, Text(t40cut));
    PutWord(image, 0x8058, 3);
    // The default title takes the entry's position in the whole table, counting from 0 over
    // modules and resources together: this is the third entry, though only the second resource.
    PutBytes(image, 0x805C, Text("mod02"));
    PutWord(image, 0x807C, 3);
    PutBytes(image, 0x8080, Text("mod03"));
    PutWord(image, 0x80A0, 9);
    // Four entries end the table at 0x8014 + 4 * 36 = 0x80A4. The items follow in command-line
    // order, each on a multiple of 4: 9 bytes reach 0x80AD, so the next starts at 0x80B0, and each
    // 3-byte resource takes up 4 bytes.
    PutWord(image, 0x80A4, 5);
    PutBytes(image, 0x80A8, Text("ABCDE"));
    PutBytes(image, 0x80B0, Text("xyz"));
    PutBytes(image, 0x80B4, Text("xyz"));
    PutWord(image, 0x80B8, 5);
    PutBytes(image, 0x80BC, Text("ABCDE"));

    ExpectWritten(w, r,
                  kBanner +
                      "\nFirmware  : fw.bin\n"
                      "Bios      : bios.bin (32768 B)\n"
                      "Kernel    : k.gxb (5 B)\n"
                      "Module    : " + t32 + " (5 B) m.bin\n"
                      "Ressource : " + t40cut + " (3 B) r.bin\n"
                      "Ressource : mod02 (3 B) r.bin\n"
                      "Module    : mod03 (5 B) m.bin\n"
                      "\n"
                      "\nBios mapped !\n"
                      "Kernel mapped !\n"
                      "Module structure mapped !\n"
                      "Module     at 0x80a4 : " + t32 + " (5 B) m.bin\n"
                      "Ressource  at 0x80b0 : " + t40cut + " (3 B) r.bin\n"
                      "Ressource  at 0x80b4 : mod02 (3 B) r.bin\n"
                      "Module     at 0x80b8 : mod03 (5 B) m.bin\n"
                      "\n",
                  image);
}

TEST(romforge, TenEntries) {
    Workspace w;
    // Ten is the largest number of entries accepted; the Usage test tries an eleventh.
    Output r = w.Run(Join({"-k", "k.gxb"}, Repeat(10, {"-r", "r.bin"})));
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes image = w.Read("fw.bin");
    ASSERT_EQ(image.size(), kImageSize);
    Bytes expected = ImageStart(w.bios, w.kernel);
    PutBytes(expected, 0x800C, Text("Zorp"));
    PutWord(expected, 0x8010, 10);
    for (unsigned i = 0; i < 10; ++i) {
        PutBytes(expected, 0x8014 + 36 * i, Text("mod0" + std::to_string(i)));
        PutWord(expected, 0x8034 + 36 * i, 3);
        // Ten entries of 36 bytes end the table at 0x8014 + 360 = 0x817C. The step is 4 because
        // each 3-byte item is followed by one zero byte.
        PutBytes(expected, 0x817C + 4 * i, Text("xyz"));
    }
    EXPECT_TRUE(image == expected);
}

// Refused options and a missing kernel: the banner, then the usage text.
TEST(romforge, Usage) {
    struct Case {
        const char *name;
        std::vector<std::string> args;
    };
    // The second -b and the second -f are refused because the name set first differs from the
    // default; OptionScan has the accepted counterpart, where the first one names the default. The
    // limit of ten entries is shared: ten of one kind leave no room for one of the other. A
    // missing kernel file counts as no kernel given, hence the usage text rather than an error
    // message.
    const std::vector<Case> cases = {
        {"no arguments", {}},
        {"no kernel", {"-v", "-m", "m.bin"}},
        {"kernel file missing", {"-k", "missing.gxb"}},
        {"-k standing last", {"-k"}},
        {"second kernel", {"-k", "k.gxb", "-k", "k.gxb"}},
        {"-b after a -b of another name", {"-b", "x.bin", "-b", "bios.bin", "-k", "k.gxb"}},
        {"-f after a -f of another name", {"-f", "a.bin", "-f", "b.bin", "-k", "k.gxb"}},
        {"eleventh module", Join(Join({"-k", "k.gxb"}, Repeat(10, {"-r", "r.bin"})), {"-m", "m.bin"})},
        {"eleventh resource", Join(Join({"-k", "k.gxb"}, Repeat(10, {"-m", "m.bin"})), {"-r", "r.bin"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        Output r = w.Run(c.args);
        EXPECT_EQ(r.status, 1);
        // Here the usage text goes to standard output and standard error stays empty, unlike the
        // failures that ExpectFailed checks.
        EXPECT_EQ(r.out, kBanner + kUsage);
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(w.Exists("fw.bin"));
        // The case with two -f options must not create the file it named first either.
        EXPECT_FALSE(w.Exists("a.bin"));
    }
}

// How the option scan reads accepted command lines, seen in the summary.
TEST(romforge, OptionScan) {
    const std::string name254(254, 'p');
    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::string summary;  // what follows the banner
        // The file the image is expected in, and below it the one its bios should come from; a
        // case sets them only when its options change them.
        std::string output = "fw.bin";
        std::string bios = "bios.bin";
        // Makes extra files before the run; null when the usual inputs are enough.
        std::function<void(Workspace &)> setup = nullptr;
    };
    // Ends right after the kernel line. Cases add "\n" for the blank line that closes the summary,
    // which also proves that no module or resource line was printed.
    const std::string head = "\nFirmware  : fw.bin\nBios      : bios.bin (32768 B)\nKernel    : k.gxb (5 B)\n";
    // In the case with -k -v -v the first -v is taken as the kernel's file name and only the
    // second as the option. After -m or -r and a file, the next argument becomes the title unless
    // it looks like an option: b.gxb is a title, -v is not. When the entry's file is missing, a
    // title after it is skipped too, but an option there still takes effect. The path of 254
    // characters is the longest accepted; FilesThatCannotBeUsed has the one of 255.
    const std::vector<Case> cases = {
        {"-bios acts as -b", {"-bios", "x.bin", "-k", "k.gxb", "-v"},
         "\nFirmware  : fw.bin\nBios      : x.bin (32768 B)\nKernel    : k.gxb (5 B)\n\n", "fw.bin", "x.bin"},
        {"-B and its argument are ignored", {"-B", "x.bin", "-k", "k.gxb", "-v"}, head + "\n"},
        {"-kernel acts as -k", {"-kernel", "k.gxb", "-v"}, head + "\n"},
        {"other arguments are ignored", {"stray", "-x", "-", "-K", "x.bin", "-k", "k.gxb", "-v"}, head + "\n"},
        {"-b bios.bin keeps the default name", {"-b", "bios.bin", "-b", "x.bin", "-k", "k.gxb", "-v"},
         "\nFirmware  : fw.bin\nBios      : x.bin (32768 B)\nKernel    : k.gxb (5 B)\n\n", "fw.bin", "x.bin"},
        {"-b of a missing file changes nothing", {"-b", "missing.bin", "-b", "x.bin", "-k", "k.gxb", "-v"},
         "\nFirmware  : fw.bin\nBios      : x.bin (32768 B)\nKernel    : k.gxb (5 B)\n\n", "fw.bin", "x.bin"},
        {"-f fw.bin keeps the default name", {"-f", "fw.bin", "-f", "out.bin", "-k", "k.gxb", "-v"},
         "\nFirmware  : out.bin\nBios      : bios.bin (32768 B)\nKernel    : k.gxb (5 B)\n\n", "out.bin"},
        {"-f standing last leaves the default name", {"-k", "k.gxb", "-v", "-f"}, head + "\n"},
        {"-k of a missing file leaves the kernel unset", {"-k", "missing.gxb", "-k", "k.gxb", "-v"}, head + "\n"},
        {"a file may begin with -", {"-k", "-v", "-v"},
         "\nFirmware  : fw.bin\nBios      : bios.bin (32768 B)\nKernel    : -v (5 B)\n\n", "fw.bin", "bios.bin",
         [](Workspace &w) { w.Put("-v", Pattern(5, 5)); }},
        {"the argument after a file is its title", {"-k", "k.gxb", "-m", "m.bin", "b.gxb", "-v"},
         head + "Module    : b.gxb (5 B) m.bin\n\n"},
        {"an option after a file leaves the default title", {"-k", "k.gxb", "-m", "m.bin", "-v"},
         head + "Module    : mod00 (5 B) m.bin\n\n"},
        {"a missing entry file is passed over with its title", {"-m", "missing.gxb", "title", "-k", "k.gxb", "-v"},
         head + "\n"},
        {"the argument after a missing entry file is scanned", {"-k", "k.gxb", "-m", "missing.gxb", "-v"},
         head + "\n"},
        {"-m standing last adds nothing", {"-k", "k.gxb", "-v", "-m"}, head + "\n"},
        {"an entry path of 254 characters", {"-k", "k.gxb", "-r", name254, "-v"},
         head + "Ressource : mod00 (3 B) " + name254 + "\n\n", "fw.bin", "bios.bin",
         [&](Workspace &w) { w.Put(name254, Text("xyz")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        if (c.setup) c.setup(w);
        Output r = w.Run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // Only the start is compared, because -v goes on to print the mapping lines that other
        // tests check in full.
        EXPECT_EQ(r.out.substr(0, kBanner.size() + c.summary.size()), kBanner + c.summary);
        Bytes image = w.Read(c.output);
        ASSERT_EQ(image.size(), kImageSize);
        Bytes bios = w.Read(c.bios);
        // The bios files differ from their first byte on, so this shows which one was read.
        EXPECT_TRUE(std::equal(bios.begin(), bios.end(), image.begin())) << "bios taken from " << c.bios;
        if (c.output != "fw.bin") {
            // With another output name the default file must not appear as well.
            EXPECT_FALSE(w.Exists("fw.bin"));
        }
    }
}

// The size test counts the bios region, the kernel and its fill, the
// table, the modules' size words and the fill between items, in 64 bits,
// and refuses an item that a reader of the table would not accept.
TEST(romforge, SizeLimit) {
    struct Entry {
        char kind;
        // 64 bits wide, to hold the sizes above 4 GB.
        unsigned long long size;
    };
    struct Case {
        const char *name;
        unsigned long long kernel;
        std::vector<Entry> entries;
        long long lastItem;  // offset of the last entry's item; -1: refused
    };
    // With a kernel of 4 bytes the table starts at 0x8008, and one entry ends it at 0x8008 + 8 +
    // 36 = 0x8034. That leaves 524288 - 32820 = 491468 bytes for a resource, or 491464 for a
    // module with its length word. A kernel of 5 bytes moves everything up by 4, so a resource of
    // 491465 no longer fits. With two entries the items start at 0x8058, and a first item of
    // 491428 bytes puts the second at 0x7FFFC. An empty item is accepted there but not at the very
    // end of the image.
    const std::vector<Case> cases = {
        {"resource ending at the image's end", 4, {{'r', 491468}}, 0x8034},
        {"resource one byte over", 4, {{'r', 491469}}, -1},
        {"fill up to the image's end", 4, {{'r', 491465}}, 0x8034},
        {"module ending at the image's end", 4, {{'m', 491464}}, 0x8034},
        {"module whose size word goes over", 4, {{'m', 491465}}, -1},
        {"kernel fill goes over", 5, {{'r', 491465}}, -1},
        {"ten modules that fit by their file sizes alone", 4, std::vector<Entry>(10, {'m', 49151}), -1},
        {"item starting at 0x7FFFC", 4, {{'r', 491428}, {'r', 4}}, 0x7FFFC},
        {"empty item at 0x7FFFC", 4, {{'r', 491428}, {'r', 0}}, 0x7FFFC},
        {"empty item at the image's end", 4, {{'r', 491432}, {'r', 0}}, -1},
        {"module of more than 4 GB", 4, {{'m', (1ull << 32) + 5}}, -1},
        {"kernel of more than 4 GB", (1ull << 32) + 1, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        // Sizes of (1 << 32) + 1 and (1 << 32) + 5 would shrink to 1 and 5 in 32 bits and seem to
        // fit, which is why these cases expect a refusal.
        w.PutSized("kernel.gxb", c.kernel, 11);
        std::vector<std::string> args = {"-k", "kernel.gxb"};
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            std::string name = "e" + std::to_string(i);
            // Each entry gets its own seed, so an item placed where another belongs doesn't match.
            w.PutSized(name, c.entries[i].size, 13 + static_cast<unsigned>(i));
            args.insert(args.end(), {std::string("-") + c.entries[i].kind, name});
        }
        Output r = w.Run(args);
        if (c.lastItem < 0) {
            ExpectFailed(w, r, kSizeError);
            // Leaves before entries.back() below, which needs at least one entry; the oversized
            // kernel case has none.
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kBanner + "\n");
        Bytes image = w.Read("fw.bin");
        ASSERT_EQ(image.size(), kImageSize);
        const Entry &last = c.entries.back();
        Bytes item;
        if (last.kind == 'm') {
            // A module's item starts with its length word, so the offset in the case is that of
            // the word and not of the data.
            item = Bytes(4);
            PutWord(item, 0, static_cast<std::uint32_t>(last.size));
        }
        Bytes file = w.Read("e" + std::to_string(c.entries.size() - 1));
        item.insert(item.end(), file.begin(), file.end());
        // Must stop the test here, because the comparison below would otherwise read past the end
        // of the image.
        ASSERT_LE(c.lastItem + item.size(), kImageSize);
        EXPECT_TRUE(std::equal(item.begin(), item.end(), image.begin() + c.lastItem)) << "last item misplaced";
    }
}

// A bios shorter than its region is padded with zero bytes, so the
// kernel length word stays at 0x8000; a longer one is refused.
TEST(romforge, BiosLengths) {
    // Covers an empty bios, a short one, one byte below and one above the limit, and one larger
    // than the whole image. Exactly 32768 bytes is the usual bios of the other tests.
    for (std::size_t size : {0, 100, 32767, 32769, 600000}) {
        SCOPED_TRACE(size);
        Workspace w;
        Bytes bios = Pattern(size, 17);
        w.Put("b.bin", bios);
        Output r = w.Run({"-b", "b.bin", "-k", "k.gxb"});
        if (size > 32768) {
            ExpectFailed(w, r, "Error: Bios file b.bin is bigger than 32 KB\n");
            // ImageStart must not be reached with these sizes: copying 600000 bytes would overrun
            // its 524288-byte buffer.
            continue;
        }
        Bytes image = ImageStart(bios, w.kernel);
        PutBytes(image, 0x800C, Text("Zorp"));
        ExpectWritten(w, r, kBanner + "\n", image);
    }
}

// Inputs that cannot be used and outputs that cannot be made: a message
// naming the file, status 1 and no image.
TEST(romforge, FilesThatCannotBeUsed) {
    // One character above the limit, yet still a file name that Linux can create, so the refusal
    // comes from romforge and not from a missing file.
    const std::string name255(255, 'p');
    struct Case {
        const char *name;
        std::function<void(Workspace &)> setup;
        std::vector<std::string> args;
        std::string err;
    };
    // A missing -b file is ignored, so without a default bios the message names bios.bin and not
    // the file given. The socket passes the check that a file exists and then fails to open, while
    // the folder opens and fails on reading, so the two messages are told apart.
    const std::vector<Case> cases = {
        {"default bios missing", [](Workspace &w) { w.Remove("bios.bin"); }, {"-k", "k.gxb"},
         "Error: cannot open bios.bin\n"},
        {"-b of a missing file and no default bios", [](Workspace &w) { w.Remove("bios.bin"); },
         {"-b", "missing.bin", "-k", "k.gxb"}, "Error: cannot open bios.bin\n"},
        {"bios that cannot be opened", [](Workspace &w) { w.PutSocket("sock"); }, {"-b", "sock", "-k", "k.gxb"},
         "Error: cannot open sock\n"},
        {"kernel that cannot be read", [](Workspace &w) { w.PutFolder("kdir"); }, {"-k", "kdir"},
         "Error: cannot read kdir\n"},
        {"module that cannot be opened", [](Workspace &w) { w.PutSocket("sock"); },
         {"-k", "k.gxb", "-r", "r.bin", "-m", "sock"}, "Error: cannot open sock\n"},
        {"resource that cannot be read", [](Workspace &w) { w.PutFolder("rdir"); },
         {"-k", "k.gxb", "-m", "m.bin", "-r", "rdir"}, "Error: cannot read rdir\n"},
        {"entry path of 255 characters", [&](Workspace &w) { w.Put(name255, Text("xyz")); },
         {"-k", "k.gxb", "-m", name255}, "Error: path longer than 254 characters: " + name255 + "\n"},
        {"output that cannot be created", [](Workspace &) {}, {"-k", "k.gxb", "-f", "nodir/out.bin"},
         "Error: cannot create nodir/out.bin\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        // Must come before the run, as it adds or removes the files the case depends on.
        c.setup(w);
        ExpectFailed(w, w.Run(c.args), c.err);
    }
}

// An output that fills up while it is written is removed again.
TEST(romforge, OutputThatCannotBeWritten) {
    Workspace w;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Far below the 524288 bytes of an image, so writing fails part of the way through. Only the
    // soft limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 65536;
    // By default this signal kills a process that exceeds the limit. Ignored, it lets the write
    // fail with an error that the program can report. Both the limit and the ignored signal pass
    // on to child processes, which is how they reach romforge.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Output r = w.Run({"-k", "k.gxb"});
    // Restored before the checks, because both settings belong to the whole test process and would
    // affect the tests that run after this one.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    ExpectFailed(w, r, "Error: cannot write fw.bin\n");
}
