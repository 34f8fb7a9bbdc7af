// gpimage: writes the program image of a console program built for the PC.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "gphost/program_image.hpp"

static int usage() {
    std::fputs("usage: gpimage --name PROGRAM [--size BYTES] -o FILE\n", stderr);
    return 2;
}

int main(int argc, char **argv) {
    std::string name, out;
    std::size_t size = 0;
    // An option that comes last without its value fails the bounds check and ends in the usage
    // message, as an unknown one does.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--name" && i + 1 < argc) {
            name = argv[++i];
        } else if (a == "--size" && i + 1 < argc) {
            char *end = nullptr;
            // Base 0 takes decimal, 0x hexadecimal and octal with a leading 0. Characters left
            // over, as in 64k, are refused.
            size = std::strtoull(argv[++i], &end, 0);
            if (*end) return usage();
        } else if (a == "-o" && i + 1 < argc) {
            out = argv[++i];
        } else {
            return usage();
        }
    }
    if (name.empty() || out.empty()) return usage();
    if (!gphost::valid_program_name(name)) {
        std::fprintf(stderr, "gpimage: '%s' is not a program name\n", name.c_str());
        return 1;
    }
    // Without --size, the size handed on is 0.
    auto image = gphost::make_program_image(name, size);
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closing before the test flushes the buffer, so a late write error is still caught and the
    // partial file is removed.
    f.close();
    if (!f) {
        std::fprintf(stderr, "gpimage: cannot write %s\n", out.c_str());
        std::remove(out.c_str());
        return 1;
    }
    return 0;
}
