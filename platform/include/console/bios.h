/*
 * Bios services, kernel locks, tick counter and keys.
 */
#ifndef CONSOLE_BIOS_H
#define CONSOLE_BIOS_H

#include "types.h"

/* Program hand-over. A program block is a u32 length word followed by a
 * program image. GpAppExecute returns only when the start failed. */
GPAPI void GpAppExecute(void *block, const char *path);
GPAPI void GpAppPathSet(const char *path, int length);
GPAPI void GpAppExit(void);

/* Processor clock; the result is not meaningful. */
GPAPI int GpClockSpeedChange(int hz, int pllWord, int divider);

/* The running program's path that the bios keeps at RAM 0x0C7B0C00:
 * NUL-terminated text, at most GP_RUNNING_PATH_SIZE bytes. On the console
 * it is read there; on the PC the console layer keeps it. */
#define GP_RUNNING_PATH_ADDRESS 0x0C7B0C00u
#define GP_RUNNING_PATH_SIZE 256
#if GP_ON_CONSOLE
static inline const char *GpRunningPath(void) { return (const char *)GP_RUNNING_PATH_ADDRESS; }
#else
GP_PC_API const char *GpRunningPath(void);
#endif

/* Flash: the firmware image is flashed at address 0 and read in place.
 * GpFlashAddress turns a console flash address into a pointer: on the
 * console the address itself; on the PC a pointer into the layer's flash
 * (null when nothing is mapped there), where beyond the image lies erased
 * flash that reads 0xFF. */
#define GP_FLASH_IMAGE_SIZE 0x80000u
#define GP_FLASH_MAPPED_SIZE 0x100000u
#if GP_ON_CONSOLE
static inline const void *GpFlashAddress(u32 address) { return (const void *)address; }
#else
GP_PC_API const void *GpFlashAddress(u32 address);
#endif

/* The little-endian word of flash at address (any alignment), read byte by
 * byte through GpFlashAddress: the caller keeps address + 3 within the
 * mapped flash. */
static inline u32 GpFlashWord(u32 address) {
    const u8 *p = (const u8 *)GpFlashAddress(address);
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

/* E2PROM (bios service 0x105); the low byte of the result is 0 on success. */
GPAPI int _gp_e2prom_read(int address, int length, void *buffer);
GPAPI int _gp_e2prom_write(int address, int length, const void *buffer);

/* Numbered kernel resource locks: 0 heap, 2 file system and E2PROM,
 * 3 graphics. */
#define GP_LOCK_HEAP 0
#define GP_LOCK_FILESYSTEM 2
#define GP_LOCK_GRAPHICS 3
GPAPI void _gp_os_res_lock(int number);
GPAPI void _gp_os_res_unlock(int number);

/* Tick counter: wraps at 32 bits. */
GPAPI u32 GpTickCountGet(void);

/* Key word: one bit a button, the buttons held now. */
#define GP_KEY_LEFT 0x001u
#define GP_KEY_DOWN 0x002u
#define GP_KEY_RIGHT 0x004u
#define GP_KEY_UP 0x008u
#define GP_KEY_PAGE_BACK 0x010u
#define GP_KEY_B 0x020u
#define GP_KEY_A 0x040u
#define GP_KEY_PAGE_FORWARD 0x080u
#define GP_KEY_START 0x100u
#define GP_KEY_SELECT 0x200u
GPAPI void GpKeyGetEx(u32 *key);

/* The standard library's array sort; stays within the array whatever the
 * comparator answers. */
GPAPI void qsort(void *base, gp_size_t count, gp_size_t size, int (*compare)(const void *, const void *));

/* Entry of every console program, called by the start-up code; each
 * program defines it (it is no platform call). */
GP_BEGIN_DECLS void GpMain(void *arg); GP_END_DECLS

#endif
