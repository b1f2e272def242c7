// The kernel's exported variables: the game reads them in place through its thunk table.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

struct XboxHardwareInfoRecord {
  uint32_t flags;
  uint8_t gpuRevision;
  uint8_t mcpRevision;
  uint8_t unused[2];
};
static_assert(sizeof(XboxHardwareInfoRecord) == 8);
static_assert(offsetof(XboxHardwareInfoRecord, mcpRevision) == 5);

// The object type record the game only compares pointers with.
struct KernelObjectType {
  uint32_t words[8];
};

// Milliseconds of guest time since the start, kept by the guest clock; the game reads the word in place.
extern std::atomic<uint32_t> KeTickCount;
static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free);
extern uint32_t HalDiskCachePartitionCount;
extern XboxHardwareInfoRecord XboxHardwareInfo;
extern uint32_t LaunchDataPage;  // the address of the launch data: none
extern uint8_t XboxHDKey[16];
extern uint8_t XboxSignatureKey[16];
extern uint8_t XboxAlternateSignatureKeys[16][16];
extern uint32_t HalBootSMCVideoMode;
extern KernelObjectType ExEventObjectType;
