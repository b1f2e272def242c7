// Trace hooks on game functions: the function's first bytes move into a trampoline that logs the call
// through TraceHandler and then runs them, and a jump to the trampoline takes their place.
#pragma once

#include <stdint.h>
#include <atomic>

struct TraceRecord {
  const char* name;
  std::atomic<uint32_t> calls;
  std::atomic<uint8_t> lastActive;  // the bytes "LoadManager::Update" compares with its previous call
  std::atomic<uint8_t> lastFlag19;
};

// count is at least 5 and covers whole instructions that do not depend on where they run. 1 when
// installed; 0 (with a warning) for a range outside the game's image or too long to move.
int InstallTraceHook(uint32_t address, uint32_t count, const char* name);

// arguments points at the traced call's stack arguments.
extern "C" void TraceHandler(TraceRecord* record, uint32_t ecx, const uint32_t* arguments);

// --trace-file: one hook per line with a non-zero address and a count above 4.
void InstallTraceHooksFromFile(const char* path);

// --trace-states: hooks on the game's state changes and its load manager.
void InstallStateTraceHooks();
