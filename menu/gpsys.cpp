// E2PROM access and the console's identity services.
#include "gpsys.h"

// The identity key comes from the build (GP_IDENTITY_KEY: eight byte
// values). It is the key with which the system software keeps the device ID
// and the user-info fields in the E2PROM. This is obfuscation, not
// protection: the fields are XORed with a fixed key that every build
// carries, and a field known to be zero gives the key away.
#ifndef GP_IDENTITY_KEY
#error "GP_IDENTITY_KEY must be set by the build: eight byte values"
#endif
static const u8 kIdentityKey[] = {GP_IDENTITY_KEY};
static_assert(sizeof kIdentityKey == 8, "GP_IDENTITY_KEY must hold exactly eight bytes");

// ---- E2PROM ----------------------------------------------------------------

int GpE2PROMRead(int address, int length, void *buffer) {
    _gp_os_res_lock(GP_LOCK_FILESYSTEM);
    int result = _gp_e2prom_read(address, length, buffer);
    _gp_os_res_unlock(GP_LOCK_FILESYSTEM);
    return result & 0xFF;
}

int GpE2PROMWrite(int address, int length, const void *buffer) {
    _gp_os_res_lock(GP_LOCK_FILESYSTEM);
    int result = _gp_e2prom_write(address, length, buffer);
    _gp_os_res_unlock(GP_LOCK_FILESYSTEM);
    return result & 0xFF;
}

// ---- Scrambled identity fields ----------------------------------------------

// Scrambles and descrambles alike: byte i XOR key byte (i mod 8).
static void ScrambleField(u8 *field) {
    for (int i = 0; i < IDENTITY_FIELD_BYTES; ++i) field[i] ^= kIdentityKey[i & 7];
}

// E2PROM address of user info 1 or 2, 0 for any other type.
static int UserInfoAddress(int type) {
    if (type == 1) return E2PROM_USER_INFO_1;
    if (type == 2) return E2PROM_USER_INFO_2;
    return 0;
}

int GpDeviceIDGet(u8 *out) {
    int result = GpE2PROMRead(E2PROM_DEVICE_ID, IDENTITY_FIELD_BYTES, out);
    if (result) return result;
    ScrambleField(out);
    return 0;
}

int GpDevUserInfoGet(int type, u8 *buf) {
    int address = UserInfoAddress(type);
    if (address) {
        int result = GpE2PROMRead(address, IDENTITY_FIELD_BYTES, buf);
        if (result) return result;
    }
    ScrambleField(buf);
    return 0;
}

int GpDevUserInfoSet(int type, u8 *buf) {
    ScrambleField(buf);
    int address = UserInfoAddress(type);
    if (!address) return 0;
    return GpE2PROMWrite(address, IDENTITY_FIELD_BYTES, buf);
}

// ---- The card's unique ID ----------------------------------------------------

#define SMC_ID_AREA 256
#define SMC_ID_GROUPS 8
#define SMC_SPARE_BYTES 8
#define SMC_CMD_RESET 0xFF
#define SMC_CMD_READ_ID 0x90
#define SMC_CMD_READ_SPARE 0x50
#define SMC_THIRD_ID_BYTE 0xA5

// The card's operations are filled by GpFatInit; before it they are null.
static int CardOpsSetUp(void) {
    return SM_CHIP_EN && SM_CHIP_DIS && SM_CLE_EN && SM_CLE_DIS && SM_ALE_EN && SM_ALE_DIS && sm_write_gp32 &&
           sm_read_gp32 && sm_read_en_gp32 && sm_read_dis_gp32 && sm_busy_gp32;
}

static void WriteCardByte(u8 b) {
    sm_read_dis_gp32();
    sm_write_gp32(b);
    sm_read_en_gp32();
}

static void ReadCardBytes(u8 *out, int count) {
    sm_read_en_gp32();
    for (int i = 0; i < count; ++i) out[i] = sm_read_gp32();
    sm_read_dis_gp32();
}

// Selects the chip and latches one command.
static void SendCommand(u8 command) {
    SM_CHIP_EN();
    SM_CLE_EN();
    WriteCardByte(command);
    SM_CLE_DIS();
}

static void ResetCard(void) {
    SendCommand(SMC_CMD_RESET);
    sm_busy_gp32();
}

// Devices 0x79 and 0x76 take four address bytes, others three.
static int AddressBytes(u8 device) { return device == 0x79 || device == 0x76 ? 4 : 3; }

// The maker's unique-ID command bytes, or null for a maker without one.
static const u8 *UniqueIdCommands(u8 maker) {
    static const u8 kMakerEC[3] = {0x30, 0x65, 0x00};
    static const u8 kMaker98[3] = {0x5A, 0xB5, 0x00};
    if (maker == 0xEC) return kMakerEC;
    if (maker == 0x98) return kMaker98;
    return NULL;
}

// Reads the 256-byte ID area, split into the ID copies and their
// complements: byte n goes to the ID half when n mod 32 is below 16.
static void ReadIdArea(const u8 *commands, u8 device, u8 *ids, u8 *complements) {
    SM_CHIP_DIS();
    SM_CHIP_EN();
    SM_CLE_EN();
    for (int i = 0; i < 3; ++i) WriteCardByte(commands[i]);
    SM_CLE_DIS();
    SM_ALE_EN();
    for (int i = 0; i < AddressBytes(device); ++i) WriteCardByte(0x00);
    SM_ALE_DIS();
    sm_busy_gp32();

    u8 area[SMC_ID_AREA];
    ReadCardBytes(area, SMC_ID_AREA);
    int id = 0, complement = 0;
    for (int n = 0; n < SMC_ID_AREA; ++n) {
        if (n % 32 < 16) ids[id++] = area[n];
        else complements[complement++] = area[n];
    }
    SM_CHIP_DIS();
}

// Whether the spare area carries the marker 0x55 0xAA at one of the
// positions 0 to 3.
static int SpareMarked(u8 device) {
    SendCommand(SMC_CMD_READ_SPARE);
    SM_ALE_EN();
    sm_read_dis_gp32();
    for (int i = 0; i < AddressBytes(device); ++i) sm_write_gp32(0x00);
    sm_read_en_gp32();
    SM_ALE_DIS();
    sm_busy_gp32();
    u8 spare[SMC_SPARE_BYTES];
    ReadCardBytes(spare, SMC_SPARE_BYTES);
    SM_CHIP_DIS();

    int marks = 0;
    for (int j = 0; j < 4; ++j)
        if (spare[j] == 0x55 && spare[j + 1] == 0xAA) ++marks;
    return marks > 0;
}

// A group is valid when every ID byte is the complement of its copy's byte.
static int GroupValid(const u8 *id, const u8 *complement) {
    for (int i = 0; i < SMC_ID_BYTES; ++i)
        if (id[i] != (u8)~complement[i]) return 0;
    return 1;
}

// Everything after the presence test, with lock 2 held.
static int ReadSmcId(u8 *out) {
    if (!CardOpsSetUp()) return GPSYS_ERR_NOT_SET_UP;
    ResetCard();

    SendCommand(SMC_CMD_READ_ID);
    SM_ALE_EN();
    WriteCardByte(0x00);
    SM_ALE_DIS();
    u8 chipId[3];
    ReadCardBytes(chipId, 3);
    u8 maker = chipId[0], device = chipId[1];
    if (chipId[2] != SMC_THIRD_ID_BYTE) return GPSYS_ERR_CARD_ID;
    const u8 *commands = UniqueIdCommands(maker);
    if (!commands) return GPSYS_ERR_NO_UNIQUE_ID;

    u8 ids[SMC_ID_AREA / 2], complements[SMC_ID_AREA / 2];
    ReadIdArea(commands, device, ids, complements);
    if (!SpareMarked(device)) return GPSYS_ERR_NO_UNIQUE_ID;

    for (int g = 0; g < SMC_ID_GROUPS; ++g) {
        const u8 *id = ids + SMC_ID_BYTES * g;
        if (!GroupValid(id, complements + SMC_ID_BYTES * g)) continue;
        gm_memcpy(out, id, SMC_ID_BYTES);
        ResetCard();
        return 0;
    }
    return GPSYS_ERR_NO_UNIQUE_ID;
}

int GpSmcIDGet(u8 *out) {
    _gp_os_res_lock(GP_LOCK_FILESYSTEM);
    int result = (GpSMCDetected() & 0xFF) ? GPSYS_ERR_NO_CARD : ReadSmcId(out);
    _gp_os_res_unlock(GP_LOCK_FILESYSTEM);
    return result;
}
