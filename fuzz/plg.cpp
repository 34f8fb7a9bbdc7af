// The plug-in host: the list of gp:\gpsys\plugins\ (PlgInit), its
// searches, and the start of each plug-in on a file (PlgLaunch, starts
// refused). An input is a bundle of named files: plug-in files in the
// plug-in folder, and files whose name begins with '~' at the root of the
// card (the FXE programs that links name, say).
#include <cstring>

#include "cardnames.hpp"
#include "check.hpp"
#include "console.hpp"
#include "fxestart.h"
#include "gphost/heap.hpp"
#include "plg.h"
#include "programs.hpp"

FUZZ_DEFAULT_FLAGS("-max_len=65536");

namespace {

using namespace fuzzrig;

constexpr const char *kFolder = "gpsys\\plugins\\";
constexpr std::size_t kBodyAt = 1094;
constexpr std::size_t kLinkPathSize = 256;
const std::string kTarget = "gp:\\PIC.BMP";

std::size_t body_of(const Bytes &f) { return kBodyAt + 3 * std::size_t{f[1093]}; }

// The link path at the body: up to 256 bytes, which must hold its NUL.
std::optional<std::string> link_path(const Bytes &f) {
    std::size_t at = body_of(f);
    std::size_t got = at < f.size() ? std::min(kLinkPathSize, f.size() - at) : 0;
    const auto *p = reinterpret_cast<const char *>(f.data() + at);
    std::size_t n = got ? strnlen(p, got) : 0;
    if (n >= got) return std::nullopt;
    return std::string(p, n);
}

// A plug-in file: "PLG" and 0, its fields whole up to the extension list,
// and for a link, a target that opens.
bool is_plugin(const std::string &name, const Bytes &f) {
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "PLG") != 0) return false;
    if (f.size() < kBodyAt || std::memcmp(f.data(), "PLG", 4) != 0 || f.size() < body_of(f)) return false;
    if (f[1092] == 0) return true;
    std::optional<std::string> link = link_path(f);
    return link && card_file(*link);
}

void check_record(const PlgRecord &r, const Folder &folder) {
    FUZZ_CHECK(has_nul(r.szFileName, sizeof r.szFileName), "a file name without its NUL");
    auto it = folder.find(r.szFileName);
    FUZZ_CHECK(it != folder.end(), "listed \"%s\", which is not in the folder", r.szFileName);
    const Bytes &f = it->second;
    FUZZ_CHECK(is_plugin(it->first, f), "listed \"%s\", which is no plug-in", r.szFileName);
    FUZZ_CHECK(std::strcmp(r.szMagic, "PLG") == 0, "%s: magic \"%.4s\"", r.szFileName, r.szMagic);
    FUZZ_CHECK(std::memcmp(r.szPlgName, &f[4], 32) == 0 && r.szPlgName[32] == 0, "%s: name \"%.33s\"",
               r.szFileName, r.szPlgName);
    FUZZ_CHECK(std::memcmp(r.szText, &f[36], 32) == 0 && r.szText[32] == 0, "%s: text \"%.33s\"", r.szFileName,
               r.szText);
    FUZZ_CHECK(std::memcmp(r.abIcon, &f[68], 1024) == 0, "%s: the icon differs", r.szFileName);
    FUZZ_CHECK(r.bLink == f[1092] && r.bExtNum == f[1093], "%s: link %u, %u extensions", r.szFileName, r.bLink,
               r.bExtNum);
    if (r.bExtNum == 0) {
        FUZZ_CHECK(!r.pExtList, "%s: an extension list for no extensions", r.szFileName);
        return;
    }
    std::size_t n = 3 * std::size_t{r.bExtNum};
    FUZZ_CHECK(block_size(r.pExtList) == n + 1 && r.pExtList[n] == 0, "%s: an extension block of %zu bytes",
               r.szFileName, block_size(r.pExtList));
    for (std::size_t i = 0; i < n; ++i) {
        char c = static_cast<char>(f[kBodyAt + i]);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        FUZZ_CHECK(r.pExtList[i] == c, "%s: extension character %zu is '%c', want '%c'", r.szFileName, i,
                   r.pExtList[i], c);
    }
}

void check_list(const Folder &folder) {
    int n = PlgInit();
    FUZZ_CHECK(n >= 0 && static_cast<u32>(n) == dwPlgNum && PlgGetNum() == dwPlgNum, "PlgInit gave %d, %u listed",
               n, dwPlgNum);
    FUZZ_CHECK(!pPlgList == (dwPlgNum == 0), "a list of %u plug-ins at %p", dwPlgNum, static_cast<void *>(pPlgList));
    if (pPlgList)
        FUZZ_CHECK(block_size(pPlgList) >= dwPlgNum * sizeof(PlgRecord), "a list block of %zu bytes for %u",
                   block_size(pPlgList), dwPlgNum);
    std::vector<std::string> want;
    for (const std::string &name : visible_names(folder))
        if (is_plugin(name, folder.at(name))) want.push_back(name);
    FUZZ_CHECK(want.size() == dwPlgNum, "%u plug-ins listed, want %zu", dwPlgNum, want.size());
    for (u32 i = 0; i < dwPlgNum; ++i) {
        check_record(pPlgList[i], folder);
        FUZZ_CHECK(want[i] == pPlgList[i].szFileName, "plug-in %u is %s, want %s", i, pPlgList[i].szFileName,
                   want[i].c_str());
    }
}

// Each extension is compared as a text of its three characters.
bool accepts(const PlgRecord &r, const char *ext) {
    if (r.bExtNum == 0) return true;
    if (!ext) return false;
    for (u32 i = 0; i < r.bExtNum; ++i)
        if (std::string(r.pExtList + 3 * i, 3).c_str() == std::string(ext)) return true;
    return false;
}

void check_searches() {
    std::vector<std::string> exts = {"BMP", "bmp"};
    if (dwPlgNum && pPlgList[0].bExtNum) exts.emplace_back(pPlgList[0].pExtList, 3);
    for (const std::string &ext : exts) {
        u32 count = 0xFFFFFFFF;
        PlgRecord *found = PlgSearchByExt(ext.c_str(), &count);
        std::vector<const PlgRecord *> want;
        for (u32 i = 0; i < dwPlgNum; ++i)
            if (accepts(pPlgList[i], ext.c_str())) want.push_back(&pPlgList[i]);
        FUZZ_CHECK(count == want.size() && !found == want.empty(), "by extension %s: %u found, want %zu",
                   ext.c_str(), count, want.size());
        for (u32 i = 0; i < count; ++i)
            FUZZ_CHECK(std::memcmp(&found[i], want[i], sizeof(PlgRecord)) == 0, "by extension %s: copy %u differs",
                       ext.c_str(), i);
        if (found) gm_free(found);
    }
    for (u32 i = 0; i < dwPlgNum; ++i) {
        PlgRecord *by_name = PlgSearchByPlgName(pPlgList[i].szPlgName);
        PlgRecord *by_file = PlgSearchByFileName(pPlgList[i].szFileName);
        FUZZ_CHECK(by_name && by_file, "plug-in %u is not found by its names", i);
        u32 first = 0;
        while (std::strcmp(pPlgList[first].szPlgName, pPlgList[i].szPlgName) != 0) ++first;
        FUZZ_CHECK(std::memcmp(by_name, &pPlgList[first], sizeof(PlgRecord)) == 0 &&
                       std::memcmp(by_file, &pPlgList[i], sizeof(PlgRecord)) == 0,
                   "plug-in %u: the copies differ", i);
        gm_free(by_name);
        gm_free(by_file);
    }
}

// What the start of a plug-in must hand over: the image behind its
// extension list, or the FXE program of its link without the ELF step.
std::optional<Start> plugin_start(const Bytes &f) {
    std::size_t body = body_of(f);
    if (f[1092] == 0) {
        std::uint64_t size = word_at(f, body);
        if (body + 4 > f.size() || body + 4 + size > f.size()) return std::nullopt;
        Start s;
        s.image.assign(f.begin() + static_cast<std::ptrdiff_t>(body + 4),
                       f.begin() + static_cast<std::ptrdiff_t>(body + 4 + size));
        s.path_null = true;
        return s;
    }
    std::optional<std::string> link = link_path(f);
    if (!link || link->size() < 4) return std::nullopt;
    std::optional<Bytes> target = card_file(*link);
    if (!target) return std::nullopt;
    return fxe_start(*target, *link, false);
}

void check_launches(const Folder &folder) {
    static const unsigned char kData[4096] = {1, 2, 3};
    gphost::Journal &j = gphost::journal();
    for (u32 i = 0; i < dwPlgNum && i < 4; ++i) {
        PlgRecord r = pPlgList[i];
        const Bytes &f = folder.at(r.szFileName);
        j.execs.clear();
        forget_refused_start();
        std::size_t blocks = gphost::heap::live_count();
        PlgLaunch(&r, kTarget.c_str(), "BMP", i % 2 ? kData : nullptr);
        std::optional<Start> want = plugin_start(f);
        FUZZ_CHECK(j.execs.size() == (want ? 1u : 0u), "%s: %zu starts, want %d", r.szFileName, j.execs.size(),
                   want ? 1 : 0);
        // A link's start holds its path in a block of its own.
        if (want) check_start(j.execs[0], *want, blocks + (r.bLink ? 1 : 0), r.szFileName);
        FUZZ_CHECK(!Console::get().has("gpsys\\param.tmp"), "%s: the parameter file stays after the start failed",
                   r.szFileName);
        FUZZ_CHECK(gphost::heap::live_count() == blocks, "%s: the start left %zu heap blocks", r.szFileName,
                   gphost::heap::live_count() - blocks);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Console &c = Console::get();
    c.begin(Card::Empty, {"gpsys\\plugins"});
    Folder folder;
    for (const Part &p : split(data, size)) {
        NamedFile f = file_of(p);
        if (f.name[0] == '~') {
            // Not a name that would hide the folder gpsys (or be it).
            std::string name = plain_name(f.name.substr(1));
            if (upper(name) == "GPSYS") name = "_";
            c.put(name, f.body.data, f.body.size);
        } else {
            c.put(kFolder + f.name, f.body.data, f.body.size);
            folder[f.name] = f.body.bytes();
        }
    }
    c.harness().refuse_starts();
    c.run([&] {
        GpFatInit();
        check_list(folder);
        check_searches();
        check_launches(folder);
        PlgFree();
        FUZZ_CHECK(!pPlgList && dwPlgNum == 0, "PlgFree left a list");
    });
    return 0;
}
