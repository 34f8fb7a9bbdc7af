// The start dispatcher.
#include "launch.h"

#include "binstart.h"
#include "fxestart.h"
#include "gxbstart.h"
#include "gxfstart.h"

void LaunchFile(const char *path) {
    if (!path || !path[0]) return;
    if (CheckBin(path) == 0) LaunchBin(path);
    if (CheckFxe(path) == 0) LaunchFxe(path);
    // This test goes by the name alone, so FXE contents under a .GXB name are caught only because
    // CheckFxe runs earlier.
    if (CheckGxb(path) == 0) LaunchGxb(path);
    if (CheckGxf(path) == 0) LaunchGxf(path);
}
