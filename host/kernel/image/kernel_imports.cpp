/*
 * Walks the thunk table in the mapped image and overwrites each ordinal with an address. It must
 * run once per loaded image, because a second pass would take the addresses for ordinals.
 */
#include "kernel_imports.h"

#include "guest_code.h"
#include "guest_patching.h"
#include "kernel/kernel_exports.h"
#include "runtime/log.h"
#include "xbe_loader.h"

extern "C" void UnimplementedKernelExport(uint32_t ordinal) {
  FatalError("game called unimplemented kernel export #%u", ordinal);
}

// Stubs for missing exports, 16 bytes each, from pages taken as they fill.
static uint8_t* gStubPage;
static uint32_t gStubPageUsed;

static uint32_t NewMissingExportStub(uint32_t ordinal) {
  // A page holds 256 stubs. A full page is dropped from the variable but never freed, since table
  // words still point into it.
  if (gStubPage == nullptr || 4096 - gStubPageUsed < kMissingExportStubSize) {
    gStubPage = AllocateCodePage();
    gStubPageUsed = 0;
    if (gStubPage == nullptr) FatalError("out of memory for the kernel import stubs");
  }
  uint8_t* stub = gStubPage + gStubPageUsed;
  gStubPageUsed += kMissingExportStubSize;
  uint32_t address = (uint32_t)(uintptr_t)stub;
  EncodeMissingExportStub(stub, address, ordinal, (uint32_t)(uintptr_t)&UnimplementedKernelExport);
  return address;
}

void ResolveKernelImports(uint32_t thunkTable) {
  // The table lies in the image (the loader checked its address); it may not run past the image's end.
  uint32_t end = gXbeImage.imageBase + gXbeImage.mappedSize;
  int resolved = 0;
  int missing = 0;
  // The walk stops at the zero word or where a whole word no longer fits in the image.
  for (uint32_t address = thunkTable; address >= gXbeImage.imageBase && address + 4 <= end; address += 4) {
    uint32_t* word = (uint32_t*)(uintptr_t)address;
    if (*word == 0) break;
    // The top bit only marks the word as an ordinal: 0x80000031 gives 49.
    uint32_t ordinal = *word & 0x7FFFFFFFu;
    const KernelExportRow* row = FindKernelExport(ordinal);
    if (row != nullptr) {
      *word = (uint32_t)(uintptr_t)row->target;
    } else {
      LogMessage(kLogWarning, "kernel export #%u is not implemented", ordinal);
      *word = NewMissingExportStub(ordinal);
      missing++;
    }
    resolved++;
  }
  LogMessage(kLogInfo, "resolved %d kernel imports (%d missing)", resolved, missing);
}
