// Changes to the game's code: the 5-byte jump every redirect uses, and the redirection of the game's
// reads of the Xbox processor control region through fs:.
#pragma once

#include <stdint.h>

// Writes 0xE9 and target - site - 5 at site; returns that displacement.
int32_t WriteJump(uint32_t site, uint32_t target);

// A library function of the game (its guest address) and the host function that stands in for it,
// which removes argumentBytes of arguments.
struct RedirectRow {
  uint32_t guestAddress;
  const void* replacement;
  uint32_t argumentBytes;
};

// A zeroed 4096-byte page the host writes code into; execute-read-write. Null when refused.
uint8_t* AllocateCodePage();

// Each of the game's fs: reads of its table becomes a call of a stub that reads the calling thread's
// ThreadControlBlock instead; a site whose bytes differ is left alone.
void PatchGuestFsReads();
