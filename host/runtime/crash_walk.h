// The crash report's walk over the faulting thread's stack.
#pragma once

#include <stdint.h>

// Return addresses into the game's code found on the stack.
struct CrashCaller {
  uint32_t callSite;     // the return address minus 5
  uint32_t stackOffset;  // bytes from esp
};
enum : uint32_t { kGameCodeFirst = 0x11000, kGameCodeLast = 0x1B769F, kCrashStackWords = 2048, kCrashCallersMax = 16 };
// readByte reads one byte of process memory at an address and returns 0 when it cannot be read.
uint32_t FindGameCallers(const uint32_t* stackWords, uint32_t wordCount,
                         int (*readByte)(uint32_t address, uint8_t* out), CrashCaller* callers);
