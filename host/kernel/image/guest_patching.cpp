/*
 * Writes into the game's code in place and supplies the executable pages the other patchers fill.
 * For each fs: read, a stub is built in one shared page and the site's instruction becomes a call
 * to it. The sites must already be loaded and writable, as they are read and overwritten directly
 * through their guest addresses.
 */
#include "guest_patching.h"

#include "guest_code.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

enum : uint8_t { kEax = 0, kEcx = 1, kEdi = 7 };

// The game's instructions that read the processor control region: +0x04 stack base, +0x20 the
// address of its +0x28, +0x24 the IRQL byte, +0x28 the current thread, +0x58.
static constexpr FsSiteRow kFsSiteRows[] = {
    {0x95E72, 6, 0, kEax, 0x20},  {0x98305, 6, 0, kEax, 0x20},  {0x98321, 6, 0, kEax, 0x28},
    {0x98327, 7, 1, kEdi, 0x04},  {0x983C9, 8, 0, kEax, 0x24},  {0x983D5, 6, 0, kEax, 0x28},
    {0x983E0, 7, 1, kEcx, 0x04},  {0x983F1, 8, 0, kEax, 0x24},  {0x983FD, 6, 0, kEax, 0x28},
    {0x98403, 7, 1, kEcx, 0x04},  {0x9BF9C, 6, 0, kEax, 0x28},  {0x9C078, 6, 0, kEax, 0x28},
    {0x12C841, 8, 0, kEax, 0x24}, {0x12C857, 6, 0, kEax, 0x28}, {0x12C868, 7, 1, kEcx, 0x04},
    {0x12C8CF, 8, 0, kEax, 0x24}, {0x12C8E3, 6, 0, kEax, 0x28}, {0x12C8F4, 7, 1, kEcx, 0x04},
    {0x12C9F9, 7, 1, kEcx, 0x04}, {0x159D84, 6, 0, kEax, 0x20}, {0x17B262, 8, 0, kEax, 0x24},
    {0x17CB53, 8, 0, kEax, 0x24}, {0x17E2C1, 6, 0, kEax, 0x58}, {0x17E2E6, 6, 0, kEax, 0x58},
};
// At no more than 16 bytes a stub, 24 stubs take at most 384 bytes of the single page.
constexpr uint32_t kFsSiteCount = sizeof(kFsSiteRows) / sizeof(kFsSiteRows[0]);
static_assert(kFsSiteCount == 24, "the game has 24 fs: reads");

static uint8_t* GuestBytes(uint32_t address) { return (uint8_t*)(uintptr_t)address; }

int32_t WriteJump(uint32_t site, uint32_t target) {
  EncodeRelative(GuestBytes(site), 0xE9, site, target);
  return (int32_t)(target - site - 5);
}

uint8_t* AllocateCodePage() {
  uint8_t* page = (uint8_t*)PageAlloc(4096);
  // A page that can't be made executable is given back, so callers only have to test for null.
  if (page != nullptr && !VmProtect(page, 4096, kVmExecuteReadWrite)) {
    PageFree(page, 4096);
    return nullptr;
  }
  return page;
}

void PatchGuestFsReads() {
  uint8_t* stubs = AllocateCodePage();
  if (stubs == nullptr) FatalError("out of memory for the fs: stubs");
  uint8_t tlsLoad[8];
  uint32_t tlsLoadLength = EmitTlsLoad(tlsLoad);
  uint32_t used = 0;
  int patched = 0;
  for (const FsSiteRow& row : kFsSiteRows) {
    uint8_t expected[kFsSiteMaxLength];
    uint32_t length = EncodeFsSiteRead(row, expected);
    // Rebuilding the instruction from the row and comparing it first keeps a wrong row from
    // damaging other code. Site 0x17B262 is also a library trap: if the trap's jump is already
    // there, the bytes differ and the site is skipped with a warning.
    if (length == 0 || length != row.length || MemCompare(GuestBytes(row.address), expected, length) != 0) {
      LogMessage(kLogWarning, "fs: site %08x does not match expected bytes; skipped", row.address);
      continue;
    }
    uint8_t* stub = stubs + used;
    // The stub is complete before the site is changed to call it.
    used += EncodeFsStub(row, tlsLoad, tlsLoadLength, stub);
    EncodeFsSiteCall(row, (uint32_t)(uintptr_t)stub, GuestBytes(row.address));
    patched++;
  }
  LogMessage(kLogInfo, "patched %d of %u Xbox-specific fs: reads", patched, kFsSiteCount);
}
