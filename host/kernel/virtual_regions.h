// The game's virtual memory requests (NtAllocateVirtualMemory and its neighbours): how a request
// becomes a host range and protection, and the table of the regions it reserved. The caller holds
// the global lock around the table calls.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
  kMemCommit = 0x1000,
  kMemReserve = 0x2000,
  kMemDecommit = 0x4000,
  kMemRelease = 0x8000,
  kMemFree = 0x10000,
  kMemPrivate = 0x20000,
  kPageSize = 0x1000,
  kReserveGranularity = 0x10000,
};

// The platform's protection kind (kVmNoAccess ... kVmReadWrite) for a page protection of the game's.
uint32_t VirtualProtectionKind(uint32_t protect);

struct VirtualPlan {
  uint32_t reserve;  // 1: reserve a region (and commit it when commit is set); 0: commit pages only
  uint32_t commit;
  uint32_t address;  // 0: anywhere
  uint32_t size;
  uint32_t valid;  // 0 when the range would run past 4 GB
};

// Without the reserve flag and with a base, the pages from base to base + size are committed;
// otherwise a region is reserved in whole 64 KB units from the base rounded down to 64 KB.
VirtualPlan PlanVirtualAllocation(uint32_t base, uint32_t size, uint32_t allocationType);

// The whole pages that cover base to base + size (for committing or decommitting).
VirtualPlan PageRange(uint32_t base, uint32_t size);

struct VirtualRegion {
  uint32_t base;
  uint32_t size;
  uint32_t allocationType;
};

enum : uint32_t { kVirtualRegionCount = 1024 };

// Zero-initialised is empty.
struct VirtualRegions {
  VirtualRegion entries[kVirtualRegionCount];
  uint32_t used;
};

// 0 when the table is full.
int VirtualRegionAdd(VirtualRegions* regions, const VirtualRegion& region);
// Removes the region that starts at base into out; 0 when there is none.
int VirtualRegionTake(VirtualRegions* regions, uint32_t base, VirtualRegion* out);
const VirtualRegion* VirtualRegionContaining(const VirtualRegions* regions, uint32_t address);

// The game's MEMORY_BASIC_INFORMATION.
struct MemoryBasicInformation {
  uint32_t baseAddress;
  uint32_t allocationBase;
  uint32_t allocationProtect;
  uint32_t regionSize;
  uint32_t state;
  uint32_t protect;
  uint32_t type;
};
static_assert(sizeof(MemoryBasicInformation) == 28);
static_assert(offsetof(MemoryBasicInformation, regionSize) == 12);
static_assert(offsetof(MemoryBasicInformation, type) == 24);

// Inside a recorded region its remainder from the page of address on; elsewhere one free page.
void DescribeVirtualAddress(const VirtualRegions* regions, uint32_t address, MemoryBasicInformation* out);
