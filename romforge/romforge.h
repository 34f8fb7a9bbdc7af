// romforge: assembles the console's firmware image from a bios file, a
// kernel and up to ten modules and resources.
#ifndef ROMFORGE_H
#define ROMFORGE_H

#include <cstddef>
#include <string>
#include <vector>

// The longest path an entry may have.
constexpr std::size_t ROMFORGE_MAX_PATH = 254;

// One entry of the module table as named on the command line.
struct ImageEntry {
    char kind = 'm';              // 'm' module, 'r' resource
    std::string path;             // at most ROMFORGE_MAX_PATH characters
    std::string title;            // at most FW_TITLE_SIZE characters
    unsigned long long size = 0;  // the file's size from its status
};

// The settings of one run, as the option scan leaves them.
struct BuildSettings {
    std::string output = "fw.bin";
    std::string bios = "bios.bin";
    unsigned long long biosSize = 0;
    bool biosTaken = false;       // a -b took effect
    std::string kernel;           // empty: no kernel named
    unsigned long long kernelSize = 0;
    std::vector<ImageEntry> entries;
};

// Where the walk places the table and each item.
struct ImageLayout {
    unsigned long long table = 0;
    std::vector<unsigned long long> items;  // start of each entry's item
    unsigned long long end = 0;             // end of the layout, a multiple of 4
};

// Prints the usage text and ends the program with status 1.
[[noreturn]] void Help();

#endif
