// The card chip's low-level operations: pointers that GpFatInit fills and
// that are null before. Both platform layers build this file; the PC's
// fills them (platform/host/src/card_chip.cpp), the console stub layer
// leaves them null.
#include "console/card.h"

extern "C" {
void (*SM_CHIP_EN)(void) = nullptr;
void (*SM_CHIP_DIS)(void) = nullptr;
void (*SM_CLE_EN)(void) = nullptr;
void (*SM_CLE_DIS)(void) = nullptr;
void (*SM_ALE_EN)(void) = nullptr;
void (*SM_ALE_DIS)(void) = nullptr;
void (*sm_write_gp32)(u8 value) = nullptr;
u8 (*sm_read_gp32)(void) = nullptr;
void (*sm_read_en_gp32)(void) = nullptr;
void (*sm_read_dis_gp32)(void) = nullptr;
void (*sm_busy_gp32)(void) = nullptr;
}
