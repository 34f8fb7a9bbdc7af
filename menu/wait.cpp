// Busy waits on the tick counter and the keys.
#include "wait.h"

void WaitTicks(u32 ticks) {
    tick = GpTickCountGet() + ticks;
    while (tick > GpTickCountGet()) {
    }
}

void WaitKey(void) {
    do {
        GpKeyGetEx(&key);
    } while (key == 0);
}
