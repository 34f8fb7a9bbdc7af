/*
 * The proof driver: a console program that runs the system's readers and
 * list builders over a fixture card and a firmware image and writes what
 * they give as texts, one line each. Built for the PC it runs under gpsim;
 * built for the console CPU it runs under qemu-arm with the stub layer;
 * the two runs must write the same lines.
 */
#ifndef PROOF_PROOF_H
#define PROOF_PROOF_H

#include "console/console.h"

/* Writes a line: formats into reportLine with gm_sprintf and draws it. */
#define REPORT(...)                            \
    do {                                       \
        gm_sprintf(reportLine, __VA_ARGS__);   \
        Report(reportLine);                    \
    } while (0)

#define REPORT_LINE_SIZE 2048
extern char reportLine[REPORT_LINE_SIZE];
void Report(const char *line);

/* FNV-1a over bytes bytes (0 bytes, or a null block: the empty hash). */
u32 Hash(const void *data, u32 bytes);

/* The card directories the driver reads, ending in a backslash; null after
 * the last. */
extern const char *const proofDirectories[];

/* Calls visit with the full path of every file of dir (no directory, no
 * navigation entry), in listing order. */
void ForEachFile(const char *dir, void (*visit)(const char *path));

/* The parts, in the order GpMain runs them. */
void ProveFormats(void);
void ProveFxeRestore(void);
void ProveDispatcher(void);
void ProvePlugins(void);
void ProveBitmaps(void);
void ProveModules(void);
void ProveLauncher(void);
void ProveGrid(void);
void ProveLanguages(void);
void ProveListing(void);

#endif
