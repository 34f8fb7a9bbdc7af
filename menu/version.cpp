// Build date, time and compiler version, taken from the compiler when this
// file is compiled.
#include "version.h"

static_assert(sizeof(__DATE__) == 12 && sizeof(__TIME__) == 9, "build date and time texts");

#ifdef __GNUC__
#define VERSION_MAJOR __GNUC__
#define VERSION_MINOR __GNUC_MINOR__
#define VERSION_PATCH __GNUC_PATCHLEVEL__
#else
#define VERSION_MAJOR 0
#define VERSION_MINOR 0
#define VERSION_PATCH 0
#endif

const char *VERSION_DATE = __DATE__;
const char *VERSION_TIME = __TIME__;
const int VERSION_COMPILER[3] = {VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH};

const char *GetVersionDate(void) { return VERSION_DATE; }

const char *GetVersionTime(void) { return VERSION_TIME; }
