// picconv, the artwork converter, on pictures and clips of its input. An
// input is a bundle: first the items, one line each ("p NAME WxH" for a
// picture, "c NAME BYTES" for a clip, the words as they stand; a line
// "raw" asks for the raw output, else the C++ source is written), then
// each item's file. A conversion that succeeds writes the items' bytes
// (W x H for a picture, BYTES for a clip); one that fails writes nothing.
#include <unistd.h>

#include <sstream>

#include "check.hpp"
#include "console.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=65536", "-close_fd_mask=2");

int picconv_main(int argc, char **argv);

using namespace fuzzrig;

namespace {

// W x H of a picture's size word, or 0 when picconv refuses it.
std::uint64_t picture_bytes(const std::string &size) {
    unsigned long long w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(size.c_str(), "%llu%c%llu%c", &w, &x, &h, &rest) != 3 || x != 'x') return 0;
    return w * h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Empty);
    std::vector<Part> parts = split(data, size);
    const std::string dir = c.work_dir() + "/";
    std::vector<std::string> args = {"picconv"};
    bool raw = false;
    std::uint64_t bytes = 0;
    std::size_t items = 0;
    std::istringstream lines(parts[0].text());
    for (std::string line; std::getline(lines, line) && items < 8;) {
        std::istringstream words(line);
        std::string kind, name, amount;
        words >> kind >> name >> amount;
        if (kind == "raw") raw = true;
        if ((kind != "p" && kind != "c") || amount.empty()) continue;
        std::string file = dir + "item" + std::to_string(items);
        Bytes b = items + 1 < parts.size() ? parts[items + 1].bytes() : Bytes{};
        write_host_file(file, b.data(), b.size());
        args.insert(args.end(), {kind == "p" ? "--picture" : "--clip", name, amount, file});
        bytes += kind == "p" ? picture_bytes(amount) : std::strtoull(amount.c_str(), nullptr, 10);
        ++items;
    }
    const std::string out = dir + (raw ? "out.bin" : "out.cpp");
    if (raw)
        args.push_back("--raw");
    else
        args.insert(args.end(), {"--include", "art.h"});
    args.insert(args.end(), {"-o", out});
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = picconv_main(static_cast<int>(args.size()), argv.data());
    Bytes written;
    bool exists = read_host_file(out, &written);
    FUZZ_CHECK(exists == (status == 0), "picconv ended with %d and %s its output", status,
               exists ? "wrote" : "did not write");
    FUZZ_CHECK(access((out + ".tmp").c_str(), F_OK) != 0, "picconv left its temporary file");
    if (status == 0 && raw)
        FUZZ_CHECK(written.size() == bytes, "a raw output of %zu bytes, want %llu", written.size(),
                   static_cast<unsigned long long>(bytes));
    return 0;
}
