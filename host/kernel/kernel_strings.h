// The kernel's string and status helpers, stdcall. BOOLEAN arguments are read from their low byte.
#pragma once

#include <stdint.h>

#include "kernel_types.h"
#include "runtime/platform.h"

void KW_STDCALL RtlInitAnsiString(AnsiString* string, const char* text);
// Strings of different length are unequal whatever their text; the maximum lengths play no part.
uint32_t KW_STDCALL RtlEqualString(const AnsiString* a, const AnsiString* b, uint32_t ignoreCase);
// With allocate set, the destination's earlier buffer and maximum are not consulted but replaced;
// without it, both must already describe a usable buffer.
uint32_t KW_STDCALL RtlAnsiStringToUnicodeString(UnicodeString* destination, const AnsiString* source,
                                                 uint32_t allocate);
uint32_t KW_STDCALL RtlUnicodeStringToAnsiString(AnsiString* destination, const UnicodeString* source,
                                                 uint32_t allocate);
uint32_t KW_STDCALL RtlCompareMemoryUlong(const void* source, uint32_t length, uint32_t value);
uint32_t KW_STDCALL RtlNtStatusToDosError(uint32_t status);
