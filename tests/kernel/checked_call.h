// Calls a function as the game's code calls it, and reports what the callee did to the stack and to
// the registers it must keep: the arguments pushed last first, ecx and edx loaded, and the stack
// aligned to 4 bytes only (never 16). One thread at a time.
#pragma once

#include <stdint.h>

struct CheckedCall {
  const void* function;
  uint32_t ecx;
  uint32_t edx;
  uint32_t count;          // 32-bit stack arguments
  uint32_t arguments[12];  // the first lies lowest
  uint32_t result;         // eax
  int32_t stackLeft;       // bytes the callee left on the stack: 0 when it removed exactly its arguments
  uint32_t clobbered;      // bit 0 ebx, 1 esi, 2 edi, 3 ebp
};

extern "C" void RunCheckedCall(CheckedCall* call);
