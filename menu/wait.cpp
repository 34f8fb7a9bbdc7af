// Busy waits on the tick counter and the keys.
#include "wait.h"

void WaitUntil(u32 deadline) {
    tick = deadline;
    while (tick > GpTickCountGet()) {
    }
}

void WaitTicks(u32 ticks) { WaitUntil(GpTickCountGet() + ticks); }

void WaitKey(void) {
    do {
        GpKeyGetEx(&key);
    } while (key == 0);
}
