/*
 * When and with which compiler this program was built, as the hidden
 * version screen shows it. The texts and numbers are fixed when version.cpp
 * is compiled.
 */
#ifndef MENU_VERSION_H
#define MENU_VERSION_H

#include "console/console.h"

/* Build date: month in three English letters, day and year, separated by
 * blanks ("Jan 17 2005"). */
extern const char *VERSION_DATE;
/* Build time: hours, minutes and seconds, two digits each ("19:25:56"). */
extern const char *VERSION_TIME;
/* Major, minor and patch number of the compiler. */
extern const int VERSION_COMPILER[3];

const char *GetVersionDate(void);
const char *GetVersionTime(void);

#endif
