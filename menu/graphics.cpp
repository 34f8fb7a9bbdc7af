// Frames, bars and the message box.
#include "graphics.h"

// ---- Frames and bars -------------------------------------------------------

void DrawBord(GpDrawSurface *surface, int x, int y, int w, int h) {
    static const int colours[4] = {COLOUR_FRAME_OUTER, COLOUR_FRAME_SECOND, COLOUR_FRAME_INNER,
                                   COLOUR_FRAME_INNER};
    int right = x + w;
    int bottom = y + h;
    for (int i = 0; i < 4; ++i)
        GpLineDraw(surface, x + i, y + i, right - i, y + i, colours[i]);
    for (int i = 0; i < 4; ++i)
        GpLineDraw(surface, x + i, y + i, x + i, bottom, colours[i]);
    for (int i = 0; i < 4; ++i)
        GpLineDraw(surface, right - i, y + i, right - i, bottom, colours[i]);
}

void DrawHBar(GpDrawSurface *surface, int x, int y, int w) {
    int right = x + w;
    GpRectDraw(surface, x, y, right, y + 3, COLOUR_BLACK);
    GpLineDraw(surface, x + 1, y + 1, right - 1, y + 1, COLOUR_BAR_UPPER);
    GpLineDraw(surface, x + 1, y + 2, right - 1, y + 2, COLOUR_BAR_LOWER);
}

// ---- Message box -----------------------------------------------------------

namespace {

// Lines of a message and the character count of its longest line; every
// byte but '\n' counts as one character.
struct TextExtent {
    int lines;
    int widest;
};

TextExtent MeasureText(const char *text) {
    TextExtent extent = {1, 0};
    int count = 0;
    for (const char *c = text; *c; ++c) {
        if (*c == '\n') {
            extent.lines++;
            count = 0;
            continue;
        }
        if (++count > extent.widest) extent.widest = count;
    }
    return extent;
}

// Half of the room left around a size, rounded down.
int CentreOrigin(int room, int size) {
    int spare = room - size;
    return spare >= 0 ? spare / 2 : -((1 - spare) / 2);
}

}  // namespace

void DispMsg(const char *text, int textColour, int boxColour) {
    TextExtent extent = MeasureText(text);
    int width = extent.widest * GP_FONT_WIDTH;
    if (width < 4) width = 4;
    int height = extent.lines * GP_FONT_HEIGHT;
    int x0 = (SCREEN_WIDTH - width) / 2;
    int y0 = CentreOrigin(SCREEN_HEIGHT, height);

    GpDrawSurface *surface = &screen[nflip];
    DrawHBar(surface, x0 - 8, y0 - 4, width + 16);
    DrawHBar(surface, x0 - 8, y0 + height + 4, width + 16);
    DrawBord(surface, x0 - 8, y0 - 2, width + 16, height + 5);
    GpRectFill(NULL, surface, x0 - 4, y0, width + 9, height + 4, boxColour & 0xFF);
    GpTextOut(NULL, surface, x0, y0 + 2, text, textColour & 0xFF);
}
