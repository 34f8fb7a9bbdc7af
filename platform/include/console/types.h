/*
 * Basic types of the console platform.
 *
 * Console code includes only the headers under console/ and its own
 * headers; it builds freestanding for the console CPU and on the PC.
 * Every platform call is declared with GPAPI, one declaration a line, so
 * that the build can list what the platform offers; what only the PC's
 * console layer offers is declared with GP_PC_API.
 */
#ifndef CONSOLE_TYPES_H
#define CONSOLE_TYPES_H

#ifdef __cplusplus
#define GPAPI extern "C"
#define GP_BEGIN_DECLS extern "C" {
#define GP_END_DECLS }
#else
#define GPAPI extern
#define GP_BEGIN_DECLS
#define GP_END_DECLS
#endif
#define GP_PC_API GPAPI

/* 1 when console code is built for the console itself (the console CPU
 * with no operating system below it): the bios's memory places are then
 * read where they lie. 0 on the PC, where the console layer stands in. */
#if defined(__arm__) && !defined(__linux__)
#define GP_ON_CONSOLE 1
#else
#define GP_ON_CONSOLE 0
#endif

/* Checks the arguments of a formatting call against its format. */
#define GP_PRINTF(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))

typedef unsigned char u8;
typedef signed char s8;
typedef unsigned short u16;
typedef signed short s16;
typedef unsigned int u32;
typedef signed int s32;
typedef unsigned long long u64;
typedef signed long long s64;

/* Size of an object in memory (32 bits on the console). */
typedef __SIZE_TYPE__ gp_size_t;

#ifndef NULL
#ifdef __cplusplus
#define NULL nullptr
#else
#define NULL ((void *)0)
#endif
#endif

#ifdef __cplusplus
static_assert(sizeof(u8) == 1 && sizeof(u16) == 2 && sizeof(u32) == 4 && sizeof(u64) == 8,
              "console integer widths");
#endif

#endif
