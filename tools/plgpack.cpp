// plgpack: writes a plug-in file (.PLG) that carries a console program's
// image, or a link .PLG that names an FXE program on the card.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plgformat.hpp"

namespace {

// Goes to stdout with status 0 for --help, and to stderr below the complaint when parse() rejects
// the command line. Failures found later print one line through fail() without it.
constexpr const char *kHelp =
    "usage: plgpack --name NAME [--text TEXT] [--icon FILE] [--ext EXT]...\n"
    "               (--image FILE | --link PATH) -o FILE\n"
    "\n"
    "Writes a plug-in file for the plug-in directory gp:\\gpsys\\plugins\\.\n"
    "\n"
    "  --name NAME   the plug-in name, at most 32 characters (hosts search by it)\n"
    "  --text TEXT   a second text, at most 32 characters (default: empty)\n"
    "  --icon FILE   a 32x32 icon: 1024 bytes of palette indices, column by\n"
    "                column from the left, each column from its bottom pixel up\n"
    "                (colour 239 is transparent); default: a plug picture\n"
    "  --ext EXT     an extension the plug-in handles, three characters; give\n"
    "                it once per extension or as a list (--ext BMP,MOD); at most\n"
    "                255; with none the plug-in is offered for every file\n"
    "  --image FILE  the plug-in's program image (a console program image, as\n"
    "                in a .GXB file); the file carries it\n"
    "  --link PATH   instead of an image: the card path of an FXE program that\n"
    "                is started in the plug-in's place, such as gp:\\gpmm\\VIEW.FXE\n"
    "                (at most 255 characters)\n"
    "  -o FILE       the file to write; hosts list only files whose name ends\n"
    "                in PLG, in capitals (8.3 names, such as BMPVIEW.PLG)\n"
    "  --help        this text\n"
    "\n"
    "Extensions are stored as given; hosts compare them in capitals.\n"
    "Exit status: 0 when the file was written, 1 on a bad command line, an\n"
    "input that does not fit the format, or a file that cannot be read or\n"
    "written.\n";

// Returns the exit status, so main() can report and leave in one statement.
int fail(const std::string &message) {
    std::fprintf(stderr, "plgpack: %s\n", message.c_str());
    return 1;
}

// An empty file yields an empty vector, not nullopt, so the callers tell "unreadable" from
// "empty".
std::optional<std::vector<std::uint8_t>> read_bytes(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return std::nullopt;
    return data;
}

bool write_bytes(const std::string &path, const std::vector<std::uint8_t> &data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so a write that fails that late still shows in the stream state
    // tested next.
    f.close();
    if (f) return true;
    std::remove(path.c_str());
    return false;
}

// Appends, so repeated --ext options add up. "BMP,MOD" has its comma at 3: the first piece is
// characters 0 to 2, the next starts at 4 and runs to the end. Empty pieces are kept ("BMP," gives
// "BMP" and ""), and check() then refuses them as not three characters.
void add_exts(std::string_view list, std::vector<std::string> *exts) {
    std::size_t start = 0;
    while (true) {
        std::size_t comma = list.find(',', start);
        exts->emplace_back(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

// Case counts, and no dot is required. The length test comes first because size() - 3 would wrap
// around for a shorter name.
bool ends_in_plg(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.size() >= 3 && name.compare(name.size() - 3, 3, "PLG") == 0;
}

struct Options {
    plgformat::PlugIn plugin;
    // Kept apart from the text so that an empty --name still counts as given; for the icon, image
    // and output paths, empty means not given.
    bool have_name = false;
    std::string icon_file;
    std::string image_file;
    bool have_link = false;
    std::string output;
};

// Reads the command line into *o; "" or the complaint.
std::string parse(int argc, char **argv, Options *o, bool *help) {
    // Apart from --help, arguments are taken in pairs. A repeated option overwrites the earlier
    // value, except --ext, which accumulates.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            *help = true;
            return "";
        }
        if (i + 1 >= argc) return a.rfind("-", 0) == 0 ? a + " needs a value" : "unexpected argument '" + a + "'";
        // The value is taken as it stands, even with a leading dash: "--name --help" names the
        // plug-in "--help".
        std::string v = argv[++i];
        if (a == "--name") {
            o->plugin.name = v;
            o->have_name = true;
        } else if (a == "--text") {
            o->plugin.text = v;
        } else if (a == "--icon") {
            o->icon_file = v;
        } else if (a == "--ext") {
            add_exts(v, &o->plugin.exts);
        } else if (a == "--image") {
            o->image_file = v;
        } else if (a == "--link") {
            o->plugin.link = true;
            o->plugin.link_path = v;
            o->have_link = true;
        } else if (a == "-o") {
            o->output = v;
        } else {
            return "unknown option '" + a + "'";
        }
    }
    if (!o->have_name) return "--name is missing";
    if (o->output.empty()) return "-o is missing";
    // Equal sides mean both were given (true == true) or neither (false == false); both cases are
    // refused.
    if (o->have_link == !o->image_file.empty()) return "give either --image or --link";
    return "";
}

}  // namespace

// parse() collects options and paths, the named files are loaded into the plug-in, then check(),
// encode() and write_bytes() follow in that order. The output is not touched until everything
// before has passed.
int main(int argc, char **argv) {
    Options o;
    bool help = false;
    std::string error = parse(argc, argv, &o, &help);
    if (help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "plgpack: %s\n%s", error.c_str(), kHelp);
        return 1;
    }
    if (!o.icon_file.empty()) {
        auto icon = read_bytes(o.icon_file);
        if (!icon) return fail("cannot read " + o.icon_file);
        // Must be tested here: check() accepts an empty icon and encode() replaces it with the
        // default picture, so a 0-byte file would pass unnoticed.
        if (icon->size() != plgformat::kIconSize)
            return fail(o.icon_file + " holds " + std::to_string(icon->size()) + " bytes; an icon is 1024");
        o.plugin.icon = *icon;
    }
    if (!o.image_file.empty()) {
        auto image = read_bytes(o.image_file);
        if (!image) return fail("cannot read " + o.image_file);
        o.plugin.image = std::move(*image);
    }
    // encode() relies on this: it would cut long names, store 300 extensions as a count of 44, and
    // read past the end of a short extension.
    error = plgformat::check(o.plugin);
    if (!error.empty()) return fail(error);
    auto file = plgformat::encode(o.plugin);
    if (!write_bytes(o.output, file)) return fail("cannot write " + o.output);
    // Just a warning: the file is already written and the status stays 0.
    if (!ends_in_plg(o.output))
        std::fprintf(stderr, "plgpack: warning: hosts list only files whose name ends in PLG\n");
    // The last number is the whole file: a 1000-byte image with two extensions gives 1094 + 6 + 4
    // + 1000 = 2104. A link with one extension gives 1094 + 3 + 256 = 1353, whatever the path's
    // length.
    if (o.plugin.link)
        std::printf("%s: plug-in \"%s\", link to %s, %zu extension(s), %zu bytes\n", o.output.c_str(),
                    o.plugin.name.c_str(), o.plugin.link_path.c_str(), o.plugin.exts.size(), file.size());
    else
        std::printf("%s: plug-in \"%s\", image of %zu bytes, %zu extension(s), %zu bytes\n", o.output.c_str(),
                    o.plugin.name.c_str(), o.plugin.image.size(), o.plugin.exts.size(), file.size());
    return 0;
}
