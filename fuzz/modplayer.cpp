// The MOD player plug-in on a module file, started through its parameter
// file with START and SELECT held: the module is read from the card and
// handed to the decoder, and the title it shows is the file's first 20
// bytes up to their first NUL (or nothing, when the file is no module).
#include <algorithm>

#include "check.hpp"
#include "console.hpp"
#include "console/console.h"
#include "plg_files.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=65536");

extern "C" void GpMain(void *);

using namespace fuzzrig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Kept, {"gpsys"});
    c.put("MUSIC.MOD", data, size);
    static const Bytes param = plgtest::param_file("MOD", "modplayer", "gp:\\MUSIC.MOD", {}, "");
    c.put("gpsys\\param.tmp", param);
    c.hold(GP_KEY_START | GP_KEY_SELECT, 0, UINT64_MAX);
    gphost::RunResult r = c.run([] { GpMain(nullptr); });
    FUZZ_CHECK(r.reason == gphost::EndReason::Exit, "the player did not leave (%s)", r.message.c_str());
    std::string title;
    for (std::size_t i = 0; i < 20 && i < size && data[i]; ++i) title += static_cast<char>(data[i]);
    // The title stands behind "playing:", in the ink colour.
    const auto &texts = c.journal().texts;
    auto label = std::find_if(texts.begin(), texts.end(), [](const gphost::TextRecord &t) { return t.text == "playing:"; });
    FUZZ_CHECK(label != texts.end() && label + 1 != texts.end(), "no title line");
    const std::string &shown = (label + 1)->text;
    FUZZ_CHECK(shown.empty() || shown == title, "the title \"%s\", want \"%s\" or none", shown.c_str(), title.c_str());
    return 0;
}
