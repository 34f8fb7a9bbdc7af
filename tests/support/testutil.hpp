// Helpers shared by the tests: temporary folders, files, running a built
// program and capturing what it printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testutil {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> read_file(const std::filesystem::path &p);
std::string read_text(const std::filesystem::path &p);
void write_file(const std::filesystem::path &p, const std::vector<std::uint8_t> &data);
void write_text(const std::filesystem::path &p, const std::string &text);

struct Output {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};
// The host path of a card path below gp:\ (backslashes between the parts)
// in a card folder.
std::filesystem::path card_host_path(const std::filesystem::path &card, const std::string &name);

// Writes a file into a card folder: name is its card path below the root
// gp:\ (backslashes between the parts); the folders on the way are made. Gives
// the card path "gp:\name".
std::string put_card_file(const std::filesystem::path &card, const std::string &name,
                          const std::vector<std::uint8_t> &data);

// Runs program with args (no shell) in folder cwd (empty: this folder).
Output run(const std::string &program, const std::vector<std::string> &args, const std::string &cwd = "");

// A program or file of the build.
std::string build_path(const std::string &relative);

}  // namespace testutil
