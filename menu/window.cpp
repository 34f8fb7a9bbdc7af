// Full-screen windows and the drawing rules they share.
#include "window.h"

#include "graphics.h"
#include "pictures.h"
#include "version.h"
#include "wait.h"

// ---- Drawing rules ---------------------------------------------------------

void FlipScreen(void) {
    GpSurfaceFlip(&screen[nflip]);
    // Toggled only after the flip, which needs the index of the page just drawn: 0 becomes 1 and 1
    // becomes 0.
    nflip = (nflip + 1) & 1;
}

// For 0 and 1, two calls cancel out. A value above 1 goes to 0, because 1 - nflip would wrap round
// in unsigned arithmetic and index far outside screen.
void SwapDrawing(void) { nflip = nflip > 1 ? 0 : 1 - nflip; }

void LayGround(void) {
    GpDrawSurface *surface = &screen[nflip];
    if (fond) {
        // Nothing clears the page first, so wherever fond holds COLOUR_TRANSPARENT the earlier
        // drawing stays visible.
        GpTransBlt(NULL, surface, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, fond, 0, 0, SCREEN_WIDTH,
                   SCREEN_HEIGHT, COLOUR_TRANSPARENT);
    } else {
        gm_memset(surface->pixels, COLOUR_WHITE, SCREEN_BYTES);
    }
}

// Without a saved image (its block could not be had) the page stays as it
// is rather than being copied to or from nowhere.
void SaveScreen(void) {
    if (background) gm_memcpy(background, screen[nflip].pixels, SCREEN_BYTES);
}

void RestoreScreen(void) {
    if (!background) return;
    // An opaque copy of the whole page, unlike the GpTransBlt calls: it also wipes what was drawn
    // over the window since the save, such as a selection bar.
    GpBitBlt(NULL, &screen[nflip], 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, background, 0, 0, SCREEN_WIDTH,
             SCREEN_HEIGHT);
}

void DrawPicture(const u8 *picture, int x, int y, int w, int h) {
    GpTransBlt(NULL, &screen[nflip], x, y, w, h, picture, 0, 0, w, h, COLOUR_TRANSPARENT);
}

// ---- Main window -----------------------------------------------------------

void MainWindowBG(void) {
    GpDrawSurface *surface = &screen[nflip];
    // Title strip.
    DrawBord(surface, 24, 10, 273, 13);
    DrawHBar(surface, 24, 8, 274);
    DrawHBar(surface, 24, 24, 273);
    // Main area.
    DrawBord(surface, 34, 28, 263, 147);
    DrawHBar(surface, 24, 175, 274);
    GpLineDraw(surface, 32, 25, 32, 175, COLOUR_BAR_UPPER);
    GpLineDraw(surface, 33, 26, 33, 174, COLOUR_BAR_LOWER);
    GpRectDraw(surface, 34, 27, 297, 174, COLOUR_MAIN_OUTLINE);
    // The fills go down before the pictures, whose transparent pixels let them show through. A
    // fill moved below the DrawPicture calls would cover the title or the logo.
    GpRectFill(NULL, surface, 26, 14, 270, 10, COLOUR_STRIP_LIGHT);
    GpRectFill(NULL, surface, 297, 9, 2, 168, COLOUR_BLACK);
    GpRectFill(NULL, surface, 24, 28, 8, 147, COLOUR_STRIP_DARK);
    GpRectFill(NULL, surface, 38, 32, 256, 142, COLOUR_WHITE);
    DrawPicture(BigLogo, 194, 67, BIGLOGO_W, BIGLOGO_H);
    DrawPicture(menu_titre, 29, 15, MENU_TITRE_W, MENU_TITRE_H);
    // Bottom panel.
    DrawBord(surface, 44, 188, 254, 36);
    DrawHBar(surface, 24, 185, 274);
    DrawHBar(surface, 24, 225, 274);
    GpRectFill(NULL, surface, 24, 189, 20, 36, COLOUR_STRIP_DARK);
    GpRectFill(NULL, surface, 47, 191, 248, 34, COLOUR_STRIP_LIGHT);
    DrawPicture(deco1, 27, 193, DECO_W, DECO_H);
    DrawPicture(deco2, 27, 211, DECO_W, DECO_H);
}

void MainWindow(int draw) {
    static const u8 *const labels[5] = {menu_launcher, menu_explorer, menu_pclink, menu_rflink,
                                        menu_format};
    if (!draw) {
        // background holds one image for all windows, so this brings back whichever window was
        // saved last. A caller must pass non-zero first, and again after another window has been
        // drawn.
        RestoreScreen();
        return;
    }
    LayGround();
    MainWindowBG();
    // Label tops fall at 49, 73, 97, 121 and 145. Each label is 16 high, which leaves gaps of 8,
    // and the last ends at row 160, inside the white area.
    for (int i = 0; i < 5; ++i)
        DrawPicture(labels[i], 77, 49 + 24 * i, MENU_LABEL_W, MENU_LABEL_H);
    SaveScreen();
}

// ---- Outlined text ---------------------------------------------------------

void style(int x, int y, const char *text) {
    GpDrawSurface *surface = &screen[nflip];
    // Nine black copies, shifted by -1 to 1 both ways, form the outline. The white copy must come
    // last or they would cover it, and the text takes one extra pixel on every side.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            GpTextOut(NULL, surface, x + dx, y + dy, text, COLOUR_BLACK);
    GpTextOut(NULL, surface, x, y, text, COLOUR_WHITE);
}

// ---- Single and double windows --------------------------------------------

void BottomDialog(void) {
    GpDrawSurface *surface = &screen[nflip];
    DrawHBar(surface, 23, 181, 274);
    DrawBord(surface, 42, 184, 255, 49);
    DrawHBar(surface, 23, 233, 274);
    GpRectFill(NULL, surface, 46, 188, 248, 45, COLOUR_STRIP_LIGHT);
    GpRectFill(NULL, surface, 23, 185, 19, 48, COLOUR_STRIP_DARK);
    DrawPicture(deco1, 27, 189, DECO_W, DECO_H);
    DrawPicture(deco2, 27, 218, DECO_W, DECO_H);
}

void SingleWindow(int draw) {
    if (!draw) {
        RestoreScreen();
        return;
    }
    GpDrawSurface *surface = &screen[nflip];
    LayGround();
    DrawHBar(surface, 13, 12, 293);
    DrawBord(surface, 13, 15, 293, 153);
    DrawHBar(surface, 13, 167, 293);
    GpRectFill(NULL, surface, 17, 19, 286, 148, COLOUR_WHITE);
    // Drawn before SaveScreen, as BottomDialog does not save anything itself; otherwise the panel
    // would be lost at the next restore.
    BottomDialog();
    SaveScreen();
}

void DoubleWindow(int draw) {
    if (!draw) {
        RestoreScreen();
        return;
    }
    GpDrawSurface *surface = &screen[nflip];
    LayGround();
    DrawHBar(surface, 10, 15, 143);
    // The right pane repeats the left one 156 pixels further on (10 to 166, 14 to 170), so a
    // change to one needs the same change in the other.
    DrawHBar(surface, 166, 15, 143);
    DrawHBar(surface, 10, 168, 143);
    DrawHBar(surface, 166, 168, 143);
    DrawBord(surface, 10, 18, 143, 149);
    DrawBord(surface, 166, 18, 143, 149);
    GpRectFill(NULL, surface, 14, 22, 136, 146, COLOUR_WHITE);
    GpRectFill(NULL, surface, 170, 22, 136, 146, COLOUR_WHITE);
    BottomDialog();
    SaveScreen();
}

// ---- Hidden version screen -------------------------------------------------

namespace {

// Positions of the key sequence: its five words, then the words accepted
// at positions 0 to 3.
const int kSequenceLength = 5;
const int kAccepted = 5;

bool SequenceAccepted(const u32 *magic) {
    for (int i = 0; i < kSequenceLength - 1; ++i)
        if (magic[kAccepted + i] != magic[i]) return false;
    return true;
}

void ShowVersionScreen(const char *date, const char *time) {
    // Date (11) and time (8) are fixed-length build texts; the numbers take
    // at most 11 characters each.
    char text[128];
    LayGround();
    MainWindowBG();
    // The longest result is 87 characters and a NUL: 54 of fixed text, date and time, plus three
    // numbers of 11.
    gm_sprintf(text, "    Version:\nDate: %s\nTime: %s\nGCC : %d.%d.%d", date, time, VERSION_COMPILER[0],
               VERSION_COMPILER[1], VERSION_COMPILER[2]);
    style(50, 65, text);
    FlipScreen();
    // The last key of the sequence may still be held, and WaitKey would return on it at once. The
    // pause gives time to let go.
    WaitTicks(300);
    WaitKey();
}

}  // namespace

int AboutDialog(void) {
    static u32 MAGIC_KEY[10] = {KEY_RIGHT, KEY_UP, KEY_RIGHT, KEY_UP, KEY_LEFT, 0, 0, 0, 0, 0};
    // Kept between calls: the number of words matched so far, 0 to 4.
    static int l = 0;
    const char *date = GetVersionDate();
    const char *time = GetVersionTime();

    if (l != kSequenceLength - 1) {
        // The whole word is compared, so a second key held along with the right one breaks the
        // sequence. The breaking word is not tried as a new start: after right, right, the next up
        // fails too and right must be pressed again.
        if (key == MAGIC_KEY[l]) {
            MAGIC_KEY[kAccepted + l] = key;
            l++;
        } else {
            l = 0;
        }
        // key is left as it was, so the caller still acts on the arrows that make up the sequence.
        return 0;
    }
    if (!SequenceAccepted(MAGIC_KEY) || key != MAGIC_KEY[kSequenceLength - 1]) {
        l = 0;
        return 0;
    }
    ShowVersionScreen(date, time);
    // WaitKey left the word that closed the screen in key; cleared, it cannot also act in the
    // caller's loop.
    key = 0;
    // The position stays at the last word, so the next key word only
    // starts the sequence over.
    for (int i = 0; i < kSequenceLength - 1; ++i) MAGIC_KEY[kAccepted + i] = 0;
    return 1;
}
