// Frames, bars and the message box.
#include "graphics.h"

#include "wait.h"
#include "window.h"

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

// ---- Pick list -------------------------------------------------------------

namespace {

// Rows of the list are 15 pixels apart; colours of its parts.
const int kPickPitch = 15;
const int kPickTitleBand = 224;
const int kPickArea = COLOUR_BLACK;
const int kPickText = COLOUR_WHITE;
const int kPickHighlight = COLOUR_WHITE;
const int kPickChosenText = COLOUR_BLACK;

// The items cut into their own texts, and the box that shows them.
struct PickList {
    char text[PICK_TEXT_BYTES];
    const char *item[PICK_MAX_ITEMS];
    int count;
    int width;   // widest of the title and the items
    int x0, y0;  // top-left of the box's inside
    int top;     // row of the first item
};

// Appends text to the length bytes already in a PICK_TEXT_BYTES buffer,
// cutting it where the buffer ends; returns the new length.
int AppendCut(char *buffer, int length, const char *text) {
    while (*text && length < PICK_TEXT_BYTES - 1) buffer[length++] = *text++;
    buffer[length] = '\0';
    return length;
}

int WiderOf(int width, const char *text) {
    int w = GpTextWidthGet(text);
    return w > width ? w : width;
}

int CentredX(const char *text) { return (SCREEN_WIDTH - GpTextWidthGet(text)) / 2; }

// Copies the items (cut to fit), splits them at each '\n' and measures the
// widest line.
void SplitItems(PickList *list, const char *title, const char *items) {
    AppendCut(list->text, 0, items);
    list->width = title ? GpTextWidthGet(title) : 0;
    list->count = 1;
    list->item[0] = list->text;
    for (char *c = list->text; *c; ++c) {
        if (*c != '\n') continue;
        *c = '\0';
        list->width = WiderOf(list->width, list->item[list->count - 1]);
        list->item[list->count++] = c + 1;
    }
    list->width = WiderOf(list->width, list->item[list->count - 1]);
}

// Draws the box over a copy of the shown page and saves it in background.
void DrawPickBox(PickList *list, const char *title) {
    int height = kPickPitch * list->count + (title ? kPickPitch : 0);
    int w = list->width;
    GpDrawSurface *surface = &screen[nflip];
    gm_memcpy(surface->pixels, screen[1 - nflip].pixels, SCREEN_BYTES);
    list->y0 = (SCREEN_HEIGHT - height) / 2;
    list->x0 = (SCREEN_WIDTH - w) / 2;
    list->top = title ? list->y0 + kPickPitch : list->y0;
    int x0 = list->x0, y0 = list->y0;

    DrawBord(surface, x0 - 8, y0 - 4, w + 16, height + 4);
    DrawHBar(surface, x0 - 8, y0 - 4, w + 16);
    DrawHBar(surface, x0 - 8, y0 + height - 1, w + 16);
    if (title) {
        GpRectFill(NULL, surface, x0 - 4, y0, w + 9, kPickPitch, kPickTitleBand);
        GpTextOut(NULL, surface, CentredX(title), y0, title, kPickText);
    }
    GpRectFill(NULL, surface, x0 - 4, list->top, w + 9, kPickPitch * list->count, kPickArea);
    for (int j = list->count - 1; j >= 0; --j)
        GpTextOut(NULL, surface, CentredX(list->item[j]), list->top + kPickPitch * j, list->item[j], kPickText);
    SaveScreen();
}

// The saved box with item s highlighted, on screen[nflip].
void DrawPickHighlight(const PickList *list, int s) {
    GpDrawSurface *surface = &screen[nflip];
    int y = list->top + kPickPitch * s;
    GpTransBlt(NULL, surface, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, background, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT,
               COLOUR_TRANSPARENT);
    GpRectFill(NULL, surface, list->x0 - 3, y + 1, list->width + 7, 13, kPickHighlight);
    GpTextOut(NULL, surface, CentredX(list->item[s]), y, list->item[s], kPickChosenText);
}

// The first item highlighted: -1 is the last; others are kept in the list.
int FirstSelection(int selection, int count) {
    if (selection == -1 || selection >= count) return count - 1;
    return selection < 0 ? 0 : selection;
}

}  // namespace

int menu2(int selection, const char *title, const char *items) {
    PickList list;
    SplitItems(&list, title, items);
    DrawPickBox(&list, title);
    int s = FirstSelection(selection, list.count);
    for (;;) {
        DrawPickHighlight(&list, s);
        FlipScreen();
        WaitTicks(300);
        WaitKey();
        if (key & KEY_UP) s = s > 0 ? s - 1 : list.count - 1;
        if (key & KEY_DOWN) s = s + 1 < list.count ? s + 1 : 0;
        if (key & (KEY_A | KEY_B)) break;
    }
    int chosen = (key & KEY_B) ? -1 : s;
    key = 0;
    return chosen;
}

int menu(int selection, const char *title, ...) {
    char joined[PICK_TEXT_BYTES];
    int length = 0;
    joined[0] = '\0';
    __builtin_va_list args;
    __builtin_va_start(args, title);
    for (const char *text = __builtin_va_arg(args, const char *); text; text = __builtin_va_arg(args, const char *)) {
        if (length) length = AppendCut(joined, length, "\n");
        length = AppendCut(joined, length, text);
    }
    __builtin_va_end(args);
    return menu2(selection, title, joined);
}
