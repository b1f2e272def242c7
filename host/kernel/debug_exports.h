// The game's debug output and its bug checks.
#pragma once

#include <stdint.h>

#include "runtime/platform.h"

// cdecl: the game's printf-style format and its arguments; logged as "[game] ...". Returns 0.
uint32_t DbgPrint(const char* format, ...);
[[noreturn]] void KW_STDCALL KeBugCheck(uint32_t code);
