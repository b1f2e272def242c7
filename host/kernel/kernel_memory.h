// The kernel's memory exports: the pool, contiguous, system and device memory (each block recorded),
// the GPU instance block, the statistics and the game's virtual memory regions. All stdcall.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform.h"
#include "virtual_regions.h"

// The game's MM_STATISTICS.
struct MmStatistics {
  uint32_t length;  // must be 36
  uint32_t totalPhysicalPages;
  uint32_t availablePages;
  uint32_t virtualMemoryBytesCommitted;
  uint32_t virtualMemoryBytesReserved;
  uint32_t cachePagesCommitted;
  uint32_t poolPagesCommitted;
  uint32_t stackPagesCommitted;
  uint32_t imagePagesCommitted;
};
static_assert(sizeof(MmStatistics) == 36);
static_assert(offsetof(MmStatistics, availablePages) == 8);

// The host block sizes of every recorded block, for the memory report.
uint32_t ContiguousMemoryTotalKb();

// Zeroed whole pages for size bytes, recorded; null when the host refuses.
void* AllocateRecordedBlock(uint32_t size);

void* KW_STDCALL ExAllocatePool(uint32_t size);
void* KW_STDCALL ExAllocatePoolWithTag(uint32_t size, uint32_t tag);
void KW_STDCALL ExFreePool(void* address);
uint32_t KW_STDCALL ExQueryPoolBlockSize(void* address);

void* KW_STDCALL MmAllocateContiguousMemory(uint32_t size);
void* KW_STDCALL MmAllocateContiguousMemoryEx(uint32_t size, uint32_t lowestAddress, uint32_t highestAddress,
                                              uint32_t alignment, uint32_t protect);
void* KW_STDCALL MmAllocateSystemMemory(uint32_t size, uint32_t protect);
void* KW_STDCALL MmClaimGpuInstanceMemory(uint32_t size, uint32_t* releasedBytes);
void KW_STDCALL MmFreeContiguousMemory(void* address);
uint32_t KW_STDCALL MmFreeSystemMemory(void* address, uint32_t size);
uint32_t KW_STDCALL MmGetPhysicalAddress(void* address);
void KW_STDCALL MmLockUnlockBufferPages(void* base, uint32_t size, uint32_t unlock);
void KW_STDCALL MmLockUnlockPhysicalPage(uint32_t physicalAddress, uint32_t unlock);
void KW_STDCALL MmPersistContiguousMemory(void* base, uint32_t size, uint32_t persist);
uint32_t KW_STDCALL MmQueryAddressProtect(void* address);
uint32_t KW_STDCALL MmQueryAllocationSize(void* address);
uint32_t KW_STDCALL MmQueryStatistics(MmStatistics* statistics);
void KW_STDCALL MmSetAddressProtect(void* base, uint32_t size, uint32_t protect);

uint32_t KW_STDCALL NtAllocateVirtualMemory(uint32_t* base, uint32_t zeroBits, uint32_t* size, uint32_t allocationType,
                                            uint32_t protect);
uint32_t KW_STDCALL NtFreeVirtualMemory(uint32_t* base, uint32_t* size, uint32_t freeType);
uint32_t KW_STDCALL NtQueryVirtualMemory(uint32_t address, MemoryBasicInformation* information);
