// The console a harness runs its reader on: the console layer's in-process
// harness, one for the whole process, with its card in a folder on a RAM
// file system (/dev/shm when there is one). Each input begins with
// begin(), which puts the console back as it is at power-on without
// clearing what the input overwrites anyway (the LCD pages' pixels, the
// key script's tables) and empties the card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "bundle.hpp"
#include "gphost/harness.hpp"

namespace fuzzrig {

// What begin() does with the card and the work folder: empties them, or
// leaves the files of the last input, for a harness whose programs write
// nothing and whose every input writes the same files anew.
enum class Card { Empty, Kept };

class Console {
public:
    static Console &get();

    // A console just switched on, with a card in the slot (empty, or as the
    // last input left it) and the given folders on it (below gp:\,
    // backslashes between the parts).
    void begin(Card card = Card::Empty, std::initializer_list<const char *> folders = {});

    // Writes a file on the card (name below gp:\, backslashes between the
    // parts; the folders on the way are made); gives its card path.
    std::string put(const std::string &name, const std::uint8_t *data, std::size_t size);
    std::string put(const std::string &name, const Bytes &bytes) { return put(name, bytes.data(), bytes.size()); }
    void make_folder(const std::string &name);
    bool has(const std::string &name) const;
    Bytes get(const std::string &name) const;
    // The host path of a card path below gp:\.
    std::string host_path(const std::string &name) const;
    // The names in a card folder as the host folder holds them.
    std::vector<std::string> host_names(const std::string &folder) const;

    // Keys held over [from, to) of run time, after the holds given so far
    // (from no earlier than the last one's end).
    void hold(std::uint32_t keys, std::uint64_t from, std::uint64_t to);

    // Runs fn as a program that has just been started.
    gphost::RunResult run(const std::function<void()> &fn, const char *program = "fuzz") {
        return h_.run(fn, program);
    }
    gphost::Harness &harness() { return h_; }
    gphost::LastingState &state() { return h_.state(); }
    const gphost::Journal &journal() { return h_.journal(); }

    // A folder beside the card for the PC tools' files (emptied by begin()).
    const std::string &work_dir() const { return work_; }

private:
    Console();
    std::string root_, card_, work_;
    gphost::Harness h_;
};

// The run of a card file's reader: a console with the input as the card
// file `name` (below gp:\; the card is kept from input to input), the card
// mounted, every start refused; fn gets the file's card path and bytes.
void run_on_card_file(const std::string &name, const std::uint8_t *data, std::size_t size,
                      const std::function<void(const std::string &path, const Bytes &file)> &fn);

// Writes a host file whole; false when it cannot.
bool write_host_file(const std::string &path, const std::uint8_t *data, std::size_t size);
bool read_host_file(const std::string &path, Bytes *out);

// The size of the live heap block that starts at p; 0 when p starts none.
std::size_t block_size(const void *p);

// Whether a text field of `size` bytes holds its NUL.
bool has_nul(const char *field, std::size_t size);

// libFuzzer's flags with the harness's own defaults put in front (a flag
// given on the command line wins); standard output goes to /dev/null, as
// the console layer and the tools write there only what no check reads.
int initialize(int *argc, char ***argv, std::initializer_list<const char *> defaults);

}  // namespace fuzzrig

// Each harness names its default libFuzzer flags once:
//   FUZZ_DEFAULT_FLAGS("-max_len=65536");
#define FUZZ_DEFAULT_FLAGS(...)                                       \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {    \
        return ::fuzzrig::initialize(argc, argv, {__VA_ARGS__});      \
    }
