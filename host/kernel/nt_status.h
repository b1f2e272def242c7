// The Xbox kernel's status codes that the host hands back to the game.
#pragma once

#include <stdint.h>

// The top two bits give the severity: 11 (0xC...) is an error, 10 (0x8...) a warning, 00 success.
enum NtStatus : uint32_t {
  kStatusSuccess = 0,
  // This is 0x102. Its top bit is clear, so a check that treats negative signed values as failures
  // lets a timeout through.
  kStatusTimeout = 258,
  // A warning by its severity bits, yet the string conversions return it without having written
  // any text.
  kStatusBufferOverflow = 0x80000005,
  kStatusNoMoreFiles = 0x80000006,
  kStatusInvalidHandle = 0xC0000008,
  kStatusInvalidParameter = 0xC000000D,
  kStatusNoSuchFile = 0xC000000F,
  kStatusInvalidDeviceRequest = 0xC0000010,
  kStatusEndOfFile = 0xC0000011,
  kStatusNoMemory = 0xC0000017,
  kStatusUnableToFreeVm = 0xC000001A,
  kStatusConflictingAddresses = 0xC0000018,
  kStatusAccessDenied = 0xC0000022,
  kStatusBufferTooSmall = 0xC0000023,
  kStatusObjectNameInvalid = 0xC0000033,
  kStatusObjectNameNotFound = 0xC0000034,
  kStatusObjectNameCollision = 0xC0000035,
  kStatusObjectPathNotFound = 0xC000003A,
  kStatusMutantNotOwned = 0xC0000046,
  kStatusDiskFull = 0xC000007F,
  kStatusFileIsADirectory = 0xC00000BA,
  kStatusNotADirectory = 0xC0000103,
  kStatusIoDeviceError = 0xC0000185,
};
