// The file-list panels, as the peer's records make the right panel show
// them: rows and their colours by kind, the selection bar, the "no file"
// box, the language of the navigation rows, and records that no listing
// of this program makes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "langue.h"
#include "rflink.h"
#include "rltest.hpp"
#include "shell.h"

using namespace rltest;
namespace glink = gphost::link;

namespace {

constexpr std::uint32_t O = FILE_KIND_OTHER, N = FILE_KIND_NAVIG, D = FILE_KIND_DIR, P = FILE_KIND_PROGRAM;
// The x at which the right panel's row texts are looked up. The bar behind them starts one pixel
// further left, at 171.
constexpr int kPeerX = 172;

// A pixel of the right panel's bar row r, past where short rows' text ends.
struct BarPixel {
    // Counted from the first row shown, not from the record's first entry: with top 3 and selected
    // 5 it is row 2.
    int row;
    int colour;
};

struct Case {
    const char *name;
    std::function<void(FileList &)> make;
    std::vector<Row> rows;
    // Without a value the bar is not checked at all. To check that no bar is drawn, a case gives
    // the pane's white, 0xFF, as the colour.
    std::optional<BarPixel> bar;  // the bar's colour at a row, when one is drawn
    int language = 1;
    bool no_file_box = false;
};

std::vector<Entry> numbered(int n) {
    std::vector<Entry> e;
    // Numbering from 100 keeps all the names equally long, so a wrong row stands out at once.
    for (int i = 0; i < n; ++i) e.push_back({"F" + std::to_string(100 + i) + ".TXT", O});
    return e;
}

void set_entries(FileList &l, const std::vector<Entry> &entries) {
    auto made = make_list(entries);
    // This replaces the whole record, including count, active, selected and top. A case has to set
    // those fields after this call, or they are lost.
    std::memcpy(&l, made.get(), sizeof l);
}

std::vector<Row> numbered_rows(int from, int n) {
    std::vector<Row> r;
    for (int i = from; i < from + n; ++i) r.push_back({"F" + std::to_string(100 + i) + ".TXT", 0});
    return r;
}

const std::vector<Entry> kMixed = {{".", N}, {"..", N}, {"DOCS", D}, {"RUN.GXB", P}, {"A.TXT", O}};

}  // namespace

TEST(Panels, ThePeersRecordAsTheRightPanelShowsIt) {
    const std::vector<Case> cases = {
        {"five entries of every kind", [](FileList &l) { set_entries(l, kMixed); },
         {{"<.>  root", 224}, {"<..> parent", 224}, {"<DOCS>", 14}, {"RUN.GXB", 0}, {"A.TXT", 0}},
         BarPixel{0, 181}},
        {"forty entries show eleven rows", [](FileList &l) { set_entries(l, numbered(40)); }, numbered_rows(0, 11),
         BarPixel{0, 181}},
        {"an active panel shows its selected row white on black",
         [](FileList &l) {
             // Being selected in the active panel turns the directory's colour from 14 to 255.
             // THREE shows that a navigation row not named "." gets the parent label.
             set_entries(l, {{"ZERO", O}, {"ONE", O}, {"TWO", D}, {"THREE", N}});
             l.active = 1;
             l.selected = 2;
         },
         {{"ZERO", 0}, {"ONE", 0}, {"<TWO>", 255}, {"<THREE> parent", 224}},
         BarPixel{2, 0}},
        {"rows past the count are drawn empty",
         [](FileList &l) {
             // Entries 3 to 11 fill nine of the eleven rows, and the last two are expected as
             // empty texts.
             set_entries(l, numbered(12));
             l.top = 3;
             l.selected = 5;
         },
         [] {
             auto r = numbered_rows(3, 9);
             r.push_back({"", 0});
             r.push_back({"", 0});
             return r;
         }(),
         BarPixel{2, 181}},
        {"the navigation rows in Svenska", [](FileList &l) { set_entries(l, kMixed); },
         {{std::string("<.> ") + LangText(5, TXT_ROOT), 224},
          {std::string("<..> ") + LangText(5, TXT_PARENT), 224},
          {"<DOCS>", 14},
          {"RUN.GXB", 0},
          {"A.TXT", 0}},
         BarPixel{0, 181}, 5},
        {"an empty record shows the no-file box", [](FileList &l) { set_entries(l, {}); }, {}, std::nullopt, 1, true},
        {"a name that fills its field is cut to 15 characters",
         [](FileList &l) {
             // The name has no NUL within its 16 bytes. The M entry lies past the count of 1 and
             // must not show as a row.
             set_entries(l, {{"X", O}});
             std::memset(l.entries[0].name, 'N', FILE_ENTRY_NAME_SIZE);
             std::memset(l.entries[1].name, 'M', FILE_ENTRY_NAME_SIZE);  // past the count
         },
         {{std::string(15, 'N'), 0}}, BarPixel{0, 181}},
        {"no row past the record's last entry",
         [](FileList &l) {
             // Only entries 995 to 999 exist from this top on, so five rows are drawn, all empty
             // as the count is 11. A sixth would be read from beyond the entries.
             set_entries(l, numbered(11));
             l.top = 995;
         },
         {{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}, std::nullopt},
        {"a top beyond every entry shows no row",
         [](FileList &l) {
             // Top and selected are equal, so the bar still falls on row 0, while no entry exists
             // to be drawn as a row.
             set_entries(l, numbered(3));
             l.top = 0xFFFFFFFFu;
             l.selected = 0xFFFFFFFFu;
         },
         {}, BarPixel{0, 181}},
        {"a selection far below the rows draws no bar",
         [](FileList &l) {
             // The distance from top is huge, and the bar must be left out, not drawn at a
             // position that has overflowed. Row 0 stays white.
             set_entries(l, numbered(3));
             l.selected = 0xFFFFFFFFu;
         },
         numbered_rows(0, 3), BarPixel{0, 0xFF}},
        {"a count above the record's entries is no listing",
         [](FileList &l) {
             // The record is refused as a whole, so the panel shows the box it has before any
             // transfer.
             set_entries(l, numbered(3));
             l.count = 0xFFFFFFFFu;
         },
         {}, std::nullopt, 1, true},
    };
    for (const Case &k : cases) {
        LinkConsole c;
        c.language = k.language;
        auto record = new_list();
        k.make(*record);
        auto &p = glink::test_peer();
        p.attach();
        // The handshake pair comes first, then the command, then the record that belongs to it.
        // The console reads them in this order.
        p.send_bytes({RF_CONNECT, 1, RF_PUTLIST});
        p.send_record(bytes_of(*record));
        // Holding A gives the key press without which the loop takes no command. B then ends the
        // screen.
        auto r = c.run("hold A 1500\nhold B 300");
        ASSERT_TRUE(r.returned) << k.name << ": " << r.message;
        Frame f = last_frame(c.j());
        EXPECT_EQ(panel_rows(c.j(), f, kPeerX), k.rows) << k.name;
        if (k.bar) {
            // Rows are 13 pixels high from y 23, and 6 more reaches the middle: row 2 is tested at
            // 23 + 26 + 6 = 55. The x of 301 is close to the bar's right end at 304.
            int y = 23 + 13 * k.bar->row + 6;
            EXPECT_EQ(page_pixel(f.page, kPeerX + 129, y), k.bar->colour) << k.name;
        }
        // Only a box on the last frame's page and within its time counts, as frames before the
        // transfer may show one too.
        bool box = std::any_of(c.j().texts.begin(), c.j().texts.end(), [&](auto &t) {
            return t.text == kNoFile && t.page == f.page && t.tick >= f.from && t.tick <= f.to;
        });
        EXPECT_EQ(box, k.no_file_box) << k.name;
    }
}

TEST(Panels, TheBarFallsBehindTheSelectedRowInTheInactiveColour) {
    LinkConsole c;
    auto record = new_list();
    set_entries(*record, kMixed);
    record->selected = 1;
    auto &p = glink::test_peer();
    p.attach();
    p.send_bytes({RF_CONNECT, 1, RF_PUTLIST});
    p.send_record(bytes_of(*record));
    auto r = c.run("hold A 1500\nhold B 300");
    ASSERT_TRUE(r.returned) << r.message;
    Frame f = last_frame(c.j());
    // The bar: 134 x 13 from (171, 36); the pane around it stays white.
    for (int x : {171, 200, 304}) EXPECT_EQ(page_pixel(f.page, x, 36 + 12), 181) << x;
    // The bar covers x 171 to 304 and y 36 to 48, so these three points are the first ones outside
    // it to the right, above and below.
    EXPECT_EQ(page_pixel(f.page, 305, 40), 255);
    EXPECT_EQ(page_pixel(f.page, 200, 35), 255);
    EXPECT_EQ(page_pixel(f.page, 200, 49), 255);
}
