/*
 * The RF serial link (bios services 0x101 and 0x102).
 *
 * GpCommCreate fills a table of link operations; a program calls an entry
 * by its index, through a pointer of the type that entry needs (the types
 * below). Command bytes and records travel apart: a record sent with
 * GP_COMM_RECORD_SEND arrives whole at the peer's GP_COMM_RECORD_RECEIVE
 * and is never seen by GP_COMM_BYTE_POLL.
 *
 * Bytes and records that the peer sends while this console's link is not
 * open are kept until it opens; what has arrived and was not taken when
 * the link closes (GP_COMM_CLOSE) is dropped; what the peer sent and this
 * console has not taken is withdrawn when the peer closes its link or ends.
 */
#ifndef CONSOLE_SERIAL_H
#define CONSOLE_SERIAL_H

#include "types.h"

/* Link descriptor: eight words, filled by the caller. */
typedef struct GpCommDesc {
    u32 word[8];
} GpCommDesc;

/* Descriptor word that holds the link's bit rate. */
#define GP_COMM_WORD_RATE 2

/* Table of link operations, filled by GpCommCreate and called by index;
 * each entry is called through a pointer of the type its operation needs.
 * An entry not listed below ends the program when it is called. */
#define GP_COMM_OPS 23
typedef void (*GpCommFn)(void);
typedef struct GpCommOps {
    GpCommFn op[GP_COMM_OPS];
} GpCommOps;

/* Entries of the table. */
#define GP_COMM_OPEN 0            /* GpCommOpenFn: 0 when the link is open */
#define GP_COMM_CLOSE 1           /* GpCommCloseFn: closes the link */
#define GP_COMM_RECEIVER_OFF 2    /* GpCommStepFn: second step of closing */
#define GP_COMM_SENDER_OFF 16     /* GpCommStepFn: third step of closing */
#define GP_COMM_RADIO_OFF 3       /* GpCommStepFn: last step of closing */
#define GP_COMM_RECORD_SEND 5     /* GpCommRecordSendFn: returns when its transfer is over */
#define GP_COMM_BYTE_SEND 6       /* GpCommByteSendFn: 1 when the byte was sent */
#define GP_COMM_RECORD_RECEIVE 7  /* GpCommRecordReceiveFn: returns when a record has arrived */
#define GP_COMM_BYTE_POLL 8       /* GpCommBytePollFn: 1 when a byte arrived and was stored */

/* Types of the entries. A record receive takes the next record that
 * arrives: one of `length` bytes is copied into the buffer; one of another
 * length is refused and the buffer is left as it was. */
typedef int (*GpCommOpenFn)(GpCommDesc *desc);
typedef void (*GpCommCloseFn)(GpCommDesc *desc);
typedef void (*GpCommStepFn)(void);
typedef void (*GpCommRecordSendFn)(const void *record, int length);
typedef int (*GpCommByteSendFn)(int byte);
typedef void (*GpCommRecordReceiveFn)(void *record, int length);
typedef int (*GpCommBytePollFn)(u8 *byte);

/* Largest record the link carries, in bytes. */
#define GP_COMM_RECORD_MAX 65536

/* 0 when the link was created and the table filled. */
GPAPI int GpCommCreate(GpCommDesc *desc, GpCommOps *ops);
GPAPI int GpCommDelete(GpCommDesc *desc);

#endif
