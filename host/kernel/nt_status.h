// The Xbox kernel's status codes that the host hands back to the game.
#pragma once

#include <stdint.h>

enum NtStatus : uint32_t {
  kStatusSuccess = 0,
  kStatusTimeout = 258,
  kStatusBufferOverflow = 0x80000005,
  kStatusInvalidHandle = 0xC0000008,
  kStatusInvalidParameter = 0xC000000D,
  kStatusInvalidDeviceRequest = 0xC0000010,
  kStatusNoMemory = 0xC0000017,
  kStatusConflictingAddresses = 0xC0000018,
  kStatusBufferTooSmall = 0xC0000023,
  kStatusMutantNotOwned = 0xC0000046,
};
