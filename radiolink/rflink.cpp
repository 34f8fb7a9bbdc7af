// The link screen: the serial link, the handshake, the two commands, the
// record transfers and the two file-list panels.
#include "rflink.h"

#include "filelist.h"
#include "graphics.h"
#include "langue.h"
#include "options.h"
#include "wait.h"
#include "window.h"

#define COLOUR_MESSAGE_TEXT 255
#define COLOUR_MESSAGE_BOX 0

/* Ticks each message of the screen stays before the screen goes on. */
#define MESSAGE_TICKS 500
/* Least ticks of one pass of the loop. */
#define PASS_TICKS 300

/* Both page keys, and nothing else: the options screen. */
#define KEY_OPTIONS (KEY_PAGE_BACK | KEY_PAGE_FORWARD)

/* Panels: text columns of the local and the peer listing. */
#define PANEL_LOCAL_X 16
#define PANEL_PEER_X 172
#define PANEL_ROWS 11
#define PANEL_TOP 22
#define PANEL_ROW_HEIGHT 13
#define PANEL_BAR_WIDTH 134
#define PANEL_BAR_HEIGHT 13
#define PANEL_TEXT_SIZE 100

#define COLOUR_BAR_ACTIVE 0
#define COLOUR_BAR_INACTIVE 181
#define COLOUR_ROW_NAVIG 224
#define COLOUR_ROW_DIR 14
#define COLOUR_ROW_OTHER 0
#define COLOUR_ROW_SELECTED 255

#define TEXT_NO_FILE "There is no file on SMC\nOr SMC is not formated"

static RfDesc rf_desc;
static RfComm rf_comm;
/* [0] the local listing (left panel), [1] the peer's (right panel). */
static FileList list[2];
/* A record as it arrives, before it is checked. */
static FileList incoming;

// ---- The table of link operations ------------------------------------------------

static int CommOpen(RfComm *comm, RfDesc *desc) {
    return reinterpret_cast<GpCommOpenFn>(comm->op[GP_COMM_OPEN])(desc);
}

static int CommSend(RfComm *comm, int value) {
    return reinterpret_cast<GpCommByteSendFn>(comm->op[GP_COMM_BYTE_SEND])(value);
}

static int CommPoll(RfComm *comm, u8 *byte) {
    return reinterpret_cast<GpCommBytePollFn>(comm->op[GP_COMM_BYTE_POLL])(byte);
}

static void CommStep(RfComm *comm, int index) { reinterpret_cast<GpCommStepFn>(comm->op[index])(); }

// ---- The link --------------------------------------------------------------------

int RfInit(RfDesc *desc, RfComm *comm) {
    if (!comm || !desc) return 1;
    desc->word[0] = 4;
    desc->word[1] = 1024;
    desc->word[GP_COMM_WORD_RATE] = RF_BIT_RATE;
    desc->word[5] = 0;
    if (GpCommCreate(desc, comm) != 0) return 1;
    if (CommOpen(comm, desc) != 0) {
        GpCommDelete(desc);
        return 1;
    }
    return 0;
}

// Polls for one byte until one arrives; 1 when the key word equals
// cancelKey first.
static int AwaitByte(RfComm *comm, u32 cancelKey) {
    u8 byte = 0;
    for (;;) {
        u32 keys = 0;
        GpKeyGetEx(&keys);
        if (keys == cancelKey) return 1;
        if (CommPoll(comm, &byte) == 1) return 0;
    }
}

int RfConnect(RfComm *comm, int value, u32 cancelKey) {
    if (!comm || value <= 0) return 1;
    if (CommSend(comm, RF_CONNECT) != 1) return 1;
    if (CommSend(comm, value & 0xFF) != 1) return 1;
    for (int i = 0; i < 2; i++)
        if (AwaitByte(comm, cancelKey)) return 1;
    return 0;
}

void RfFree(RfDesc *desc, RfComm *comm) {
    reinterpret_cast<GpCommCloseFn>(comm->op[GP_COMM_CLOSE])(desc);
    CommStep(comm, GP_COMM_RECEIVER_OFF);
    CommStep(comm, GP_COMM_SENDER_OFF);
    CommStep(comm, GP_COMM_RADIO_OFF);
    GpCommDelete(desc);
}

// ---- Commands --------------------------------------------------------------------

// Shows a message on the page shown and waits; drawing stays on that page
// until the pass's flip.
static void ShowCommand(const char *text) {
    SwapDrawing();
    DispMsg(text, COLOUR_MESSAGE_TEXT, COLOUR_MESSAGE_BOX);
    WaitTicks(MESSAGE_TICKS);
}

// The peer's listing: taken only when the record that arrived is one. A
// transfer that writes nothing (the service refused the record) leaves the
// listing shown as it was.
static void ReceiveList(FileList *into) {
    gm_memcpy(&incoming, into, sizeof incoming);
    reinterpret_cast<GpCommRecordReceiveFn>(rf_comm.op[GP_COMM_RECORD_RECEIVE])(&incoming, FILE_LIST_BYTES);
    if (CheckFileList(&incoming)) gm_memcpy(into, &incoming, sizeof incoming);
}

void RfEvent(void) {
    u8 byte = 0;
    if (CommPoll(&rf_comm, &byte) != 1) return;
    if (byte == RF_GETLIST) {
        ShowCommand("RF_GETLIST");
        CommSend(&rf_comm, RF_PUTLIST);
        reinterpret_cast<GpCommRecordSendFn>(rf_comm.op[GP_COMM_RECORD_SEND])(&list[0], FILE_LIST_BYTES);
    } else if (byte == RF_PUTLIST) {
        ShowCommand("RF_PUTLIST");
        ReceiveList(&list[1]);
    }
}

// ---- Panels ----------------------------------------------------------------------

// The bar behind the selected row; one that falls wholly off the screen
// is not drawn.
static void DrawSelectionBar(const FileList *fl, int x) {
    s64 y = PANEL_TOP + 1 + (s64)PANEL_ROW_HEIGHT * ((s64)fl->selected - (s64)fl->top);
    if (y <= -PANEL_BAR_HEIGHT || y >= SCREEN_HEIGHT) return;
    GpRectFill(NULL, &screen[nflip], x - 1, (int)y, PANEL_BAR_WIDTH, PANEL_BAR_HEIGHT,
               fl->active ? COLOUR_BAR_ACTIVE : COLOUR_BAR_INACTIVE);
}

// Text and colour of the row of entry `index`.
static u32 RowText(const FileList *fl, u32 index, char *text) {
    const FileListEntry *e = &fl->entries[index];
    char name[FILE_ENTRY_NAME_SIZE];
    u32 colour;
    gm_memset(name, 0, sizeof name);
    gm_strncpy(name, e->name, FILE_ENTRY_NAME_SIZE - 1);
    text[0] = 0;
    if (e->kind == FILE_KIND_NAVIG) {
        gm_strcat(text, "<");
        gm_strcat(text, name);
        gm_strcat(text, "> ");
        gm_strcat(text, LangText(options[OPT_LANGUAGE], name[1] ? TXT_PARENT : TXT_ROOT));
        colour = COLOUR_ROW_NAVIG;
    } else if (e->kind == FILE_KIND_DIR) {
        gm_strcat(text, "<");
        gm_strcat(text, name);
        gm_strcat(text, ">");
        colour = COLOUR_ROW_DIR;
    } else {
        gm_strcat(text, name);
        colour = COLOUR_ROW_OTHER;
    }
    if (fl->active && index == fl->selected) colour = COLOUR_ROW_SELECTED;
    return colour;
}

// One listing as a panel whose text column starts at x, on the page being
// drawn. Rows past the record's last entry are not drawn.
static void DispFileList(const FileList *fl, int x) {
    char text[PANEL_TEXT_SIZE];
    if (fl->count == 0) {
        DispMsg(TEXT_NO_FILE, COLOUR_MESSAGE_TEXT, COLOUR_MESSAGE_BOX);
        return;
    }
    DrawSelectionBar(fl, x);
    u32 rows = fl->count < PANEL_ROWS ? fl->count : PANEL_ROWS;
    for (u32 i = 0; i < rows; i++) {
        u64 index = (u64)fl->top + i;
        if (index >= FILE_LIST_ENTRIES) break;
        u32 colour = RowText(fl, (u32)index, text);
        GpTextOut(NULL, &screen[nflip], x, PANEL_TOP + PANEL_ROW_HEIGHT * (int)i, text, (int)colour);
    }
}

// ---- The screen ------------------------------------------------------------------

static void ShowMessage(const char *text) { DispMsg(text, COLOUR_MESSAGE_TEXT, COLOUR_MESSAGE_BOX); }

// The open failed: the message waits for START to be pressed and released.
static void OpenFailed(void) {
    ShowMessage("Echec ouverture RF");
    do GpKeyGetEx(&key);
    while (!(key & KEY_START));
    do GpKeyGetEx(&key);
    while (key & KEY_START);
    key = 0;
    FlipScreen();
    WaitTicks(MESSAGE_TICKS);
}

// One pass of the loop; 1 when B ends the screen.
static int LinkPass(void) {
    tick = GpTickCountGet() + PASS_TICKS;
    RfEvent();
    DoubleWindow(1);
    GetFileList(&list[0]);
    DispFileList(&list[0], PANEL_LOCAL_X);
    DispFileList(&list[1], PANEL_PEER_X);
    FlipScreen();
    WaitUntil(tick);
    WaitKey();
    AboutDialog();
    if (key == KEY_OPTIONS) OptionsMenu();
    return (key & KEY_B) ? 1 : 0;
}

void Rflink(void) {
    if (RfInit(&rf_desc, &rf_comm) != 0) {
        OpenFailed();
        return;
    }
    ShowMessage("Ouverture RF reussie");
    FlipScreen();
    WaitTicks(MESSAGE_TICKS);
    ShowMessage("Attente connexion RF\n[B] : Annuler");
    FlipScreen();
    if (RfConnect(&rf_comm, 1, KEY_B) != 0) {
        RfFree(&rf_desc, &rf_comm);
        return;
    }
    ShowMessage("Connexion RF reussie");
    FlipScreen();
    WaitTicks(MESSAGE_TICKS);
    // Each link screen starts without a listing of the peer.
    gm_memset(list, 0, sizeof list);
    gm_strcpy(list[0].path, "gp:\\");
    gm_strcpy(list[1].path, "gp:\\");
    // The peer's request may be answered on the first pass: the listing it
    // gets must be the card's, not the empty record.
    GetFileList(&list[0]);
    CommSend(&rf_comm, RF_GETLIST);
    while (!LinkPass()) {
    }
    RfFree(&rf_desc, &rf_comm);
}
