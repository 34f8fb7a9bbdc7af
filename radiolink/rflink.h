/*
 * The link screen of radiolink: opens the console's serial link, connects
 * to a second console running radiolink with a two-byte handshake, then
 * answers the peer's commands, exchanges FileList records with it and
 * shows the local listing (left panel) beside the peer's (right panel)
 * until B is pressed.
 */
#ifndef RADIOLINK_RFLINK_H
#define RADIOLINK_RFLINK_H

#include "console/console.h"

/* The link descriptor and the table of link operations of the bios's
 * communication service. */
typedef GpCommDesc RfDesc;
typedef GpCommOps RfComm;

/* Command bytes on the link. */
#define RF_CONNECT 1  /* first byte of the handshake */
#define RF_GETLIST 2  /* asks the peer for its listing */
#define RF_PUTLIST 3  /* answer to RF_GETLIST: the listing follows as a record */

/* Bit rate of the link, in the descriptor. */
#define RF_BIT_RATE 19200

/* Creates and opens the link: 0 when it is open, 1 otherwise (a link
 * created but not opened is released again). */
int RfInit(RfDesc *desc, RfComm *comm);

/* The handshake: sends RF_CONNECT and the low byte of value, then waits
 * for two bytes from the peer. 0 when connected; 1 when a send failed,
 * value is not positive, or the key word read while waiting equals
 * cancelKey. No time-out. */
int RfConnect(RfComm *comm, int value, u32 cancelKey);

/* Closes and releases the link. */
void RfFree(RfDesc *desc, RfComm *comm);

/* Takes one byte off the link, if one has arrived, and handles it:
 * RF_GETLIST is answered with RF_PUTLIST and the local listing,
 * RF_PUTLIST receives the peer's listing; other bytes are dropped. */
void RfEvent(void);

/* The whole link screen, from opening the link to closing it. */
void Rflink(void);

#endif
