// Two consoles in one gpsim run: the peer console's options, its
// supervisor process, the link board that joins the consoles and the
// prefix of the peer's output.
#include "link.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gphost/link_board.hpp"

namespace gpsim::link {
namespace {

// Runs an optional second console as a forked copy of the simulator and merges its result into the
// run's exit status. Options fill a PeerOptions record, check() rejects combinations that make no
// sense, and start() then makes the socket pair and forks. Both processes return from start() into
// the same calling code, told apart by the Side value, which finish() later needs to pick the
// right clean-up. The file-scope variables hold descriptors and child process ids that differ
// between the two processes after the fork, so start() must run before finish() in both.
constexpr const char *kPrefix = "[peer] ";

std::unique_ptr<gphost::link::Board> g_board;  // the link between the consoles
volatile pid_t g_peer = -1;  // the peer's supervisor (main console)
pid_t g_prefixer = -1;  // the process that prefixes the peer's output (peer)
int g_saved_out = -1, g_saved_err = -1;

[[noreturn]] void fail(const std::string &msg) {
    std::fprintf(stderr, "gpsim: %s\n", msg.c_str());
    std::exit(1);
}

// Loops because write() may take only part of the buffer. On an error other than EINTR the rest is
// dropped without a message, so the relay goes on reading.
void write_all(int fd, const char *p, std::size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Copies the lines of `from` to `to`, each with the prefix.
struct LineRelay {
    int from, to;
    // Holds text whose newline has not arrived yet. Reads of "ab" and then "c\nd" emit "[peer]
    // abc\n" and leave "d" here.
    std::string pending;

    // False at the end of the input.
    bool step() {
        char buf[4096];
        ssize_t n = read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) {
            // A last line without a newline gets one, so that the next output starts on a line of
            // its own.
            if (!pending.empty()) emit(pending + "\n");
            pending.clear();
            return false;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            emit(pending.substr(0, nl + 1));
            pending.erase(0, nl + 1);
        }
        return true;
    }
    // Prefix and line go out from one buffer, normally in a single write, so that other processes'
    // output does not land between them.
    void emit(const std::string &line) { write_all(to, (kPrefix + line).c_str(), std::strlen(kPrefix) + line.size()); }
};

[[noreturn]] void relay(int out, int err) {
    LineRelay relays[2] = {{out, STDOUT_FILENO, {}}, {err, STDERR_FILENO, {}}};
    bool open[2] = {true, true};
    while (open[0] || open[1]) {
        // poll() ignores an entry with a negative descriptor. A pipe at its end would otherwise
        // report its hang-up at once on each call and turn the loop into a busy one.
        pollfd p[2] = {{open[0] ? out : -1, POLLIN, 0}, {open[1] ? err : -1, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // A hang-up also leads to a read: bytes may still wait in the pipe, and only a read of 0
        // marks its end.
        for (int i = 0; i < 2; ++i)
            if (open[i] && (p[i].revents & (POLLIN | POLLHUP | POLLERR))) open[i] = relays[i].step();
    }
    // _exit() skips the exit handlers and stdio buffers copied from the supervisor by fork().
    _exit(0);
}

// From here on, what the peer's supervisor and its programs print goes
// through a relay process that prefixes every line.
void prefix_output() {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) fail(std::string("cannot make the peer's output pipes: ") + std::strerror(errno));
    pid_t pid = fork();
    if (pid < 0) fail(std::string("cannot start the peer's output relay: ") + std::strerror(errno));
    if (pid == 0) {
        // The relay ends with the peer's output, whatever signals say, and
        // with the peer's supervisor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_IGN);
        close(g_board->fd());
        close(out[1]);
        close(err[1]);
        relay(out[0], err[0]);
    }
    g_prefixer = pid;
    close(out[0]);
    close(err[0]);
    g_saved_out = dup(STDOUT_FILENO);
    g_saved_err = dup(STDERR_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[1]);
    close(err[1]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

// Returns the raw wait status, or -1 when waiting fails; test for a negative value before using
// the WIF macros.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// The peer's output goes to gpsim's own again, and the relay is waited for
// until it has passed on every line; once, whether the peer's run ends or
// fails (at exit).
void end_prefixing() {
    if (g_prefixer < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(g_saved_out, STDOUT_FILENO);
    dup2(g_saved_err, STDERR_FILENO);
    close(g_saved_out);
    close(g_saved_err);
    wait_for(g_prefixer);
    g_prefixer = -1;
}

// The main console's supervisor: a peer whose supervisor has gone holds
// the main console back no more.
void on_child(int) {
    int saved = errno;
    siginfo_t info{};
    if (g_peer > 0 && waitid(P_PID, static_cast<id_t>(g_peer), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == g_peer)
        g_board->mark_other_over();
    errno = saved;
}

}  // namespace

bool parse_option(int argc, char **argv, int &i, PeerOptions &peer) {
    std::string a = argv[i];
    std::string *target = nullptr;
    if (a == "--peer-flash") target = &peer.flash;
    else if (a == "--peer-program") target = &peer.program;
    else if (a == "--peer-path") target = &peer.path;
    else if (a == "--peer-card") target = &peer.card;
    else if (a == "--peer-keys") target = &peer.keys;
    else if (a == "--peer-shots") target = &peer.shots;
    else if (a == "--peer-e2prom") target = &peer.e2prom;
    if (!target) return false;
    if (i + 1 >= argc) fail("option " + a + " needs a value (see gpsim --help)");
    *target = argv[++i];
    // Kept apart from the string because a path given as empty text must still count as given in
    // check().
    if (a == "--peer-path") peer.has_path = true;
    peer.any = true;
    return true;
}

std::string check(const PeerOptions &peer) {
    if (peer.any && !peer.wanted()) return "a peer console needs --peer-flash or --peer-program";
    if (peer.has_path && peer.program.empty()) return "--peer-path goes with --peer-program";
    return "";
}

void usage(std::FILE *out) {
    std::fputs(
        "two consoles joined by their RF link (the other options hold for both):\n"
        "  --peer-flash IMAGE   firmware image of the peer console\n"
        "  --peer-program IMAGE program image the peer console starts\n"
        "  --peer-path TEXT     running path kept for the peer's --peer-program\n"
        "  --peer-card DIR      the peer console's card (default: no card)\n"
        "  --peer-keys FILE     the peer console's key script\n"
        "  --peer-shots DIR     the peer console's screenshots (default SHOTS/peer)\n"
        "  --peer-e2prom FILE   the peer console's E2PROM file\n"
        "  The two consoles share one console time: a console that reads the link\n"
        "  waits until the other's clock has reached its own, so a run gives the same\n"
        "  traces and screenshots every time. The link carries 19,200 bit/s, 10 bits\n"
        "  a byte (a command byte about half a tick, a 20,272-byte listing about\n"
        "  10.6 s). What a console sends is kept until the other opens its link and\n"
        "  withdrawn when the sender closes its link or ends; a record of another\n"
        "  length than asked is refused. Waits spend console time: --max-ticks and\n"
        "  --idle-end end them; --timeout is a last guard.\n",
        out);
}

Side start(const PeerOptions &peer) {
    unsetenv(gphost::link::kBoardFdEnv);
    unsetenv(gphost::link::kBoardSideEnv);
    if (!peer.wanted()) return Side::Single;
    std::string error;
    g_board = gphost::link::Board::create(&error);
    if (!g_board) fail(error);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) fail(std::string("cannot start the peer console: ") + std::strerror(errno));
    if (pid == 0) {
        // The peer's supervisor does not outlive gpsim.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        g_board->set_side(1);
        g_board->name_in_environment();
        prefix_output();
        std::atexit(end_prefixing);
        return Side::Peer;
    }
    g_peer = pid;
    g_board->name_in_environment();
    struct sigaction sa {};
    sa.sa_handler = on_child;
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGCHLD, &sa, nullptr);
    on_child(0);  // the peer may have gone already
    return Side::Main;
}

void console_over(std::uint64_t run_time) {
    if (g_board) g_board->mark_over(run_time);
}

void stop_peer() {
    if (g_peer > 0) kill(g_peer, SIGTERM);
}

int finish(Side side, int status) {
    switch (side) {
        case Side::Single: return status;
        case Side::Peer: end_prefixing(); return status;
        case Side::Main: {
            std::fflush(stdout);
            int s = wait_for(g_peer);
            g_peer = -1;
            bool ok = s >= 0 && WIFEXITED(s) && WEXITSTATUS(s) == 0;
            if (!ok) {
                if (s >= 0 && WIFSIGNALED(s))
                    std::fprintf(stderr, "gpsim: the peer console was ended by signal %d\n", WTERMSIG(s));
                else
                    std::fprintf(stderr, "gpsim: the peer console's run failed (status %d)\n",
                                 s >= 0 && WIFEXITED(s) ? WEXITSTATUS(s) : -1);
            }
            return ok ? status : 1;
        }
    }
    return status;
}

}  // namespace gpsim::link
