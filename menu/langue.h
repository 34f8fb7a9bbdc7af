/*
 * The language text table: six blocks of the same layout (Deutsch,
 * English, Espanol, Francais, Portugues (BR), Svenska), one for each value
 * of the language option. A block is 50 fixed-width text fields, each a
 * NUL-terminated text padded with NULs; a text is found by its block and
 * the field's byte offset in the block.
 */
#ifndef MENU_LANGUE_H
#define MENU_LANGUE_H

#include "console/console.h"

#define LANGUE_COUNT 6
#define LANGUE_BLOCK 2381

/* The fields in block order: name, byte offset, width. */
#define LANGUE_FIELDS(F)                        \
    F(LANGUAGE_NAME, 0, 21)                     \
    F(NO_SMC_OR_UNFORMATTED, 21, 50)            \
    F(IN_PROJECT, 71, 50)                       \
    F(YES, 121, 20)                             \
    F(NO, 141, 20)                              \
    F(CANCEL, 161, 20)                          \
    F(ACTIVE, 181, 20)                          \
    F(INACTIVE, 201, 20)                        \
    F(WAIT, 221, 50)                            \
    F(LANGUAGE, 271, 20)                        \
    F(SPEED, 291, 20)                           \
    F(SOUND, 311, 20)                           \
    F(SORT, 331, 20)                            \
    F(INTRO, 351, 20)                           \
    F(PLUGIN, 371, 20)                          \
    F(SESSION, 391, 20)                         \
    F(MENU_LAUNCHER, 411, 60)                   \
    F(MENU_EXPLORER, 471, 60)                   \
    F(MENU_PCLINK, 531, 60)                     \
    F(MENU_RFLINK, 591, 60)                     \
    F(MENU_FORMAT, 651, 60)                     \
    F(NO_SMC, 711, 50)                          \
    F(SMC_UNREADABLE, 761, 50)                  \
    F(NO_PROGRAMS, 811, 50)                     \
    F(LAUNCHING, 861, 50)                       \
    F(SCANNING, 911, 50)                        \
    F(LAUNCH_FAILED, 961, 50)                   \
    F(NO_FILES, 1011, 50)                       \
    F(ENTER_FILENAME, 1061, 70)                 \
    F(CONFIRM_OVERWRITE, 1131, 70)              \
    F(CONFIRM_DELETE, 1201, 70)                 \
    F(FOLDER_EXISTS, 1271, 70)                  \
    F(CHOOSE_PLUGIN, 1341, 70)                  \
    F(FREE_SPACE, 1411, 70)                     \
    F(FILE, 1481, 70)                           \
    F(PARENT, 1551, 10)                         \
    F(ROOT, 1561, 10)                           \
    F(COPY, 1571, 30)                           \
    F(MOVE, 1601, 30)                           \
    F(RENAME, 1631, 30)                         \
    F(DELETE, 1661, 30)                         \
    F(NEW_FOLDER, 1691, 30)                     \
    F(CANCEL_ACTION, 1721, 30)                  \
    F(OVERWRITE, 1751, 30)                      \
    F(FORMAT_ASK, 1781, 100)                    \
    F(FORMAT_TYPE, 1881, 100)                   \
    F(FORMATTING, 1981, 100)                    \
    F(FORMAT_DONE, 2081, 100)                   \
    F(FORMAT_COMPLETE, 2181, 100)               \
    F(FORMAT_FAST, 2281, 100)

/* Byte offsets of the fields in a block: TXT_LAUNCH_FAILED is 961. */
#define LANGUE_OFFSET_ENUM(name, offset, width) TXT_##name = offset,
enum LangueField : u32 { LANGUE_FIELDS(LANGUE_OFFSET_ENUM) };
#undef LANGUE_OFFSET_ENUM

/* One language block. */
#define LANGUE_MEMBER(name, offset, width) char field_##name[width];
struct LangueBlock {
    LANGUE_FIELDS(LANGUE_MEMBER)
};
#undef LANGUE_MEMBER

/* The table: LANGUE_COUNT blocks of LANGUE_BLOCK bytes, nothing between. */
extern const LangueBlock langues[LANGUE_COUNT];

/* The text at a field offset in the block of a language; a language past
 * the last block reads the first block. */
const char *LangText(u32 language, u32 field);

#endif
