// plgpack, the packer of plug-in files: what it writes is what the
// plug-in host lists and starts; what does not fit the format is refused
// and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gphost/program_image.hpp"
#include "writers.hpp"
#include "plg_card.hpp"

using plgtest::PlgCard;

namespace {

// Runs the built program itself, so the tests see what a user does: the exit status and the two
// output streams.
testutil::Output plgpack(const std::vector<std::string> &args) {
    return testutil::run(testutil::build_path("bin/plgpack"), args);
}

}  // namespace

using Plgpack = PlgCard;

// Takes packed files the whole way: plgpack writes them straight into the card's plug-in
// directory, the host lists them, and the bios must receive the very image that went in.
TEST_F(Plgpack, PackedFilesAreListedAndStarted) {
    testutil::TempDir work;
    auto image = gphost::make_program_image("bmpview", 300);
    testutil::write_file(work / "bmpview.gxb", image);
    std::vector<std::uint8_t> icon(1024);
    // 251 is no divisor of 256, so the pattern does not line up with blocks of that size: byte 256
    // is 5, not 0. A piece read twice or from the wrong place changes the icon.
    for (std::size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<std::uint8_t>(i % 251);
    testutil::write_file(work / "icon.bin", icon);

    // Extensions may come as a comma list or by repeating --ext, in any case; the host must show
    // them in the order given, as BMPDIBRLE.
    auto r = plgpack({"--name", "BMP viewer", "--text", "Shows pictures", "--icon", (work / "icon.bin").string(),
                      "--ext", "bmp,Dib", "--ext", "RLE", "--image", (work / "bmpview.gxb").string(), "-o",
                      (plugins_ / "BMPVIEW.PLG").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("BMPVIEW.PLG"), std::string::npos) << r.out;
    // The target is not on the card yet, and plgpack still succeeds. It is the host that needs the
    // program to be there, so it is added before the run.
    r = plgpack({"--name", "Info", "--link", "gp:\\gpmm\\INFO.FXE", "-o", (plugins_ / "INFO.PLG").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    put_card("gpmm/INFO.FXE", launchtest::FxeFile{}.bytes());

    auto result = run([&] {
        ASSERT_EQ(PlgInit(), 2);
        const PlgRecord &v = pPlgList[0];
        EXPECT_STREQ(v.szFileName, "BMPVIEW.PLG");
        EXPECT_STREQ(v.szPlgName, "BMP viewer");
        EXPECT_STREQ(v.szText, "Shows pictures");
        EXPECT_EQ(std::vector<std::uint8_t>(v.abIcon, v.abIcon + 1024), icon);
        EXPECT_EQ(v.bLink, 0);
        ASSERT_EQ(v.bExtNum, 3);
        EXPECT_STREQ(v.pExtList, "BMPDIBRLE");
        const PlgRecord &i = pPlgList[1];
        EXPECT_STREQ(i.szFileName, "INFO.PLG");
        EXPECT_EQ(i.bLink, 1);
        EXPECT_EQ(i.bExtNum, 0);
        // No --icon was given for this one, so the packer has filled in its default.
        EXPECT_EQ(std::vector<std::uint8_t>(i.abIcon, i.abIcon + 1024), plgformat::default_icon());
        // The list's own record is passed here, not a copy from a search. This stands last because
        // the start ends the run.
        PlgLaunch(&pPlgList[0], "gp:\\pics\\CAT.BMP", "BMP", nullptr);
    });
    ASSERT_EQ(result.reason, gphost::EndReason::Executed) << result.message;
    ASSERT_FALSE(gphost::journal().execs.empty());
    EXPECT_EQ(gphost::journal().execs.back().program, "bmpview");
    EXPECT_EQ(gphost::journal().execs.back().image, image);
}

// Each case breaks one rule with a command line that is otherwise complete, so the refusal can be
// put down to that rule.
TEST_F(Plgpack, RefusesWhatDoesNotFitAndWritesNothing) {
    testutil::TempDir work;
    testutil::write_file(work / "img", gphost::make_program_image("x"));
    testutil::write_file(work / "empty", {});
    // An icon must have exactly 1024 bytes; this one is 24 short.
    testutil::write_file(work / "icon", std::vector<std::uint8_t>(1000, 1));
    const std::string img = (work / "img").string();
    const std::string out = (work / "OUT.PLG").string();
    struct Case {
        const char *what;
        std::vector<std::string> args;
    };
    // The limits are tested one step beyond: 33 characters where 32 fit, and a link path of 4 +
    // 248 + 4 = 256 where 255 is the longest. A comma at the end of BMP, counts as an empty
    // extension and is not ignored.
    const std::vector<Case> cases = {
        {"no name", {"--image", img, "-o", out}},
        {"no output", {"--name", "N", "--image", img}},
        {"neither image nor link", {"--name", "N", "-o", out}},
        {"both image and link", {"--name", "N", "--image", img, "--link", "gp:\\A.FXE", "-o", out}},
        {"unknown option", {"--name", "N", "--image", img, "-o", out, "--fast", "1"}},
        {"option without value", {"--name", "N", "--image", img, "-o"}},
        {"name of 33 characters", {"--name", std::string(33, 'n'), "--image", img, "-o", out}},
        {"text of 33 characters", {"--name", "N", "--text", std::string(33, 't'), "--image", img, "-o", out}},
        {"extension of two characters", {"--name", "N", "--ext", "BM", "--image", img, "-o", out}},
        {"extension of four characters", {"--name", "N", "--ext", "BMP,JPEG", "--image", img, "-o", out}},
        {"empty extension", {"--name", "N", "--ext", "BMP,", "--image", img, "-o", out}},
        {"icon of 1000 bytes", {"--name", "N", "--icon", (work / "icon").string(), "--image", img, "-o", out}},
        {"missing icon file", {"--name", "N", "--icon", (work / "none").string(), "--image", img, "-o", out}},
        {"missing image file", {"--name", "N", "--image", (work / "none").string(), "-o", out}},
        {"empty image", {"--name", "N", "--image", (work / "empty").string(), "-o", out}},
        {"link not on the card", {"--name", "N", "--link", "/tmp/A.FXE", "-o", out}},
        {"link to a GXB file", {"--name", "N", "--link", "gp:\\A.GXB", "-o", out}},
        {"link path of 256 characters", {"--name", "N", "--link", "gp:\\" + std::string(248, 'a') + ".FXE", "-o", out}},
        {"output folder missing", {"--name", "N", "--image", img, "-o", (work / "no" / "X.PLG").string()}},
    };
    std::vector<std::string> many = {"--name", "N", "--image", img, "-o", out};
    // The extension itself is valid, so only their number can be the reason for the refusal.
    for (int i = 0; i < 256; ++i) many.insert(many.end(), {"--ext", "ABC"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto r = plgpack(c.args);
        // Wrong arguments and files that cannot be read or written end with the same status; the
        // message on the error stream starts with the program's name.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("plgpack: "), std::string::npos) << r.err;
        // The folder is new and no call in this test may succeed, so a file of this name could
        // only be left by a refused one.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    auto r = plgpack(many);
    EXPECT_EQ(r.status, 1) << "256 extensions";
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Asking for help is no error: the text goes to standard output and the status is 0.
TEST_F(Plgpack, HelpTellsEveryOption) {
    auto r = plgpack({"--help"});
    EXPECT_EQ(r.status, 0);
    // The options used in the tests above, and last a word that the text has to contain.
    for (const char *option : {"--name", "--text", "--icon", "--ext", "--image", "--link", "-o", "column"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}
