// Records that the game or a renderer reads keep their pointers as 32-bit addresses, as the game
// itself does: the host is a 32-bit program whose guest and host addresses are the same numbers.
// The native test build gives these records memory below 4 GB, and stops at once if it does not.
#pragma once

#include <stdint.h>

inline uint32_t AddressOf(const void* pointer) {
  uintptr_t value = (uintptr_t)pointer;
#if UINTPTR_MAX > 0xFFFFFFFFu
  if ((value >> 32) != 0) __builtin_trap();
#endif
  return (uint32_t)value;
}

template <typename T>
inline T* AtAddress(uint32_t address) {
  return (T*)(uintptr_t)address;
}
