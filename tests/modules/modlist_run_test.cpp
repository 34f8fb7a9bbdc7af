// modlist as the kernel of a firmware image that romforge assembles from
// the program images of the build, booted by gpsim: the trace of the texts
// drawn and the screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "forge.hpp"
#include "testutil.hpp"

using namespace modtest;

namespace {

// The closing line break is part of the match, so the page number must end the line.
std::string TextLine(const std::string &text, int y, int colour) {
    return "text \"" + text + "\" at 5," + std::to_string(y) + " colour " + std::to_string(colour) + " page 0\n";
}

// Lower-case digits without leading zeros, as 0x80dc, because the result is searched for as text
// in the trace.
std::string Hex(std::uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%x", v);
    return s;
}

}  // namespace

TEST(ModlistRun, BootsFromAnImageOfRomforge) {
    testutil::TempDir dir;
    const std::string modlist = testutil::build_path("images/modlist.gxb");
    const Bytes kernel = testutil::read_file(modlist);
    ASSERT_FALSE(kernel.empty()) << modlist;
    testutil::write_file(dir / "bios.bin", Bytes(0x8000, 0));
    testutil::write_text(dir / "note.txt", "a resource\n");
    // The screenshot is taken before the A, since that key ends the program's wait.
    testutil::write_text(dir / "keys", "wait 500\nshot listed\npress A\n");
    // The same program image goes in twice, as the kernel and as module 00, so one file size
    // serves both expected lines.
    testutil::Output forged = testutil::run(
        testutil::build_path("bin/romforge"),
        {"-b", "bios.bin", "-k", modlist, "-f", "fw.bin", "-m", modlist, "modlist again", "-r", "note.txt", "a note"},
        dir.str());
    ASSERT_EQ(forged.status, 0) << forged.out << forged.err;
    const Bytes image = testutil::read_file(dir / "fw.bin");
    ASSERT_EQ(image.size(), kImageSize);

    testutil::Output r = testutil::run(
        testutil::build_path("bin/gpsim"),
        {"--flash", "fw.bin", "--keys", "keys", "--shots", "shots", "--trace"}, dir.str());
    EXPECT_EQ(r.status, 0) << r.err;
    // The record after the last of the two would start here, so this is where the table ends and
    // the first file begins.
    const std::uint32_t module = EntryAt(image, 2);
    // A module takes 4 bytes more than its file, and the next entry starts on a multiple of 4.
    // With a module at 0x9000 and a file of 1001 bytes, the resource would lie at 0x9000 + 1008.
    const std::uint32_t resource = (module + static_cast<std::uint32_t>(kernel.size()) + 4 + 3) & ~3u;
    // The resource is listed with its plain length, 11 bytes for "a resource" and its line break.
    // Lines follow each other 15 pixels apart.
    for (const std::string &line : {
             TextLine("Kernel size: " + std::to_string(kernel.size()) + " B", 2, 224),
             TextLine("Module number: 2", 17, 255),
             TextLine("* Module 00 @ " + Hex(module) + " : " + std::to_string(kernel.size() + 4) + " B", 32, 252),
             TextLine("   name: modlist again", 47, 14),
             TextLine("* Module 01 @ " + Hex(resource) + " : 11 B", 62, 252),
             TextLine("   name: a note", 77, 14),
             TextLine("END !!!", 92, 224),
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
    EXPECT_NE(r.out.find("gpsim: modlist: the program ended (GpAppExit)"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "shots/listed.png"));
    // The key script asks only for "listed"; this second picture comes without a request.
    EXPECT_TRUE(std::filesystem::exists(dir / "shots/final.png"));
}
