// The Direct3D table: the game's library functions that the host replaces, each by a jump to the
// host's own version, and with --debug-frame the thunks that count every call on the way.
#pragma once

#include <stdint.h>

#include <atomic>

#include "kernel/image/guest_patching.h"

enum : uint32_t { kDirect3DRowCount = 108, kCountingThunkBytes = 16 };

extern const RedirectRow kDirect3DRows[kDirect3DRowCount];

// One per row, for the frame end's call report: calls since the counter was last cleared.
struct Direct3DCallCounter {
  uint32_t count;  // raised by the row's thunk
  uint32_t guestAddress;
};
extern Direct3DCallCounter gDirect3DCallCounters[kDirect3DRowCount];
extern std::atomic<uint32_t> gDirect3DThunksInstalled;

// inc dword [counter]; jmp target; the rest zero.
void EncodeCountingThunk(uint8_t* thunk, uint32_t thunkAddress, uint32_t counterAddress, uint32_t target);

// Writes the table's jumps into the game's image (through counting thunks when --debug-frame names
// a frame) and logs how many.
void InstallDirect3DRedirects();
