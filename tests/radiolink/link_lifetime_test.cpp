// No process of a gpsim run outlives gpsim: whether gpsim is ended by
// SIGTERM, SIGINT or SIGHUP or is killed, with one console or two, every
// console program and the peer console's supervisor end with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "testutil.hpp"

using testutil::TempDir;

namespace {

const std::string kGpsim = testutil::build_path("bin/gpsim");
const std::string kProbe = testutil::build_path("images/linkprobe.gxb");

// What is needed from a stat line to rebuild the process tree and to tell a living process from
// one that has ended but has not been waited for.
struct Process {
    pid_t parent;
    std::string name;
    char state;
};

// The stat line of a process ("" when it has gone meanwhile).
std::string stat_of(const std::string &pid) {
    // A process can vanish between the listing of /proc and this open, or before the read; both
    // give an empty string, which the caller skips.
    int fd = open(("/proc/" + pid + "/stat").c_str(), O_RDONLY);
    if (fd < 0) return "";
    char buf[1024];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

// Every process, from /proc.
std::map<pid_t, Process> processes() {
    std::map<pid_t, Process> all;
    std::error_code ec;
    // The error_code forms are used so that an entry that disappears during the walk ends the loop
    // instead of throwing.
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = stat_of(n);
        // The name stands in parentheses and may itself contain spaces or parentheses, so the end
        // is looked for from the right. In "412 (linkprobe) S 400 ..." the state is 2 characters
        // after the closing one and the parent's number starts 4 after it.
        std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
        Process p{};
        p.name = stat.substr(open + 1, close - open - 1);
        p.state = stat[close + 2];
        p.parent = static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
        all[static_cast<pid_t>(std::stol(n))] = p;
    }
    return all;
}

// The processes below `root` (not root itself).
std::map<pid_t, Process> descendants(pid_t root) {
    // The whole search works on one snapshot, so processes started meanwhile are found only by a
    // later call.
    auto all = processes();
    std::map<pid_t, Process> found;
    // Repeats until a pass adds nothing. One pass is not enough, because the map is ordered by
    // process number and a child can have a lower number than its parent once the numbers have
    // wrapped round.
    for (bool more = true; more;) {
        more = false;
        for (const auto &[pid, p] : all)
            if ((p.parent == root || found.count(p.parent)) && !found.count(pid)) found[pid] = p, more = true;
    }
    return found;
}

// Counts the console programs alone; the peer console's supervisor is among the descendants too
// but has another name.
std::size_t programs_among(const std::map<pid_t, Process> &ps) {
    std::size_t n = 0;
    for (const auto &[pid, p] : ps) n += p.name == "linkprobe";
    return n;
}

// The name is compared as well because the system may give a freed number to another process.
// State Z is a process that has ended and only waits to be collected, so it does not count as
// running.
bool running(pid_t pid, const std::string &name) {
    auto all = processes();
    auto it = all.find(pid);
    return it != all.end() && it->second.name == name && it->second.state != 'Z';
}

pid_t start_gpsim(const std::vector<std::string> &args) {
    pid_t pid = fork();
    if (pid == 0) {
        // The simulator's output would otherwise mix with the test's own.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char *> argv{const_cast<char *>(kGpsim.c_str())};
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(kGpsim.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the test process.
        _exit(127);
    }
    return pid;
}

}  // namespace

TEST(LinkLifetime, NoProgramOutlivesGpsim) {
    TempDir t;
    std::vector<std::uint8_t> e(4096, 0xFF);
    e[0] = 'I';  // polls the link until the run ends, which only the signal does here
    testutil::write_file(t / "probe.e2p", e);
    for (bool two : {false, true}) {
        // SIGKILL cannot be caught, so gpsim gets no chance to stop the others itself and they
        // have to end without its help.
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
            std::string name = std::string(two ? "two consoles, " : "one console, ") + strsignal(sig);
            std::vector<std::string> args{"--program", kProbe,    "--e2prom", (t / "probe.e2p").string(),
                                          "--idle-end", "0",      "--timeout", "60",
                                          "--shots",   (t / "s").string()};
            // Both consoles can use the same E2PROM file because linkprobe writes to it only in
            // mode X.
            if (two) args.insert(args.end(), {"--peer-program", kProbe, "--peer-e2prom", (t / "probe.e2p").string()});
            pid_t gpsim = start_gpsim(args);
            ASSERT_GT(gpsim, 0);
            std::map<pid_t, Process> run;
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // The condition stores a fresh snapshot in run each time, so the one that ends the
            // loop is the one used below. Signalling before all programs are up would leave
            // nothing to prove.
            while (programs_among(run = descendants(gpsim)) < (two ? 2u : 1u) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(programs_among(run), two ? 2u : 1u) << name << ": the programs did not start";
            kill(gpsim, sig);
            int status = 0;
            ASSERT_EQ(waitpid(gpsim, &status, 0), gpsim);
            // gpsim must be seen to die of the signal itself, even of those it could catch, and
            // not to exit with a status of its own.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << name << ": status " << status;
            // The processes go as soon as the system has told them.
            until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // These are not children of the test, so waitpid cannot be used on them and they are
            // polled. The supervisor is in the map too, and one limit of 20 seconds covers them
            // all.
            for (const auto &[pid, p] : run) {
                while (running(pid, p.name) && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                EXPECT_FALSE(running(pid, p.name)) << name << ": " << p.name << " (" << pid << ") outlived gpsim";
            }
        }
    }
}
