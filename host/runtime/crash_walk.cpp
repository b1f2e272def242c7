/*
 * Finds likely callers by testing stack words one by one, lowest offset first, without following
 * frame pointers.
 */
#include "crash_walk.h"

uint32_t FindGameCallers(const uint32_t* stackWords, uint32_t wordCount,
                         int (*readByte)(uint32_t address, uint8_t* out), CrashCaller* callers) {
  uint32_t found = 0;
  if (wordCount > kCrashStackWords) wordCount = kCrashStackWords;
  for (uint32_t i = 0; i < wordCount && found < kCrashCallersMax; i++) {
    uint32_t value = stackWords[i];
    if (value < kGameCodeFirst || value > kGameCodeLast) continue;
    // A return address follows a 5-byte near call.
    uint8_t opcode = 0;
    // Stale return addresses from finished calls match too, so results are candidates; an
    // unreadable byte only skips its word.
    if (!readByte(value - 5, &opcode) || opcode != 0xE8) continue;
    callers[found].callSite = value - 5;
    // Words are four bytes: index 3 gives offset 12.
    callers[found].stackOffset = i * 4;
    found++;
  }
  return found;
}
