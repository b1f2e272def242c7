// The game's library functions that the host neither replaces nor may leave running: each gets a
// thunk that logs its name once and returns 0, or, for a Direct3D function, stops the run.
#pragma once

#include <stdint.h>

struct TrapRow {
  uint32_t guestAddress;
  const char* name;    // library tag, a blank, the function name
  int32_t stackBytes;  // what the function removes from the stack; -1 for the Direct3D rows
};

// Writes the thunks and a jump to each at its function's address. Called before any redirect.
void TrapUnreplacedLibraryFunctions();

// Called by thunk index.
extern "C" void UnreplacedLibraryCall(uint32_t index);
