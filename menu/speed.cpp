// Processor speed settings.
#include "speed.h"

struct ClockSetting {
    u32 mhz;      // speed option value
    u32 hz;       // clock handed to the bios
    u32 pllWord;
    u32 divider;
};

// 80 and 100 have no setting of their own: they run at 132 MHz.
static const ClockSetting kClockSettings[] = {
    {30, 33000000, 0x3A013, 0},  {40, 41000000, 0x21041, 2},   {66, 67500000, 0x25021, 2},
    {80, 132000000, 0x24001, 3}, {100, 132000000, 0x24001, 3}, {132, 132000000, 0x24001, 3},
};

static const ClockSetting *FindClockSetting(u32 speed) {
    for (u32 i = 0; i < sizeof kClockSettings / sizeof kClockSettings[0]; ++i)
        if (kClockSettings[i].mhz == speed) return &kClockSettings[i];
    return NULL;
}

u32 SpeedClockHz(u32 speed) {
    const ClockSetting *setting = FindClockSetting(speed);
    return setting ? setting->hz : 0;
}

void SetSpeed(u32 speed) {
    const ClockSetting *setting = FindClockSetting(speed);
    if (!setting) return;
    GpClockSpeedChange((int)setting->hz, (int)setting->pllWord, (int)setting->divider);
    // A clock change needs the sound output set up again.
    GpPcmInit(GP_PCM_RATE_11K, GP_PCM_8BIT);
}
