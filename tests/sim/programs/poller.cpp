// Polls the keys and the tick counter for 60,000 ticks, then ends.
#include "console/console.h"

void GpMain(void *) {
    u32 start = GpTickCountGet();
    u32 key = 0;
    while (GpTickCountGet() - start < 60000) GpKeyGetEx(&key);
    GpAppExit();
}
