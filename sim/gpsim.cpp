// gpsim: the console on a PC. It owns what survives a program change
// (flash, E2PROM, card, LCD, clock, the kept path, virtual time and the
// rest of the key script, sound output) in a session file, and runs one
// console program at a time; a program hands over to the next through
// GpAppExecute, and the run ends with GpAppExit, a start of a real console
// program, or the end of the key script.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gphost/card.hpp"
#include "gphost/host_file.hpp"
#include "gphost/keyscript.hpp"
#include "gphost/layer.hpp"
#include "gphost/program_image.hpp"
#include "gphost/session.hpp"
#include "gphost/sim.hpp"
#include "link.hpp"

namespace fs = std::filesystem;
using namespace gphost;

namespace {

constexpr std::uint32_t kFirmwareSize = 0x80000;
constexpr std::uint32_t kKernelLengthAt = 0x8000;
constexpr std::size_t kKernelAt = kKernelLengthAt + 4;

// An empty string means the option was not given. has_kept_path is separate because --path may be
// given an empty text, which still counts as given.
struct Options {
    std::string flash, program, kept_path, card, card_chip, e2prom, keys, shots = "gpsim-shots", wav, programs;
    bool has_kept_path = false, trace = false, shot_every_flip = false;
    // 0 fails no start. UINT32_MAX is what a bare --fail-starts stores to mean all of them.
    std::uint32_t fail_starts = 0;
    // Optional, so that an explicit --start-tick 0 differs from no option; without one the tick
    // set by init_lasting_state stays.
    std::optional<std::uint32_t> start_tick;
    std::uint64_t idle = 10000, max_ticks = 0, heap = 0, max_starts = 1000, timeout = 600;
    gpsim::link::PeerOptions peer;
};

void usage(std::FILE *out) {
    std::fputs(
        "usage: gpsim (--flash IMAGE | --program IMAGE [--path TEXT]) [options]\n"
        "  --flash IMAGE       firmware image (524,288 bytes) in flash; boots its kernel\n"
        "  --program IMAGE     start this program image instead of the kernel\n"
        "  --path TEXT         running path kept for the program started with --program\n"
        "  --card DIR          host directory that is the card (default: no card)\n"
        "  --card-chip FILE    the card chip's maker, device, ID area and spare bytes (key=value lines)\n"
        "  --e2prom FILE       E2PROM contents, kept from one run to the next (checked before the run)\n"
        "  --keys FILE         key script\n"
        "  --shots DIR         screenshot folder (default gpsim-shots)\n"
        "  --shot-every-flip   a screenshot at every page flip\n"
        "  --wav FILE          write the run's sound to a WAV file\n"
        "  --trace             trace bios calls, card mounts, files created, written and removed,\n"
        "                      failed card calls, pages shown, sounds and texts drawn\n"
        "  --fail-starts[=N]   program starts fail (all, or the first N)\n"
        "  --start-tick N      value of the tick counter at power-on\n"
        "  --idle-end N        ticks the run goes on after the key script's last command (default 10000, 0 never)\n"
        "  --max-ticks N       end the run after N ticks\n"
        "  --heap BYTES        heap of each program (default 7 MB)\n"
        "  --max-starts N      end the run after N program starts (default 1000)\n"
        "  --timeout SECONDS   wall-clock limit of each program of the run, not of the run (default 600)\n"
        "  --programs DIR      folder of the host programs (default: $GPSIM_PROGRAMS, else\n"
        "                      ../libexec/gpsim beside the folder of gpsim)\n",
        out);
    gpsim::link::usage(out);
}

// Ends with status 1 and does not return, so callers go on without an else branch, as the value
// lambda in parse does.
[[noreturn]] void fail(const std::string &msg) {
    std::fprintf(stderr, "gpsim: %s\n", msg.c_str());
    std::exit(1);
}

// Base 0 lets the prefix choose the radix: "0x10" gives 16 and "010" gives 8. A leading minus is
// refused here because strtoull would accept it and wrap the value round to a huge one. *out is
// written only on success.
bool to_number(const std::string &s, std::uint64_t *out) {
    if (s.empty() || s[0] == '-') return false;
    char *end = nullptr;
    // strtoull sets errno on overflow but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // A character left at end means trailing text, so "12k" is refused instead of being read as
    // 12.
    if (errno || *end) return false;
    *out = v;
    return true;
}

// Options are taken from left to right, and a repeated one handled here overwrites the earlier
// value. Rules that involve two options are checked after the loop, so their order on the command
// line does not matter.
Options parse(int argc, char **argv) {
    Options o;
    // Moves the caller's i onto the value, so the loop's own ++i then steps past it. The next
    // argument is taken whatever it looks like, even if it starts with "--".
    auto value = [&](int &i, const std::string &name) -> std::string {
        if (i + 1 >= argc) fail("option " + name + " needs a value (see gpsim --help)");
        return argv[++i];
    };
    auto number = [&](int &i, const std::string &name) -> std::uint64_t {
        std::string v = value(i, name);
        std::uint64_t n;
        if (!to_number(v, &n)) fail("option " + name + " needs a number, not '" + v + "'");
        return n;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (a == "--flash") {
            o.flash = value(i, a);
        } else if (a == "--program") {
            o.program = value(i, a);
        } else if (a == "--path") {
            o.kept_path = value(i, a);
            o.has_kept_path = true;
        } else if (a == "--card") {
            o.card = value(i, a);
        } else if (a == "--card-chip") {
            o.card_chip = value(i, a);
        } else if (a == "--e2prom") {
            o.e2prom = value(i, a);
        } else if (a == "--keys") {
            o.keys = value(i, a);
        } else if (a == "--shots") {
            o.shots = value(i, a);
        } else if (a == "--wav") {
            o.wav = value(i, a);
        } else if (a == "--programs") {
            o.programs = value(i, a);
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--shot-every-flip") {
            o.shot_every_flip = true;
        } else if (a == "--fail-starts") {
            o.fail_starts = UINT32_MAX;
        } else if (a.rfind("--fail-starts=", 0) == 0) {
            std::uint64_t n;
            // 14 is the length of "--fail-starts=", so "--fail-starts=3" leaves "3", and nothing
            // after the sign is refused as an empty number. UINT32_MAX is refused because it
            // already stands for all starts.
            if (!to_number(a.substr(14), &n) || n >= UINT32_MAX) fail("--fail-starts=N needs a count");
            o.fail_starts = static_cast<std::uint32_t>(n);
        } else if (a == "--start-tick") {
            std::uint64_t n = number(i, a);
            // Checked before the cast, which would otherwise turn 0x100000000 into 0 without a
            // word.
            if (n > 0xFFFFFFFFu) fail("--start-tick takes a 32-bit value");
            o.start_tick = static_cast<std::uint32_t>(n);
        } else if (a == "--idle-end") {
            o.idle = number(i, a);
        } else if (a == "--max-ticks") {
            o.max_ticks = number(i, a);
        } else if (a == "--heap") {
            o.heap = number(i, a);
        } else if (a == "--max-starts") {
            o.max_starts = number(i, a);
        } else if (a == "--timeout") {
            o.timeout = number(i, a);
        } else if (gpsim::link::parse_option(argc, argv, i, o.peer)) {
        } else {
            std::fprintf(stderr, "gpsim: unknown argument '%s'\n", a.c_str());
            usage(stderr);
            std::exit(2);
        }
    }
    // Both may be given: the program then runs first in place of the kernel, while the image is
    // still checked and its path kept in the session.
    if (o.flash.empty() && o.program.empty()) {
        std::fputs("gpsim: give a firmware image (--flash) or a program image (--program)\n", stderr);
        usage(stderr);
        std::exit(2);
    }
    // main copies the path only in its --program branch, so without a program it would be dropped
    // silently.
    if (o.has_kept_path && o.program.empty()) fail("--path goes with --program");
    if (std::string e = gpsim::link::check(o.peer); !e.empty()) fail(e);
    return o;
}

// The peer console of a two-console run: its own flash or program, card,
// E2PROM, key script and screenshots; no WAV file.
void become_peer(Options &o) {
    // p refers into o itself, which works because no assignment below touches o.peer. Each
    // assigned field is overwritten even when the peer's value is empty, so the peer does not
    // inherit the first console's flash, card or keys. Fields not assigned, such as trace, idle,
    // heap and timeout, hold for both consoles.
    const gpsim::link::PeerOptions &p = o.peer;
    o.flash = p.flash;
    o.program = p.program;
    o.kept_path = p.path;
    o.has_kept_path = p.has_path;
    o.card = p.card;
    o.e2prom = p.e2prom;
    o.keys = p.keys;
    // With the default folder the peer's screenshots go to gpsim-shots/peer, apart from the first
    // console's.
    o.shots = p.shots.empty() ? (fs::path(o.shots) / "peer").string() : p.shots;
    o.wav.clear();
}

std::vector<std::uint8_t> read_file(const std::string &path, const char *what) {
    std::vector<std::uint8_t> data;
    FileError e = read_host_file(path, &data);
    if (e == FileError::Open) fail(std::string("cannot open ") + what + " '" + path + "': " + std::strerror(errno));
    if (e == FileError::Read) fail(std::string("cannot read ") + what + " '" + path + "'");
    return data;
}

// The session holds plain char arrays, as its bytes are shared between processes. cap includes the
// terminating zero: an array of 8 takes at most 7 characters. A longer text ends the run, since a
// shortened path would name something else.
void copy_to(char *dst, std::size_t cap, const std::string &src, const char *what) {
    if (src.size() >= cap) fail(std::string(what) + " is too long: " + src);
    std::memcpy(dst, src.c_str(), src.size() + 1);
}

// Used only without --programs. The environment variable comes first, then a folder beside the one
// that holds the executable: /opt/bin/gpsim gives /opt/libexec/gpsim.
std::string default_programs_dir() {
    if (const char *env = std::getenv("GPSIM_PROGRAMS")) return env;
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return (self.parent_path().parent_path() / "libexec" / "gpsim").string();
}

// The start of the firmware image at `path`, up to its kernel's header and
// marker, after the image's checks: the programs read flash themselves.
std::vector<std::uint8_t> firmware_head(const std::string &path) {
    std::vector<std::uint8_t> head;
    std::uint64_t size = 0;
    FileError e = read_host_file_head(path, kKernelAt + kNamingBytes, &head, &size);
    if (e == FileError::Open) fail("cannot open firmware image '" + path + "': " + std::strerror(errno));
    if (e == FileError::Read || (size == kFirmwareSize && head.size() < kKernelAt))
        fail("cannot read firmware image '" + path + "'");
    if (size != kFirmwareSize)
        fail("firmware image '" + path + "' has " + std::to_string(size) + " bytes; a firmware image has 524288");
    return head;
}

// The host program that the firmware image's kernel names.
std::string kernel_program(const std::vector<std::uint8_t> &head, const std::string &path) {
    std::uint32_t k = 0;
    std::memcpy(&k, &head[kKernelLengthAt], 4);
    if (kKernelAt + static_cast<std::uint64_t>(k) > kFirmwareSize)
        fail("the kernel length word of '" + path + "' runs past the image");
    // Its header and marker decide, where the kernel holds them.
    std::size_t seen = head.size() - kKernelAt;
    std::string name = program_in_image(&head[kKernelAt], k < seen ? k : seen);
    if (name.empty()) fail("the kernel of '" + path + "' is not a program image that gpsim can run");
    return name;
}

// An output file that the run writes at its end can be written: an
// existing one is opened for writing (and left as it is), a new one is
// made and removed again. A message when it cannot.
std::string check_output_file(const std::string &path, const char *what) {
    auto problem = [&](int err) { return std::string("cannot write ") + what + " '" + path + "': " + std::strerror(err); };
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return std::string(what) + " '" + path + "' is not a file";
        int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return problem(errno);
        close(fd);
        return "";
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return problem(errno);
    close(fd);
    unlink(path.c_str());
    return "";
}

// The screenshot folder takes files.
std::string check_output_dir(const std::string &dir, const char *what) {
    std::string probe = (fs::path(dir) / ".gpsim-probe-XXXXXX").string();
    int fd = mkstemp(probe.data());
    if (fd < 0) return std::string("cannot write into ") + what + " '" + dir + "': " + std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return "";
}

// The program running now, and the signal that stops the run.
volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_stop = 0;

void stop_child() {
    pid_t child = g_child;
    if (child > 0) kill(child, SIGKILL);
}

// SIGTERM, SIGINT, SIGHUP: the program running now ends at once, the peer
// console is stopped, and the run ends by the same signal.
void on_stop(int sig) {
    int saved = errno;
    g_stop = sig;
    stop_child();
    gpsim::link::stop_peer();
    errno = saved;
}

void catch_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// What a stop signal leaves to do: the session goes, the peer is waited
// for, and gpsim ends by that signal.
template <typename F>
[[noreturn]] void end_by_signal(gpsim::link::Side side, F cleanup) {
    int sig = g_stop;
    std::fprintf(stderr, "gpsim: stopped by signal %d\n", sig);
    cleanup();
    gpsim::link::finish(side, 1);
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

// ok says only that the process exited with status 0. Why the console program ended is read from
// the session's end_reason, and problem is empty when ok is true.
struct Child {
    bool ok;
    std::string problem;
};

// What the child of a program start needs, made ready before it runs: it
// shares gpsim's memory until the program has started.
struct StartArgs {
    const char *exe;
    pid_t parent;
    unsigned timeout;
    sigset_t mask;  // gpsim's signal mask, which the program gets
    int error;      // errno of a failed exec; 0 when the program started
};

// The child of a program start, on a stack of its own. The program does
// not outlive gpsim (nor starts when gpsim has gone already) and runs
// under the wall-clock limit. gpsim's handlers are set back to the default
// before gpsim's signal mask is, so that none of them runs in the child.
int start_child(void *p) {
    auto *a = static_cast<StartArgs *>(p);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != a->parent) _exit(1);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaction(sig, &dfl, nullptr);
    alarm(a->timeout);
    sigprocmask(SIG_SETMASK, &a->mask, nullptr);
    char *argv[] = {const_cast<char *>(a->exe), nullptr};
    execve(a->exe, argv, environ);
    a->error = errno;
    _exit(127);
}

// Starts `exe` and returns once it runs (or has failed to): the child
// shares gpsim's memory and gpsim waits meanwhile, so nothing of gpsim is
// copied for a start. Signals wait until the child has its own handlers.
pid_t start_program(const std::string &exe, unsigned timeout, int *exec_error) {
    alignas(16) static char stack[64 * 1024];
    StartArgs a{exe.c_str(), getpid(), timeout, {}, 0};
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &a.mask);
    pid_t pid = clone(start_child, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &a);
    int err = errno;
    sigprocmask(SIG_SETMASK, &a.mask, nullptr);
    *exec_error = a.error;
    errno = err;
    return pid;
}

// A program does not outlive its supervisor. It stays in gpsim's process
// group, so the terminal's signals (an interrupt, a stop) reach it too.
Child run_program(const Options &o, const std::string &name) {
    std::string exe = o.programs + "/" + name;
    if (access(exe.c_str(), X_OK) != 0) return {false, "no host program '" + name + "' in " + o.programs};
    std::fflush(stdout);
    int exec_error = 0;
    pid_t pid = start_program(exe, static_cast<unsigned>(o.timeout), &exec_error);
    if (pid < 0) return {false, std::string("cannot start a program: ") + std::strerror(errno)};
    if (exec_error) std::fprintf(stderr, "gpsim: cannot run %s: %s\n", exe.c_str(), std::strerror(exec_error));
    g_child = pid;
    if (g_stop) stop_child();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_child = 0;
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        return {false, "program '" + name + "' was ended by signal " + std::to_string(sig) +
                           (sig == SIGALRM ? " (wall-clock limit)" : "")};
    }
    if (WEXITSTATUS(status) != 0)
        return {false, "program '" + name + "' failed with status " + std::to_string(WEXITSTATUS(status))};
    return {true, ""};
}

const char *reason_text(EndReason r) {
    switch (r) {
        case EndReason::Exit: return "the program ended (GpAppExit)";
        case EndReason::Executed: return "handed over";
        case EndReason::External: return "a console program was started, which cannot run here";
        case EndReason::ScriptOver: return "the key script ended the run";
        case EndReason::TickLimit: return "the tick limit was reached";
        case EndReason::Error: return "error";
        case EndReason::None: break;
    }
    return "the program ended without a reason";
}

}  // namespace

int main(int argc, char **argv) {
    Options o = parse(argc, argv);
    if (o.programs.empty()) o.programs = default_programs_dir();
    catch_stop_signals();
    gpsim::link::Side side = gpsim::link::start(o.peer);
    if (side == gpsim::link::Side::Peer) become_peer(o);

    // The session, in memory: nothing of it is left behind, however the
    // run ends.
    std::string session, error;
    LastingState *s = create_session(&session, &error);
    if (!s) fail(error);
    init_zeroed_lasting_state(s);
    attach(s);
    // The programs find it by this name in the environment they inherit.
    setenv(kSessionEnv, session.c_str(), 1);
    auto cleanup = [&] { unmap_session(s); };

    std::string first;
    if (!o.flash.empty()) {
        auto head = firmware_head(o.flash);
        copy_to(s->flash_path, sizeof s->flash_path, fs::absolute(o.flash).string(), "firmware image path");
        first = kernel_program(head, o.flash);
    }
    if (!o.program.empty()) {
        auto image = read_file(o.program, "program image");
        first = program_in_image(image.data(), image.size());
        if (first.empty()) fail("'" + o.program + "' is not a program image that gpsim can run");
        if (o.has_kept_path) copy_to(s->bios.running_path, sizeof s->bios.running_path, o.kept_path, "--path");
    }
    if (!o.card.empty()) {
        if (!fs::is_directory(o.card)) fail("card folder '" + o.card + "' does not exist");
        s->card.present = 1;
        copy_to(s->card.dir, sizeof s->card.dir, fs::absolute(o.card).string(), "card folder");
    }
    if (!o.card_chip.empty() && !card::load_chip_settings(o.card_chip, &error)) fail(error);
    if (!o.e2prom.empty() && fs::exists(o.e2prom)) {
        auto e = read_file(o.e2prom, "E2PROM file");
        if (e.size() != kE2promSize)
            fail("E2PROM file '" + o.e2prom + "' has " + std::to_string(e.size()) + " bytes, not 4096");
        std::memcpy(s->e2prom, e.data(), kE2promSize);
    }
    s->keys.idle_limit = o.idle;
    if (!o.keys.empty()) {
        auto text = read_file(o.keys, "key script");
        if (!parse_key_script(std::string(text.begin(), text.end()), &s->keys, &error))
            fail("key script '" + o.keys + "', " + error);
    }
    std::error_code ec;
    fs::create_directories(o.shots, ec);
    if (ec) fail("cannot make screenshot folder '" + o.shots + "': " + ec.message());
    // Every output path is checked before the run, not found wanting at its end.
    if (std::string e = check_output_dir(o.shots, "screenshot folder"); !e.empty()) fail(e);
    if (!o.e2prom.empty())
        if (std::string e = check_output_file(o.e2prom, "E2PROM file"); !e.empty()) fail(e);
    copy_to(s->output.shots_dir, sizeof s->output.shots_dir, o.shots, "screenshot folder");
    s->output.trace = o.trace;
    s->output.shot_every_flip = o.shot_every_flip;
    copy_to(s->output.programs_dir, sizeof s->output.programs_dir, o.programs, "programs folder");
    if (!o.wav.empty()) {
        copy_to(s->output.wav_path, sizeof s->output.wav_path, o.wav, "WAV file name");
        if (!sim::wav_begin(*s, &error)) fail(error);
    }
    s->bios.starts_to_fail = o.fail_starts;
    if (o.start_tick) s->time.tick = *o.start_tick;
    s->time.max_ticks = o.max_ticks;
    if (o.heap) s->bios.heap_bytes = o.heap;

    std::printf("gpsim: boot %s\n", first.c_str());
    std::string name = first;
    int status = 0;
    for (std::uint64_t starts = 1;; ++starts) {
        copy_to(s->bios.program, sizeof s->bios.program, name, "program name");
        Child c = run_program(o, name);
        if (g_stop) end_by_signal(side, cleanup);
        if (!c.ok) {
            std::fprintf(stderr, "gpsim: %s\n", c.problem.c_str());
            status = 1;
            break;
        }
        EndReason r = s->bios.end_reason;
        if (r == EndReason::Executed) {
            std::printf("gpsim: %s handed over to %s (path \"%s\")\n", name.c_str(), s->bios.last_start.program,
                        s->bios.running_path);
            name = s->bios.last_start.program;
            if (starts >= o.max_starts) {
                std::fprintf(stderr, "gpsim: %llu program starts; the run is stopped\n",
                             static_cast<unsigned long long>(starts));
                status = 1;
                break;
            }
            continue;
        }
        if (r == EndReason::Error) {
            std::fprintf(stderr, "gpsim: %s: %s\n", name.c_str(), s->bios.end_message);
            status = 1;
        } else if (r == EndReason::ScriptOver && s->bios.end_message[0]) {
            std::printf("gpsim: %s: %s\n", name.c_str(), s->bios.end_message);
        } else {
            std::printf("gpsim: %s: %s\n", name.c_str(), reason_text(r));
        }
        if (r == EndReason::External) {
            const StartReport &st = s->bios.last_start;
            std::string image = st.image_size_known
                                    ? std::to_string(st.image_size) + " bytes, sha256 " + st.sha256
                                    : std::string("size unknown");
            std::printf("gpsim: started path %s%s%s, length word 0x%08x, image %s\n", st.path_null ? "" : "\"",
                        st.path_null ? "null" : st.path, st.path_null ? "" : "\"", st.length_word, image.c_str());
            std::printf("gpsim: kept path \"%s\"\n", s->bios.running_path);
        }
        break;
    }
    gpsim::link::console_over(s->time.elapsed);
    if (!sim::final_shot(*s, &error)) {
        std::fprintf(stderr, "gpsim: %s\n", error.c_str());
        status = 1;
    }
    if (!o.wav.empty() && !sim::wav_finish(*s, &error)) {
        std::fprintf(stderr, "gpsim: %s\n", error.c_str());
        status = 1;
    }
    if (!o.e2prom.empty()) {
        std::ofstream out(o.e2prom, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(s->e2prom), kE2promSize);
        if (!out) {
            std::fprintf(stderr, "gpsim: cannot write E2PROM file '%s'\n", o.e2prom.c_str());
            status = 1;
        }
    }
    std::printf("gpsim: %u program(s) run, %llu ticks, clock %d Hz\n", s->bios.programs_run,
                static_cast<unsigned long long>(s->time.elapsed), s->bios.clock.hz);
    cleanup();
    return gpsim::link::finish(side, status);
}
