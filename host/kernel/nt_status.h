// The Xbox kernel's status codes that the host hands back to the game.
#pragma once

#include <stdint.h>

enum NtStatus : uint32_t {
  kStatusSuccess = 0,
  kStatusTimeout = 258,
  kStatusInvalidHandle = 0xC0000008,
  kStatusInvalidParameter = 0xC000000D,
  kStatusMutantNotOwned = 0xC0000046,
};
