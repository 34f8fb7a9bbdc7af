// A console program that tries the RF link between two consoles. What it
// does is chosen by E2PROM byte 0; byte 1 is its own mark; byte 3 holds
// a delay before the link is opened, in units of 100,000 ticks.
//   'X'  sends its mark as a byte and a record of LINKPROBE_RECORD bytes
//        made from it, then receives the peer's record and notes the byte
//        and the record it got (byte 2; sum at 4, first bytes at 8)
//   'R'  waits for a record that never comes
//   'Q'  ends at once, without opening the link
#include "console/console.h"

#define LINKPROBE_RECORD 20272

static GpCommDesc desc;
static GpCommOps ops;
static u8 mine[LINKPROBE_RECORD];
static u8 theirs[LINKPROBE_RECORD];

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

static void exchange(u8 mark) {
    fill(mine, mark);
    ((GpCommByteSendFn)ops.op[GP_COMM_BYTE_SEND])(mark);
    ((GpCommRecordSendFn)ops.op[GP_COMM_RECORD_SEND])(mine, LINKPROBE_RECORD);
    ((GpCommRecordReceiveFn)ops.op[GP_COMM_RECORD_RECEIVE])(theirs, LINKPROBE_RECORD);
    u8 byte = 0;
    ((GpCommBytePollFn)ops.op[GP_COMM_BYTE_POLL])(&byte);
    u32 sum = 0;
    for (u32 i = 0; i < LINKPROBE_RECORD; ++i) sum += theirs[i];
    _gp_e2prom_write(2, 1, &byte);
    _gp_e2prom_write(4, 4, &sum);
    _gp_e2prom_write(8, 16, theirs);
}

static void delay(u8 units) {
    u32 until = GpTickCountGet() + units * 100000u;
    while (GpTickCountGet() < until) {
    }
}

void GpMain(void *) {
    u8 head[4] = {0, 0, 0, 0};
    _gp_e2prom_read(0, 4, head);
    delay(head[3]);
    if (head[0] == 'Q' || open_link() != 0) GpAppExit();
    if (head[0] == 'X') exchange(head[1]);
    if (head[0] == 'R') ((GpCommRecordReceiveFn)ops.op[GP_COMM_RECORD_RECEIVE])(theirs, LINKPROBE_RECORD);
    close_link();
    GpAppExit();
}
