// The Xbox kernel's exports as the host provides them: one row per ordinal the game may import.
#pragma once

#include <stdint.h>

struct KernelExportRow {
  uint32_t ordinal;
  const char* name;
  const void* target;  // the host function or variable that stands for it
};

// The row of an ordinal, or null when the host has none.
const KernelExportRow* FindKernelExport(uint32_t ordinal);
// The whole table, sorted by ordinal.
const KernelExportRow* KernelExportRows(uint32_t* count);
