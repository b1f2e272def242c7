/*
 * Serves the game's kernel memory calls from host pages. Pool, contiguous and system allocations
 * go through AllocateFor, which records the address the game got next to the host block behind it,
 * and the matching free calls look that record up. Virtual memory calls work on whole regions and
 * keep their own table. Both tables are used under the global lock, while the host's page calls
 * are made outside it. Calls about protection, locking and physical addresses get fixed answers or
 * do nothing.
 */
#include "kernel_memory.h"

#include <atomic>

#include "allocation_records.h"
#include "nt_status.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

static AllocationRecords gAllocationRecords;  // under the global lock
static VirtualRegions gVirtualRegions;        // under the global lock
// Set by the first successful MmClaimGpuInstanceMemory; later claims return the same block.
static uint8_t* gGpuInstanceBlock;            // under the global lock

enum : uint32_t {
  kPoolHeaderSize = 16,
  kGpuInstanceSize = 0x100000,
  kStatisticsLength = sizeof(MmStatistics),
  kTotalPhysicalPages = 0x4000,  // 64 MB
  kAvailablePages = 8192,        // 32 MB
  kPageReadWrite = 4,
  kLargestRequest = 0x7FFFFFFF,  // anything larger the host refuses anyway
};

static uint32_t Address(const void* pointer) { return (uint32_t)(uintptr_t)pointer; }
static void* Pointer(uint32_t address) { return (void*)(uintptr_t)address; }
// With 4096-byte pages, 1 gives 4096 and 4097 gives 8192. Zero still counts as one page.
static uint32_t WholePages(uint32_t size) { return size == 0 ? kPageSize : (size + kPageSize - 1) & ~(kPageSize - 1); }

uint32_t ContiguousMemoryTotalKb() {
  GlobalLockEnter();
  uint32_t total = AllocationRecordsTotalKb(&gAllocationRecords);
  GlobalLockLeave();
  return total;
}

static void Record(uint32_t gameAddress, uint32_t requestedSize, void* hostBlock, uint32_t hostBlockSize) {
  GlobalLockEnter();
  AllocationRecordAdd(&gAllocationRecords, {gameAddress, requestedSize, Address(hostBlock), WholePages(hostBlockSize)});
  uint32_t totalKb = AllocationRecordsTotalKb(&gAllocationRecords);
  GlobalLockLeave();
  // Reported after the lock is released, from the total read under it, in whole megabytes: 1536 KB
  // shows as 1.
  SetMemoryFigure(kFigureGameMegabytes, totalKb / 1024);
}

// Frees the recorded block behind a game address; 0 when none is recorded there.
static int FreeRecorded(uint32_t gameAddress) {
  AllocationRecord record;
  GlobalLockEnter();
  int found = AllocationRecordTake(&gAllocationRecords, gameAddress, &record);
  uint32_t totalKb = AllocationRecordsTotalKb(&gAllocationRecords);
  GlobalLockLeave();
  if (!found) return 0;
  // Uses the recorded host address, since the game's may lie inside the block: a pool block the
  // game knows as 0x500010 starts at 0x500000.
  PageFree(Pointer(record.hostBlock), record.hostBlockSize);
  SetMemoryFigure(kFigureGameMegabytes, totalKb / 1024);
  return 1;
}

// A recorded host block of requested + extra bytes; the game gets the address offset bytes in,
// rounded up to a multiple of alignment (which extra leaves room for).
static void* AllocateFor(uint32_t requested, uint32_t extra, uint32_t offset, uint32_t alignment) {
  // Added in 64 bits: a request of 0xFFFFFFF8 plus a 16-byte header would wrap to 8 in 32 bits and
  // yield a tiny block.
  uint64_t hostSize = (uint64_t)requested + extra;
  if (hostSize > kLargestRequest) return nullptr;
  uint8_t* block = (uint8_t*)PageAlloc((uint32_t)hostSize);
  if (block == nullptr) return nullptr;
  uint64_t game = Address(block) + (uint64_t)offset;
  // A block at 0x513000 with alignment 0x10000 moves up to 0x520000. The move is at most alignment
  // - 1 bytes. alignment must not be 0; 1 leaves the address as it is.
  game = (game + alignment - 1) / alignment * alignment;
  Record((uint32_t)game, requested, block, (uint32_t)hostSize);
  return Pointer((uint32_t)game);
}

void* AllocateRecordedBlock(uint32_t size) { return AllocateFor(size, 0, 0, 1); }

// ---- Pool ----

void* KW_STDCALL ExAllocatePool(uint32_t size) {
  // The game's pointer lies 16 bytes into the host block, so block[-4], four words back, is the
  // block's first word.
  uint32_t* block = (uint32_t*)AllocateFor(size, kPoolHeaderSize, kPoolHeaderSize, 1);
  if (block == nullptr) return nullptr;
  block[-4] = size;  // the header's first word
  return block;
}

void* KW_STDCALL ExAllocatePoolWithTag(uint32_t size, uint32_t tag) { return ExAllocatePool(size); }

void KW_STDCALL ExFreePool(void* address) {
  if (!FreeRecorded(Address(address))) {
    LogMessage(kLogWarning, "free of unknown block %p", Pointer(Address(address) - kPoolHeaderSize));
  }
}

// Reads the header without a lookup, so address must be a live block from ExAllocatePool. The
// answer is the exact size asked for, not rounded to pages.
uint32_t KW_STDCALL ExQueryPoolBlockSize(void* address) { return ((const uint32_t*)address)[-4]; }

// ---- Contiguous and system memory ----

void* KW_STDCALL MmAllocateContiguousMemory(uint32_t size) {
  void* block = AllocateRecordedBlock(size);
  if (Verbosity() > 2) LogMessage(kLogTrace, "MmAllocateContiguousMemory(%u) = %p", size, block);
  return block;
}

// The address limits and protect do not affect where the block goes; only size and alignment do.
void* KW_STDCALL MmAllocateContiguousMemoryEx(uint32_t size, uint32_t lowestAddress, uint32_t highestAddress,
                                              uint32_t alignment, uint32_t protect) {
  if (alignment == 0) alignment = kPageSize;
  // Host blocks start on a page, so only a larger alignment needs room to move.
  void* block = alignment <= kPageSize ? AllocateRecordedBlock(size) : AllocateFor(size, alignment, 0, alignment);
  if (Verbosity() > 2) LogMessage(kLogTrace, "MmAllocateContiguousMemoryEx(%u, align %u) = %p", size, alignment, block);
  return block;
}

void* KW_STDCALL MmAllocateSystemMemory(uint32_t size, uint32_t protect) { return AllocateRecordedBlock(size); }

// Null is ignored silently. An address without a record is logged and nothing is freed.
static void FreeKnown(void* address) {
  if (address != nullptr && !FreeRecorded(Address(address)))
    LogMessage(kLogWarning, "free of unknown block %p", address);
}

void KW_STDCALL MmFreeContiguousMemory(void* address) { FreeKnown(address); }

uint32_t KW_STDCALL MmFreeSystemMemory(void* address, uint32_t size) {
  FreeKnown(address);
  // Counted from the caller's size, not from the record: 5000 bytes give 2 pages.
  return WholePages(size) / kPageSize;
}

void* KW_STDCALL MmClaimGpuInstanceMemory(uint32_t size, uint32_t* releasedBytes) {
  GlobalLockEnter();
  uint8_t* block = gGpuInstanceBlock;
  GlobalLockLeave();
  if (block == nullptr) {
    // Taken outside the lock: the page allocator may wait and retry.
    uint8_t* fresh = (uint8_t*)PageAlloc(kGpuInstanceSize);
    GlobalLockEnter();
    // Tested again because another thread may have stored its block while the lock was free. The
    // first one stored wins, and the other thread gives its own back below.
    if (gGpuInstanceBlock == nullptr) gGpuInstanceBlock = fresh;
    block = gGpuInstanceBlock;
    GlobalLockLeave();
    if (block != fresh) PageFree(fresh, kGpuInstanceSize);
  }
  if (releasedBytes != nullptr) *releasedBytes = 0;
  LogMessage(kLogInfo, "MmClaimGpuInstanceMemory(%u)", size);
  // The game gets the address just past the block, so the memory lies below it: a block at
  // 0x600000 returns 0x700000.
  return block == nullptr ? nullptr : block + kGpuInstanceSize;
}

// Physical and virtual addresses are the same number here.
uint32_t KW_STDCALL MmGetPhysicalAddress(void* address) { return Address(address); }
void KW_STDCALL MmLockUnlockBufferPages(void* base, uint32_t size, uint32_t unlock) {}
void KW_STDCALL MmLockUnlockPhysicalPage(uint32_t physicalAddress, uint32_t unlock) {}
void KW_STDCALL MmPersistContiguousMemory(void* base, uint32_t size, uint32_t persist) {}
// The same answer for any address, even after MmSetAddressProtect, which changes nothing.
uint32_t KW_STDCALL MmQueryAddressProtect(void* address) { return kPageReadWrite; }
void KW_STDCALL MmSetAddressProtect(void* base, uint32_t size, uint32_t protect) {}

uint32_t KW_STDCALL MmQueryAllocationSize(void* address) {
  GlobalLockEnter();
  // The record pointer leads into the shared table, so it is read before the lock is released.
  const AllocationRecord* record = AllocationRecordFind(&gAllocationRecords, Address(address));
  uint32_t size = record == nullptr ? 0 : WholePages(record->requestedSize);
  GlobalLockLeave();
  return size;
}

uint32_t KW_STDCALL MmQueryStatistics(MmStatistics* statistics) {
  // The caller fills in length beforehand. The clearing below starts after that 4-byte field to
  // keep it.
  if (statistics == nullptr || statistics->length != kStatisticsLength) return kStatusInvalidParameter;
  MemFill((uint8_t*)statistics + 4, 0, kStatisticsLength - 4);
  statistics->totalPhysicalPages = kTotalPhysicalPages;
  statistics->availablePages = kAvailablePages;
  return kStatusSuccess;
}

// ---- Virtual memory ----

enum : uint32_t { kRepeatedWarnings = 5 };
static std::atomic<uint32_t> gUnrecordedRegionWarnings;
static std::atomic<uint32_t> gDecommitWarnings;

// Returns 1 with the region's address, or 0 with *region set to 0. An invalid plan fails without a
// call to the host.
static uint32_t ReserveRegion(const VirtualPlan& plan, uint32_t kind, uint32_t* region) {
  void* address = plan.valid ? VmReserve(Pointer(plan.address), plan.size, plan.commit ? kind : kVmNoAccess) : nullptr;
  // A no-access commit: VmReserve commits only for the other kinds.
  if (address != nullptr && plan.commit && kind == kVmNoAccess && !VmCommit(address, plan.size, kind)) {
    VmRelease(address);
    address = nullptr;
  }
  *region = Address(address);
  return address != nullptr;
}

// Either commits pages at a given address or reserves a new region, as the plan decides. *base and
// *size receive the planned values only on success; a failed call leaves them alone.
uint32_t KW_STDCALL NtAllocateVirtualMemory(uint32_t* base, uint32_t zeroBits, uint32_t* size, uint32_t allocationType,
                                            uint32_t protect) {
  if (base == nullptr || size == nullptr) return kStatusInvalidParameter;
  uint32_t kind = VirtualProtectionKind(protect);
  VirtualPlan plan = PlanVirtualAllocation(*base, *size, allocationType);
  // No reservation asked for: the pages are committed in place and no region is recorded.
  if (!plan.reserve) {
    if (!plan.valid || !VmCommit(Pointer(plan.address), plan.size, kind)) {
      LogMessage(kLogWarning, "commit %08x+%x failed", plan.address, plan.size);
      return kStatusNoMemory;
    }
    if (Verbosity() > 2) LogMessage(kLogTrace, "NtAllocateVirtualMemory commit %08x size %x", plan.address, plan.size);
    *base = plan.address;
    *size = plan.size;
    return kStatusSuccess;
  }
  uint32_t region = 0;
  if (!ReserveRegion(plan, kind, &region)) {
    LogMessage(kLogWarning, "NtAllocateVirtualMemory: reserve %08x+%x failed", plan.address, plan.size);
    return kStatusConflictingAddresses;
  }
  GlobalLockEnter();
  int recorded = VirtualRegionAdd(&gVirtualRegions, {region, plan.size, allocationType});
  GlobalLockLeave();
  // An unrecorded region could never be released or described: give it back.
  if (!recorded) {
    VmRelease(Pointer(region));
    // fetch_add returns the count before adding, so 0 to 4 pass and the first five failures are
    // logged.
    if (gUnrecordedRegionWarnings.fetch_add(1, std::memory_order_relaxed) < kRepeatedWarnings) {
      LogMessage(kLogWarning, "NtAllocateVirtualMemory: no room to record %08x+%x; given back", region, plan.size);
    }
    return kStatusNoMemory;
  }
  if (Verbosity() > 2) {
    LogMessage(kLogTrace,
               "NtAllocateVirtualMemory reserve%s %p size %x",
               plan.commit ? "+commit" : "",
               Pointer(region),
               plan.size);
  }
  *base = region;
  *size = plan.size;
  return kStatusSuccess;
}

uint32_t KW_STDCALL NtFreeVirtualMemory(uint32_t* base, uint32_t* size, uint32_t freeType) {
  if (base == nullptr || size == nullptr) return kStatusInvalidParameter;
  // Without the release bit, only the pages are decommitted: the region keeps its record and its
  // address range, and *base and *size stay as passed.
  if ((freeType & kMemRelease) == 0) {
    VirtualPlan pages = PageRange(*base, *size);
    if (!pages.valid) return kStatusInvalidParameter;
    if (!VmDecommit(Pointer(pages.address), pages.size)) {
      if (gDecommitWarnings.fetch_add(1, std::memory_order_relaxed) < kRepeatedWarnings) {
        LogMessage(kLogWarning, "NtFreeVirtualMemory: decommit %08x+%x failed", pages.address, pages.size);
      }
      return kStatusUnableToFreeVm;
    }
    return kStatusSuccess;
  }
  VirtualRegion region;
  GlobalLockEnter();
  int found = VirtualRegionTake(&gVirtualRegions, *base, &region);
  GlobalLockLeave();
  if (!found) return kStatusInvalidParameter;
  // The release covers the whole recorded region, whatever *size said; the caller gets the real
  // size back.
  VmRelease(Pointer(region.base));
  *size = region.size;
  return kStatusSuccess;
}

// Reports success for any address once information is not null. The lock is held while the
// description is built from the region table.
uint32_t KW_STDCALL NtQueryVirtualMemory(uint32_t address, MemoryBasicInformation* information) {
  if (information == nullptr) return kStatusInvalidParameter;
  GlobalLockEnter();
  DescribeVirtualAddress(&gVirtualRegions, address, information);
  GlobalLockLeave();
  return kStatusSuccess;
}
