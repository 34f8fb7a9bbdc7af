/*
 * modplayer: plays the MOD file the plug-in was started on through the
 * modplay library, shows the song title and the logo on LCD page 0 and
 * plays until START and SELECT are held together, alone.
 *
 * Page 0 is put on show before the drawing (the host may have shown the
 * other page, and the display keeps what it showed), but it is not
 * cleared, and no mode or palette is set: the colours are indices of the
 * palette in force.
 */
#include "player_logo.h"
#include "plgd.h"

#define PLAYER_SCREEN_WIDTH 320
#define PLAYER_PREFIX "playing: "
#define PLAYER_PREFIX_CHARS 9
#define PLAYER_TITLE_CHARS 20
#define PLAYER_TEXT_SIZE (PLAYER_PREFIX_CHARS + PLAYER_TITLE_CHARS + 1)
#define PLAYER_QUIT_KEYS (GP_KEY_START | GP_KEY_SELECT)
#define PLAYER_QUIT_TEXT "START + SELECT to quit"

#define COLOUR_LABEL 3
#define COLOUR_INK 0
#define TEXT_Y 150
#define TITLE_DX 70
#define LOGO_X 128
#define LOGO_Y 75

/* "playing: " and the title, cut to its 20 characters. */
static void BuildText(char *text, const ModPlayer *player) {
    gm_strcpy(text, PLAYER_PREFIX);
    gm_strncpy(text + PLAYER_PREFIX_CHARS, player->songname, PLAYER_TITLE_CHARS);
    text[PLAYER_TEXT_SIZE - 1] = 0;
}

static void DrawScreen(GpDrawSurface *surface, const char *text) {
    int x = (PLAYER_SCREEN_WIDTH - GpTextWidthGet(text)) / 2;
    GpTextOut(NULL, surface, x, TEXT_Y, "playing:", COLOUR_LABEL);
    GpTextOut(NULL, surface, x + TITLE_DX, TEXT_Y, text + PLAYER_PREFIX_CHARS, COLOUR_INK);
    GpRectDraw(surface, x - 8, 67, 328 - x, 173, COLOUR_INK);
    GpRectDraw(surface, x - 10, 65, 330 - x, 175, COLOUR_INK);
    GpBitBlt(NULL, surface, LOGO_X, LOGO_Y, PLAYER_LOGO_SIZE, PLAYER_LOGO_SIZE, player_logo, 0, 0, PLAYER_LOGO_SIZE,
             PLAYER_LOGO_SIZE);
    GpTextOut(NULL, surface, (PLAYER_SCREEN_WIDTH - GpTextWidthGet(PLAYER_QUIT_TEXT)) / 2,
              238 - GpTextHeightGet(PLAYER_QUIT_TEXT), PLAYER_QUIT_TEXT, COLOUR_INK);
}

static void WaitForQuit(void) {
    u32 key = 0;
    do {
        GpKeyGetEx(&key);
    } while (key != PLAYER_QUIT_KEYS);
}

void GpMain(void *arg) {
    (void)arg;
    GpDrawSurface surface;
    ModPlayer player;
    char text[PLAYER_TEXT_SIZE];
    GpLcdSurfaceGet(&surface, 0);
    GpFatInit();
    if (PlgdInit() != 0 || gm_compare(PlgdGetFileExt(), "MOD") != 0) {
        GpAppExit();
        return;
    }
    MODPlay_Init(&player);
    MODPlay_Load(&player, PlgdGetFileName());
    MODPlay_Start(&player);
    BuildText(text, &player);
    GpSurfaceSet(&surface);
    DrawScreen(&surface, text);
    WaitForQuit();
    MODPlay_Stop(&player);
    PlgdQuit();
    GpAppExit();
}
