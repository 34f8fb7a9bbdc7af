// A console program that tries the RF link between two consoles. What it
// does is chosen by E2PROM byte 0; byte 1 is its own mark; byte 3 holds
// a delay before the link is opened, in units of 1,000 ticks.
//   'X'  sends its mark as a byte and a record of LINKPROBE_RECORD bytes
//        made from it, then receives the peer's record and notes the byte
//        and the record it got (byte 2; sum at 4, first bytes at 8)
//   'R'  waits for a record that never comes
//   'Q'  ends at once, without opening the link
//   'I'  polls the link for bytes (and the keys) until the run ends; it
//        never sends and never takes a record
//   'S'  sends records until the run ends
//   'P'  plays the peer of radiolink: the handshake, then RF_PUTLIST and
//        the record in the card file gp:\R1.BIN, then, byte 4 times 1,000
//        ticks later, RF_PUTLIST and the record in gp:\R2.BIN (none when
//        there is no such file); then it polls as 'I' does
#include "console/console.h"

#define LINKPROBE_RECORD 20272
#define LINKPROBE_FILE_MAX 65536

static GpCommDesc desc;
static GpCommOps ops;
static u8 mine[LINKPROBE_RECORD];
static u8 theirs[LINKPROBE_RECORD];
static u8 file[LINKPROBE_FILE_MAX];

static void fill(u8 *record, u8 mark) {
    for (u32 i = 0; i < LINKPROBE_RECORD; ++i) record[i] = (u8)(mark + i * 13);
}

static int open_link(void) {
    desc.word[0] = 4;
    desc.word[1] = 1024;
    desc.word[2] = 19200;
    if (GpCommCreate(&desc, &ops) != 0) return 1;
    return ((GpCommOpenFn)ops.op[GP_COMM_OPEN])(&desc);
}

static void close_link(void) {
    ((GpCommCloseFn)ops.op[GP_COMM_CLOSE])(&desc);
    ((GpCommStepFn)ops.op[GP_COMM_RECEIVER_OFF])();
    ((GpCommStepFn)ops.op[GP_COMM_SENDER_OFF])();
    ((GpCommStepFn)ops.op[GP_COMM_RADIO_OFF])();
    GpCommDelete(&desc);
}

static int send_byte(int value) { return ((GpCommByteSendFn)ops.op[GP_COMM_BYTE_SEND])(value); }
static int poll_byte(u8 *byte) { return ((GpCommBytePollFn)ops.op[GP_COMM_BYTE_POLL])(byte); }
static void send_record(const void *record, int length) {
    ((GpCommRecordSendFn)ops.op[GP_COMM_RECORD_SEND])(record, length);
}

static void exchange(u8 mark) {
    fill(mine, mark);
    send_byte(mark);
    send_record(mine, LINKPROBE_RECORD);
    ((GpCommRecordReceiveFn)ops.op[GP_COMM_RECORD_RECEIVE])(theirs, LINKPROBE_RECORD);
    u8 byte = 0;
    poll_byte(&byte);
    u32 sum = 0;
    for (u32 i = 0; i < LINKPROBE_RECORD; ++i) sum += theirs[i];
    _gp_e2prom_write(2, 1, &byte);
    _gp_e2prom_write(4, 4, &sum);
    _gp_e2prom_write(8, 16, theirs);
}

static void delay(u8 units) {
    u32 until = GpTickCountGet() + units * 1000u;
    while (GpTickCountGet() < until) {
    }
}

static void poll_forever(void) {
    for (;;) {
        u8 byte;
        u32 key;
        poll_byte(&byte);
        GpKeyGetEx(&key);
    }
}

// RF_PUTLIST, then the card file as a record when there is one.
static void put_list(const char *path) {
    send_byte(3);
    GpFileHandle h;
    u32 n = 0;
    if (GpFileOpen(path, GP_FILE_READ, &h) != 0) return;
    GpFileRead(h, file, sizeof file, &n);
    GpFileClose(h);
    if (n) send_record(file, (int)n);
}

static void play_radiolink(u8 gap) {
    GpFatInit();
    send_byte(1);
    send_byte(1);
    for (int got = 0; got < 2;) {
        u8 byte;
        u32 key;
        GpKeyGetEx(&key);
        if (poll_byte(&byte) == 1) ++got;
    }
    put_list("gp:\\R1.BIN");
    delay(gap);
    put_list("gp:\\R2.BIN");
    poll_forever();
}

void GpMain(void *) {
    u8 head[5] = {0, 0, 0, 0, 0};
    _gp_e2prom_read(0, 5, head);
    delay(head[3]);
    if (head[0] == 'Q' || open_link() != 0) GpAppExit();
    if (head[0] == 'X') exchange(head[1]);
    if (head[0] == 'R') ((GpCommRecordReceiveFn)ops.op[GP_COMM_RECORD_RECEIVE])(theirs, LINKPROBE_RECORD);
    if (head[0] == 'I') poll_forever();
    if (head[0] == 'S') {
        fill(mine, head[1]);
        for (;;) send_record(mine, LINKPROBE_RECORD);
    }
    if (head[0] == 'P') play_radiolink(head[4]);
    close_link();
    GpAppExit();
}
