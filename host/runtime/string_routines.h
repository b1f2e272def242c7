// Byte-string routines and the printf-style formatter used for all of the host's text.
// Strings are NUL-terminated bytes; case rules are ASCII only. No allocation, re-entrant.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

uint32_t StrLength(const char* text);
int StrCompare(const char* a, const char* b);
int StrCompareN(const char* a, const char* b, uint32_t n);
int StrCompareNoCase(const char* a, const char* b);
int StrCompareNoCaseN(const char* a, const char* b, uint32_t n);
char CharToLower(char c);
const char* StrFind(const char* text, const char* needle);
const char* StrFindChar(const char* text, char c);
// The byte 0 finds the terminator, as with StrFindChar.
const char* StrFindLastChar(const char* text, char c);
char* StrCopyBounded(char* buffer, const char* source, uint32_t size);
// A buffer with no terminator within size bytes counts as full and is left alone.
char* StrAppendBounded(char* buffer, const char* source, uint32_t size);

// Returns the length the whole output would have had; stores at most size - 1 bytes and a terminator.
// size 0 stores nothing (buffer may then be null). A negative '*' width left-justifies and a negative
// '*' precision counts as unset, as in C. A conversion the formatter does not know (or refuses, as %n)
// ends the formatting there: the rest of the format is copied as text and no argument is read.
uint32_t StrFormat(char* buffer, uint32_t size, const char* format, ...) __attribute__((format(gnu_printf, 3, 4)));
uint32_t StrFormatV(char* buffer, uint32_t size, const char* format, va_list args);
// The game's printf, for DbgPrint: the C library's rules throughout (flags + - 0 # and blank, integer
// precision, h narrowing, %e %f %g exactly rounded), with the Microsoft forms the game's libraries use
// (%I64d, %I32d, %S and %ws of 16-bit text, %C and %wc; text outside ASCII prints as '?').
uint32_t StrFormatGameV(char* buffer, uint32_t size, const char* format, va_list args);

// Memory routines of our own: the host links no C runtime.
void MemCopy(void* destination, const void* source, uint32_t count);
void MemMove(void* destination, const void* source, uint32_t count);
void MemFill(void* destination, uint8_t value, uint32_t count);
int MemCompare(const void* a, const void* b, uint32_t count);
