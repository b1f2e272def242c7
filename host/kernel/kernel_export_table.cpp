// The export table, sorted by ordinal. Imports without a row are bound to stubs that stop the run
// when the game calls them.
#include "kernel_exports.h"

static const KernelExportRow kKernelExportRows[] = {
    {0, nullptr, nullptr},  // the end; no export has ordinal 0
};

const KernelExportRow* FindKernelExport(uint32_t ordinal) {
  for (const KernelExportRow* row = kKernelExportRows; row->ordinal != 0; row++) {
    if (row->ordinal == ordinal) return row;
  }
  return nullptr;
}
