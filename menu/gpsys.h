/*
 * E2PROM access and the console's identity services.
 *
 * Every E2PROM access of the shell goes through GpE2PROMRead and
 * GpE2PROMWrite, which hold resource lock 2 (the file system's lock) around
 * the platform's call, so an E2PROM access and a card operation never run
 * at once.
 *
 * The identity services read the card's unique ID by raw chip commands,
 * the console's device ID from the E2PROM, and read or write the two
 * user-info fields there. The device ID and the user-info fields are kept
 * scrambled with the build's identity key.
 *
 * Each service returns a result byte (0 to 255): 0 is success; otherwise
 * one of the GPSYS_ERR_* codes below or the low 8 bits of the platform
 * E2PROM service's result.
 */
#ifndef MENU_GPSYS_H
#define MENU_GPSYS_H

#include "console/console.h"

/* E2PROM addresses of the identity fields (16 bytes each, scrambled). */
#define E2PROM_DEVICE_ID 16
#define E2PROM_USER_INFO_1 36
#define E2PROM_USER_INFO_2 52
#define IDENTITY_FIELD_BYTES 16

/* The card's unique ID. */
#define SMC_ID_BYTES 16

/* Results of GpSmcIDGet. */
#define GPSYS_ERR_NO_CARD 2       /* no card in the slot */
#define GPSYS_ERR_CARD_ID 37      /* the third ID byte is not 0xA5 */
#define GPSYS_ERR_NO_UNIQUE_ID 38 /* unknown maker, no spare-area marker, or no valid ID group */
#define GPSYS_ERR_NOT_SET_UP 39   /* the card's operations are not set up (before GpFatInit) */

/* length bytes of the E2PROM from address into buffer, or from buffer to
 * the E2PROM; nothing is checked or retried. */
int GpE2PROMRead(int address, int length, void *buffer);
int GpE2PROMWrite(int address, int length, const void *buffer);

/* The card's 16-byte unique ID into out; out is untouched on failure. */
int GpSmcIDGet(u8 *out);

/* The console's device ID, descrambled, into out (left as read when the
 * read fails). */
int GpDeviceIDGet(u8 *out);

/* User info 1 or 2 (type 1 or 2) into buf, descrambled. Any other type
 * reads nothing, passes buf through the key and gives 0. */
int GpDevUserInfoGet(int type, u8 *buf);

/* Scrambles buf in place (it stays scrambled) and writes it as user info 1
 * or 2 (type 1 or 2); any other type writes nothing and gives 0. */
int GpDevUserInfoSet(int type, u8 *buf);

#endif
