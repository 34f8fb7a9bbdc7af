// The start-up animation.
#include "intro.h"

#include "options.h"
#include "pictures.h"
#include "window.h"

namespace {

const int kHalfWidth = SCREEN_WIDTH / 2;
// The logo stands centred on the screen.
const int kLogoX = (SCREEN_WIDTH - BIGLOGO_W) / 2;
const int kLogoY = (SCREEN_HEIGHT - BIGLOGO_H) / 2;

// The logo on white on the shown page 0, and the same on page 1.
void ShowLogo(void) {
    gm_memset(screen[0].pixels, COLOUR_WHITE, SCREEN_BYTES);
    GpTransBlt(NULL, &screen[0], kLogoX, kLogoY, BIGLOGO_W, BIGLOGO_H, BigLogo, 0, 0, BIGLOGO_W, BIGLOGO_H,
               COLOUR_TRANSPARENT);
    GpBitBlt(NULL, &screen[1], 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, screen[0].pixels, 0, 0, SCREEN_WIDTH,
             SCREEN_HEIGHT);
}

// Frame i: the saved main window's left half with its left edge at
// i - 160, its right half at 320 - i. The image is stored column by column,
// so each half is a 160 x 240 picture of its own.
void DrawSlideFrame(int i) {
    const u8 *left = background;
    const u8 *right = background + kHalfWidth * SCREEN_HEIGHT;
    GpBitBlt(NULL, &screen[nflip], i - kHalfWidth, 0, kHalfWidth, SCREEN_HEIGHT, left, 0, 0, kHalfWidth,
             SCREEN_HEIGHT);
    GpBitBlt(NULL, &screen[nflip], SCREEN_WIDTH - i, 0, kHalfWidth, SCREEN_HEIGHT, right, 0, 0, kHalfWidth,
             SCREEN_HEIGHT);
}

}  // namespace

void Intro(void) {
    if (!options[OPT_INTRO]) return;
    // Without a saved image there is no main window to slide in.
    if (!background) return;
    GpSurfaceSet(&screen[0]);
    nflip = 1;
    MainWindow(1);
    ShowLogo();
    // No wait between frames: the page flip paces them.
    for (int i = 0; i < INTRO_FRAMES; ++i) {
        DrawSlideFrame(i);
        FlipScreen();
    }
}
