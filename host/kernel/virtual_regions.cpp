/*
 * Turns memory requests into aligned ranges and keeps an unordered table of reserved regions. The
 * planning functions touch no state: they all go through Range, which rounds outwards to whole
 * pages or 64 KB units. The table functions search linearly through the first used entries. The
 * plans do not enter regions in the table; that is a separate call.
 */
#include "virtual_regions.h"

#include "runtime/platform.h"

enum : uint32_t { kPageExecuteAny = 0xF0, kPageWriteAny = 0x0C, kPageReadOnly = 0x02 };

uint32_t VirtualProtectionKind(uint32_t protect) {
  // The widest right is tested first, so a value with both write and read-only bits gives
  // read-write, and any execute bit gives execute-read-write.
  if (protect & kPageExecuteAny) return kVmExecuteReadWrite;
  if (protect & kPageWriteAny) return kVmReadWrite;
  if (protect & kPageReadOnly) return kVmReadOnly;
  return kVmNoAccess;
}

static uint64_t RoundUp(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit * unit; }

static VirtualPlan Range(uint32_t reserve, uint32_t commit, uint32_t base, uint32_t size, uint32_t unit) {
  uint64_t start = base / unit * unit;
  // Worked out in 64 bits so that base + size cannot wrap. Base 0x12345 with size 0x1000 and 4 KB
  // pages covers 0x12000 to 0x14000, two pages.
  uint64_t end = RoundUp((uint64_t)base + size, unit);
  VirtualPlan plan = {reserve, commit, (uint32_t)start, 0, end <= 0x100000000ull};
  if (plan.valid) plan.size = (uint32_t)(end - start);
  return plan;
}

VirtualPlan PlanVirtualAllocation(uint32_t base, uint32_t size, uint32_t allocationType) {
  uint32_t commit = (allocationType & kMemCommit) != 0;
  // With base 0 there is no existing region to commit into, so even a request with only the commit
  // flag reserves one.
  if ((allocationType & kMemReserve) == 0 && base != 0) return Range(0, 1, base, size, kPageSize);
  return Range(1, commit, base, size, kReserveGranularity);
}

VirtualPlan PageRange(uint32_t base, uint32_t size) { return Range(0, 0, base, size, kPageSize); }

int VirtualRegionAdd(VirtualRegions* regions, const VirtualRegion& region) {
  if (regions->used >= kVirtualRegionCount) return 0;
  regions->entries[regions->used++] = region;
  return 1;
}

int VirtualRegionTake(VirtualRegions* regions, uint32_t base, VirtualRegion* out) {
  for (uint32_t i = 0; i < regions->used; i++) {
    if (regions->entries[i].base != base) continue;
    *out = regions->entries[i];
    // The last entry fills the gap, so order is not kept, and a pointer from
    // VirtualRegionContaining may afterwards show a different region.
    regions->entries[i] = regions->entries[--regions->used];
    return 1;
  }
  return 0;
}

const VirtualRegion* VirtualRegionContaining(const VirtualRegions* regions, uint32_t address) {
  for (uint32_t i = 0; i < regions->used; i++) {
    const VirtualRegion& region = regions->entries[i];
    // Comparing the distance from base avoids base + size, which would wrap to 0 for a region
    // ending at 4 GB.
    if (address >= region.base && address - region.base < region.size) return &region;
  }
  return nullptr;
}

void DescribeVirtualAddress(const VirtualRegions* regions, uint32_t address, MemoryBasicInformation* out) {
  // For a region at 0x10000 of size 0x10000, address 0x13456 gives page 0x13000 and a remaining
  // size of 0xD000.
  uint32_t page = address / kPageSize * kPageSize;
  const VirtualRegion* region = VirtualRegionContaining(regions, address);
  if (region == nullptr) {
    *out = {page, 0, 0, kPageSize, kMemFree, 0, 0};
    return;
  }
  *out = {page,
          region->base,
          region->allocationType,
          region->base + region->size - page,
          kMemCommit,
          region->allocationType,
          kMemPrivate};
}
