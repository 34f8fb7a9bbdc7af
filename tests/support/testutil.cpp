/*
 * Gives the tests temporary folders, whole-file reading and writing, card paths and a way to run a
 * built program. The text helpers go through the byte helpers, so nothing is translated on the
 * way. run sends the child's output to two files in a TempDir of its own, reads them once the
 * child has ended, and lets the folder vanish on return.
 */
#include "testutil.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testutil {

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
    // real path.
    std::string tmpl = (std::filesystem::temp_directory_path() / "gptest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> read_file(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string read_text(const std::filesystem::path &p) {
    auto d = read_file(p);
    return std::string(d.begin(), d.end());
}

void write_file(const std::filesystem::path &p, const std::vector<std::uint8_t> &data) {
    // A bare file name has an empty parent, for which there is no folder to make.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
}

void write_text(const std::filesystem::path &p, const std::string &text) {
    write_file(p, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::filesystem::path card_host_path(const std::filesystem::path &card, const std::string &name) {
    // On card folder c, the name a\b.txt becomes c/a/b.txt.
    std::string host = name;
    for (auto &ch : host)
        if (ch == '\\') ch = '/';
    return card / host;
}

std::string put_card_file(const std::filesystem::path &card, const std::string &name,
                          const std::vector<std::uint8_t> &data) {
    write_file(card_host_path(card, name), data);
    return "gp:\\" + name;
}

Output run(const std::string &program, const std::vector<std::string> &args, const std::string &cwd) {
    TempDir capture;
    std::string out_file = (capture / "out").string(), err_file = (capture / "err").string();
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves through _exit, so it neither runs the parent's destructors, which would
        // delete the capture folder, nor flushes copied buffers. Status 126 means the folder
        // change failed, 127 that execv did.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        int o = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        // The pointers borrow from program and args, and execv needs the closing null.
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // Waiting first makes sure that the child has finished writing before its files are read.
    waitpid(pid, &status, 0);
    Output r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_text(out_file);
    r.err = read_text(err_file);
    return r;
}

std::string build_path(const std::string &relative) { return std::string(GP_BUILD_DIR) + "/" + relative; }

}  // namespace testutil
