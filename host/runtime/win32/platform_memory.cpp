// Virtual memory and the page allocator.
#include <windows.h>

#include <atomic>

#include "runtime/log.h"
#include "runtime/platform.h"

// Wraps the system's virtual memory calls in two groups. The Vm functions pass an address and a
// kind on to Windows, while the page allocator rounds sizes up, retries refusals and keeps a
// running total in kilobytes. PageAlloc adds the rounded size to that total and PageFree subtracts
// it again, so whoever frees a block must give the size it was allocated with.
static std::atomic<uint32_t> gAllocatedKilobytes;
static std::atomic<uint32_t> gRetriedRefusals;
static std::atomic<uint32_t> gFinalRefusals;

static DWORD ReserveProtection(uint32_t kind) {
  switch (kind) {
    case kVmNoAccess: return PAGE_NOACCESS;
    case kVmReadOnly: return PAGE_READONLY;
    case kVmReadWrite: return PAGE_READWRITE;
    default: return PAGE_EXECUTE_READWRITE;
  }
}

void* VmReserve(void* address, uint32_t size, uint32_t kind) {
  // A no-access range is only reserved address space and needs VmCommit before use; the other
  // kinds are committed at once.
  DWORD type = kind == kVmNoAccess ? MEM_RESERVE : MEM_RESERVE | MEM_COMMIT;
  return VirtualAlloc(address, size, type, ReserveProtection(kind));
}

int VmCommit(void* address, uint32_t size, uint32_t kind) {
  return VirtualAlloc(address, size, MEM_COMMIT, ReserveProtection(kind)) != nullptr;
}

// MEM_RELEASE requires a size of 0 and the base address of the reservation, and gives back the
// whole range.
int VmRelease(void* address) { return VirtualFree(address, 0, MEM_RELEASE) != 0; }

int VmProtect(void* address, uint32_t size, uint32_t kind) {
  DWORD old = 0;
  switch (kind) {
    case kVmProtectDecommit:
      if (VirtualFree(address, size, MEM_DECOMMIT)) return 1;
      return VirtualProtect(address, size, PAGE_NOACCESS, &old) != 0;
    case 1: return VirtualProtect(address, size, PAGE_READONLY, &old) != 0;
    case 3: return VirtualProtect(address, size, PAGE_READWRITE, &old) != 0;
    default: return VirtualProtect(address, size, PAGE_EXECUTE_READWRITE, &old) != 0;
  }
}

int VmDecommit(void* address, uint32_t size) { return VirtualFree(address, size, MEM_DECOMMIT) != 0; }

static uint32_t RoundToPages(uint32_t size) {
  if (size == 0) return 4096;
  // 4097 becomes 8192. A size above 0xFFFFF000 wraps to 0, which PageAlloc turns into a failure.
  return (size + 4095u) & ~4095u;
}

void* PageAlloc(uint32_t size) {
  uint32_t rounded = RoundToPages(size);
  if (rounded == 0) return nullptr;  // the request wrapped around 4 GB
  void* memory = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  // A refusal can be temporary, so the caller may block here for 25 waits of 20 ms, about half a
  // second.
  for (int retry = 0; memory == nullptr && retry < 25; retry++) {
    DWORD error = GetLastError();
    uint32_t refusals = gRetriedRefusals.fetch_add(1) + 1;
    if (refusals <= 3) {
      LogMessage(kLogWarning,
                 "memory: Windows refused %u KB for now (error %u): trying again",
                 rounded / 1024,
                 (uint32_t)error);
    }
    Sleep(20);
    memory = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  }
  if (memory == nullptr) {
    uint32_t failures = gFinalRefusals.fetch_add(1) + 1;
    if (failures <= 3) {
      LogMessage(kLogError, "out of memory: Windows refused %u KB", rounded / 1024);
      LogMemoryReport("refused");
    }
    return nullptr;
  }
  gAllocatedKilobytes.fetch_add(rounded / 1024);
  return memory;
}

int PageFree(void* address, uint32_t size) {
  if (address == nullptr) return 0;
  if (!VirtualFree(address, 0, MEM_RELEASE)) return 0;
  // A size of 0 still releases the memory but leaves the total unchanged.
  if (size != 0) gAllocatedKilobytes.fetch_sub(RoundToPages(size) / 1024);
  return 1;
}

uint32_t PageAllocatedKilobytes() { return gAllocatedKilobytes.load(std::memory_order_relaxed); }

// A negative delta works through unsigned wraparound: -4 is added as 0xFFFFFFFC, which lowers the
// total by 4.
void AdjustAllocatedKilobytes(int32_t delta) { gAllocatedKilobytes.fetch_add((uint32_t)delta); }
