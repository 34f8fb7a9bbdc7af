// gpsim as users run it: boots, hand-overs between programs, what lasts
// from one program and one run to the next, and its answers to bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "gphost/program_image.hpp"
#include "testutil.hpp"

using testutil::Output;
using testutil::TempDir;

namespace {

const std::string kGpsim = testutil::build_path("bin/gpsim");
std::string image(const char *name) { return testutil::build_path(std::string("images/") + name + ".gxb"); }

// A note is read up to its first zero byte, or 32 bytes at most. ping takes a round byte of 0xFF
// for a first start, so bytes nobody has written do not read as zero: an empty result means a
// program stored an empty text there. The vector has to reach past `at`.
std::string note(const std::vector<std::uint8_t> &e2prom, int at) {
    return std::string(reinterpret_cast<const char *>(&e2prom[at]), strnlen(reinterpret_cast<const char *>(&e2prom[at]), 32));
}

// A firmware image whose kernel is the image of host program `name`.
std::vector<std::uint8_t> firmware_with_kernel(const std::string &name) {
    // The layout that gpsim boots from: a 32-bit length word at 0x8000 and the kernel's bytes from
    // 0x8004. The kernel has to fit the 0x77FFC bytes left after the length word. The tests below
    // damage this image by overwriting the length word alone.
    std::vector<std::uint8_t> fw(0x80000, 0);
    auto k = gphost::make_program_image(name);
    std::uint32_t len = static_cast<std::uint32_t>(k.size());
    std::memcpy(&fw[0x8000], &len, 4);
    std::memcpy(&fw[0x8004], k.data(), k.size());
    return fw;
}

}  // namespace

// Three starts in a row, each leaving its path at an address of its own: ping at 200, pong at 300,
// ping again at 400. The round byte that ping writes before the first hand-over sends its second
// start down the other branch, which ends the chain.
TEST(Gpsim, TwoProgramsHandOverKeepingPathAndClock) {
    TempDir t;
    std::string e2 = (t / "e2prom").string();
    Output r = testutil::run(kGpsim, {"--program", image("ping"), "--path", "gp:\\start", "--e2prom", e2,
                                      "--shots", (t / "shots").string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("ping handed over to pong (path \"gp:\\pong\")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("pong handed over to ping (path \"gp:\\ping\")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3 program(s) run"), std::string::npos) << r.out;
    // ping sets this clock on its first start alone, and neither pong nor the second ping touches
    // it, so the value at the end has come through two hand-overs.
    EXPECT_NE(r.out.find("clock 67800000 Hz"), std::string::npos) << "the clock set by ping lasts";
    auto e = testutil::read_file(e2);
    ASSERT_EQ(e.size(), 4096u);
    EXPECT_EQ(note(e, 200), "gp:\\start");
    EXPECT_EQ(note(e, 300), "gp:\\pong");
    EXPECT_EQ(note(e, 400), "gp:\\ping");

    // The E2PROM lasts from one run to the next: ping sees its round byte.
    r = testutil::run(kGpsim, {"--program", image("ping"), "--e2prom", e2, "--shots", (t / "shots").string()});
    // The round byte is already 1 here, so ping skips the hand-over and the run counts one program
    // instead of three.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1 program(s) run"), std::string::npos) << r.out;
    // The first run left "gp:\ping" at this address. Without --path the running path is empty, and
    // the note written now replaces the old one.
    EXPECT_EQ(note(testutil::read_file(e2), 400), "") << "no kept path this time";
}

// ping asks for pong, the start is refused, and control comes back to the line after
// start_program, which notes "refused" at 500. The E2PROM file has to be new, or ping would take
// its second-start branch and ask for nothing. A refused start still ends with status 0.
TEST(Gpsim, RefusedStartReturnsToTheProgram) {
    TempDir t;
    std::string e2 = (t / "e2prom").string();
    Output r = testutil::run(kGpsim, {"--program", image("ping"), "--e2prom", e2, "--fail-starts", "--trace",
                                      "--shots", (t / "s").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(note(testutil::read_file(e2), 500), "refused");
    EXPECT_NE(r.out.find("execute refused"), std::string::npos) << r.out;
}

TEST(Gpsim, BootsTheKernelOfAFirmwareImage) {
    TempDir t;
    testutil::write_file(t / "fw.bin", firmware_with_kernel("pong"));
    std::string e2 = (t / "e2prom").string();
    // pong asks for ping as soon as it has noted its path. If that start went through, ping would
    // find a fresh round byte and start pong again with "gp:\pong", which would overwrite the
    // empty note checked below.
    Output r = testutil::run(kGpsim, {"--flash", (t / "fw.bin").string(), "--e2prom", e2, "--fail-starts=1",
                                      "--shots", (t / "s").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("boot pong"), std::string::npos) << r.out;
    EXPECT_EQ(note(testutil::read_file(e2), 300), "") << "a kernel booted from flash has no kept path";
}

// Each row is one gpsim run that must stop with the given status and message. Status 2 stands for
// a command line with no image or an unknown argument, and 1 for the other failures in the table.
TEST(Gpsim, BadArgumentsAndImagesGiveAMessageAndAStatus) {
    TempDir t;
    testutil::write_file(t / "short.bin", std::vector<std::uint8_t>(1000, 0));
    testutil::write_file(t / "plain.gxb", std::vector<std::uint8_t>(200, 0x11));
    // A well-formed image, unlike plain.gxb, but the host program it names does not exist, so the
    // failure comes one step later, when the program is looked up.
    testutil::write_file(t / "ghost.gxb", gphost::make_program_image("nosuchprogram"));
    auto wild = firmware_with_kernel("ping");
    // From 0x8004 this length would end at 0x88003, beyond the 0x80000 bytes of the image. The
    // kernel itself stays whole, so the length word alone must cause the refusal.
    std::uint32_t len = 0x7FFFF;
    std::memcpy(&wild[0x8000], &len, 4);
    testutil::write_file(t / "wild.bin", wild);
    // A kernel length word too short for the kernel's header and marker,
    // which stand there whole all the same.
    auto cut = firmware_with_kernel("ping");
    len = static_cast<std::uint32_t>(gphost::kNamingBytes - 1);
    std::memcpy(&cut[0x8000], &len, 4);
    testutil::write_file(t / "cut.bin", cut);
    testutil::write_text(t / "bad.keys", "hold A\n");
    // A host program that the system cannot run.
    std::filesystem::create_directories(t / "progs");
    testutil::write_text(t / "progs" / "ping", "no program\n");
    // The execute permission matters: without it exec would fail with a permission error, and the
    // "Exec format error" expected below would not appear.
    std::filesystem::permissions(t / "progs" / "ping", std::filesystem::perms::owner_all);
    // The last row also pins an order: its image is the 1000-byte one, yet the message must be
    // about --path, so the arguments are checked against each other before the image's size is
    // reported.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{}, 2, "give a firmware image"},
        {{"--bogus"}, 2, "unknown argument"},
        {{"--flash"}, 1, "needs a value"},
        {{"--flash", (t / "missing.bin").string()}, 1, "cannot open firmware image"},
        {{"--flash", (t / "short.bin").string()}, 1, "has 1000 bytes"},
        {{"--flash", (t / "wild.bin").string()}, 1, "runs past the image"},
        {{"--flash", (t / "cut.bin").string()}, 1, "is not a program image"},
        {{"--flash", "/dev/null"}, 1, "has 0 bytes"},
        {{"--program", (t / "plain.gxb").string()}, 1, "not a program image"},
        {{"--program", (t / "ghost.gxb").string()}, 1, "no host program 'nosuchprogram'"},
        {{"--program", image("ping"), "--programs", (t / "progs").string()}, 1,
         "cannot run " + (t / "progs" / "ping").string() + ": Exec format error\ngpsim: program 'ping' failed with status 127"},
        {{"--program", image("ping"), "--card", (t / "nocard").string()}, 1, "does not exist"},
        {{"--program", image("ping"), "--keys", (t / "bad.keys").string()}, 1, "line 1"},
        {{"--program", image("ping"), "--max-ticks", "ten"}, 1, "needs a number"},
        {{"--path", "gp:\\x", "--flash", (t / "short.bin").string()}, 1, "--path goes with --program"},
    };
    for (const auto &c : cases) {
        Output r = testutil::run(kGpsim, c.args, t.str());
        std::string all = r.out + r.err;
        EXPECT_EQ(r.status, c.status) << all;
        // The message is looked for in the error stream alone; standard output is added just to
        // the text of a failed check.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << all;
    }
}

// The run's end message says what ended it, and the idle countdown starts
// when the script's cursor has passed its last command.
TEST(Gpsim, RunEndsWhenTheKeyScriptIsOverSayingHow) {
    // The expected ticks follow from the scripts: 'end' comes right after a wait of 100, so 100; a
    // wait of 1000 and an idle limit of 100 give 1100; with no script the countdown starts at 0
    // and gives 200. All lie far below the 60,000 ticks after which poller ends by itself.
    struct Case {
        const char *script;  // null: no --keys
        std::vector<std::string> extra;
        const char *says;
        const char *ticks;
    } cases[] = {
        {"wait 100\nshot early\nend\n", {}, "poller: the key script's 'end' (line 3) ended the run", "100 ticks"},
        {"wait 1000\n", {"--idle-end", "100"},
         "poller: the key script ran out at tick 1000, and the program went on for 100 more", "1100 ticks"},
        {nullptr, {"--idle-end", "200"}, "poller: no key script was given, and the program went on for 200 ticks",
         "200 ticks"},
    };
    for (const auto &c : cases) {
        TempDir t;
        std::vector<std::string> args = {"--program", image("poller"), "--shots", (t / "s").string()};
        if (c.script) {
            testutil::write_text(t / "keys", c.script);
            args.insert(args.end(), {"--keys", (t / "keys").string()});
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Output r = testutil::run(kGpsim, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // The comma and space in front keep "100 ticks" from matching inside "1100 ticks".
        EXPECT_NE(r.out.find(", " + std::string(c.ticks) + ", "), std::string::npos) << r.out;
    }
}

// Output files are checked before the run starts: an E2PROM file in a
// folder that does not exist stops gpsim before any program runs.
TEST(Gpsim, OutputPathsAreCheckedBeforeTheRun) {
    TempDir t;
    // The folder "none" is not created, so the E2PROM file cannot be opened for writing.
    Output r = testutil::run(kGpsim, {"--program", image("ping"), "--e2prom", (t / "none" / "e2prom").string(),
                                      "--shots", (t / "s").string()});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("cannot write E2PROM file '" + (t / "none" / "e2prom").string() + "'"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("boot"), std::string::npos) << "no program ran\n" << r.out;
    EXPECT_FALSE(std::filesystem::exists(t / "s" / "final.png"));

    // An E2PROM file that can be written is not changed by the check.
    testutil::write_file(t / "e2", std::vector<std::uint8_t>(4096, 0x42));
    // poller does not touch the E2PROM, so the bytes must come back as they were. The fill of 0x42
    // differs from both zeros and 0xFF, so a file emptied or made anew by the check would show.
    r = testutil::run(kGpsim, {"--program", image("poller"), "--e2prom", (t / "e2").string(), "--max-ticks", "10",
                               "--shots", (t / "s").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::read_file(t / "e2"), std::vector<std::uint8_t>(4096, 0x42));
}

// The key-script example of the README, run on the sample firmware and card
// as it says: its shot second-entry shows the second entry of the list
// (CALC.AXF, second by title), and its shot options the options screen.
TEST(Gpsim, TheReadmeKeyScriptExampleShowsWhatItSays) {
    std::string readme = testutil::read_text(std::filesystem::path(GP_SOURCE_DIR) / "README.md");
    // This text has to match the README letter for letter, opening fence included. Rewording it
    // there makes the test fail at the assertion below.
    const std::string intro = "On the sample firmware and card:\n\n```\n";
    std::size_t from = readme.find(intro);
    ASSERT_NE(from, std::string::npos) << "the README has the example";
    from += intro.size();
    // The search starts behind the intro, since the intro itself holds a fence that would
    // otherwise be found first.
    std::size_t to = readme.find("```", from);
    ASSERT_NE(to, std::string::npos);
    TempDir t;
    testutil::write_text(t / "example.keys", readme.substr(from, to - from));
    // The run gets its own copy, because programs can write to the card and the build's sample
    // card is shared with other runs.
    std::filesystem::copy(testutil::build_path("sample-card"), t / "card", std::filesystem::copy_options::recursive);
    Output r = testutil::run(kGpsim, {"--flash", testutil::build_path("sample/fw.bin"), "--card", (t / "card").string(),
                                      "--keys", (t / "example.keys").string(), "--shots", (t / "s").string(), "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t second = r.out.find("] shot second-entry ");
    std::size_t options = r.out.find("] shot options ");
    ASSERT_NE(second, std::string::npos) << r.out;
    ASSERT_NE(options, std::string::npos) << r.out;
    // The panel's last line before the shot names the chosen entry.
    std::size_t panel = r.out.rfind(" at 87,188 ", second);
    ASSERT_NE(panel, std::string::npos);
    // With no line break before the match, rfind gives npos, and adding 1 wraps to 0, the start of
    // the output.
    std::size_t line = r.out.rfind('\n', panel) + 1;
    EXPECT_NE(r.out.substr(line, panel - line).find("text \"CALC.AXF ("), std::string::npos)
        << r.out.substr(line, panel - line);
    EXPECT_NE(r.out.substr(second, options - second).find("text \"Autorun\""), std::string::npos)
        << "the options screen is drawn between the two shots";
    EXPECT_TRUE(std::filesystem::exists(t / "s" / "second-entry.png"));
    EXPECT_TRUE(std::filesystem::exists(t / "s" / "options.png"));
}
