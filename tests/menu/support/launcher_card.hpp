// A card for the launcher's tests: program files of every format put on
// it with the program-file writers, runs of the real launcher code as the
// menu program runs it after its start-up (card mounted, screens taken,
// options set), and copies of the list it built.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../../tools/plgformat.hpp"
#include "gphost/harness.hpp"
#include "gphost/program_image.hpp"
#include "launcher.h"
#include "options.h"
#include "pictures_icons.h"
#include "progfiles/elf_writer.hpp"
#include "progfiles/firmware_writer.hpp"
#include "progfiles/fxe_writer.hpp"
#include "progfiles/gxe_writer.hpp"
#include "progfiles/gxf_writer.hpp"
#include "shell_test.hpp"
#include "testutil.hpp"

namespace launchertest {

using Bytes = std::vector<std::uint8_t>;

// The stored options of a console that has never been set up, but with the
// English texts: language, sound, sort, autorun, Boot.fxe, intro, plug-in,
// autolink, speed.
constexpr std::uint8_t kOptions[OPTIONS_COUNT] = {1, 1, 1, 0, 1, 1, 1, 0, 66};

// Files of each format around a program image of ours.
inline Bytes firmware_file(const std::string &program = "started") {
    return progfiles::make_firmware(gphost::make_program_image(program));
}
inline Bytes gxb_file(const std::string &program = "started") { return gphost::make_program_image(program); }
inline Bytes axf_file(const std::string &program = "started") {
    return progfiles::make_axf(gphost::make_program_image(program));
}
inline progfiles::FxeFile fxe(const std::string &title, const std::string &author = "",
                              const std::string &program = "started") {
    progfiles::FxeFile f;
    f.app_name = title;
    f.author = author;
    f.reserved = "r1";
    f.code = gphost::make_program_image(program);
    return f;
}
inline Bytes fxe_file(const std::string &title, const std::string &author = "") { return fxe(title, author).bytes(); }
inline progfiles::GxfFile gxf(const std::string &title) {
    progfiles::GxfFile f;
    f.title = title;
    f.program = gphost::make_program_image("started");
    return f;
}
inline progfiles::GxeFile gxe_program(const std::string &title) {
    progfiles::GxeFile f;
    f.title = title;
    return f;
}
// The stand-in GXE starter: a plug-in that carries a program image of ours.
inline Bytes gxe_starter(const std::string &program = "started") {
    plgformat::PlugIn p;
    p.name = "GXE starter";
    p.image = gphost::make_program_image(program);
    return plgformat::encode(p);
}

// What a list record holds, copied out of the program's heap.
struct Listed {
    std::uint32_t type;
    std::string directory, file_name, title, author, reserved;
    std::uint32_t width, height;
    int transparent;
    int frames;
    bool owned;
    enum Icon { None, Default, Firmware, Own } icon;
    Bytes icon_bytes;  // frames x ExeFrameBytes, for an icon of its own
};

inline std::vector<Listed> listed() {
    std::vector<Listed> out;
    for (u32 i = 0; i < nums && exe; ++i) {
        const ExeRecord &r = exe[i];
        Listed l{r.type, r.directory, r.fileName, r.title, r.author, r.reserved, r.iconWidth, r.iconHeight,
                 r.transparent, r.frameCount, r.iconOwned != 0, Listed::Own, {}};
        if (!r.icon) {
            l.icon = Listed::None;
        } else if (r.icon == gplogo) {
            l.icon = Listed::Default;
        } else if (r.icon == gpfw_logo) {
            l.icon = Listed::Firmware;
        } else {
            l.icon_bytes.assign(r.icon, r.icon + static_cast<std::size_t>(r.frameCount) * ExeFrameBytes(&r));
        }
        out.push_back(l);
    }
    return out;
}

inline std::vector<std::string> titles() {
    std::vector<std::string> t;
    for (const Listed &l : listed()) t.push_back(l.title);
    return t;
}

class LauncherCard : public ::testing::Test {
protected:
    LauncherCard() {
        h.set_card_dir(card.str());
        std::copy(std::begin(kOptions), std::end(kOptions), opts);
    }

    // Writes a file on the card; name is relative to gp:\ with backslashes.
    // Gives its card path.
    std::string put(const std::string &name, const Bytes &bytes) {
        return testutil::put_card_file(card.path(), name, bytes);
    }
    void put_starter(const Bytes &plg = gxe_starter()) { put("gpsys\\plugins\\GXEBOOT.PLG", plg); }
    bool exists(const std::string &relative) const { return std::filesystem::exists(card.path() / relative); }

    // Runs fn as the menu program runs its launcher: the card mounted, the
    // screens taken (page 0 shown, nflip 1), the options opts, the list
    // state of a program just started. With gxe_held the GXE starter counts
    // as found (the list's tests; the launcher looks it up itself).
    gphost::RunResult run(const std::function<void()> &fn, bool gxe_held = false) {
        exe = nullptr;
        nums = 0;
        gxe = gxe_held ? &starter_ : nullptr;
        pPlgList = nullptr;
        dwPlgNum = 0;
        // The key script of each run counts from that run's start.
        h.state().time.elapsed = 0;
        return h.run([&] {
            GpFatInit();
            shelltest::open_screens(1);
            GpSurfaceSet(&screen[0]);
            std::copy(std::begin(opts), std::end(opts), options);
            key = 0;
            fn();
        }, "menu");
    }

    testutil::TempDir card;
    gphost::Harness h;
    std::uint8_t opts[OPTIONS_COUNT];

private:
    PlgRecord starter_{};
};

}  // namespace launchertest
