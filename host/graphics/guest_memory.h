// The game's own words that graphics reads at fixed guest addresses. In the host the guest address
// is the host address; tests move the view onto a block of their own.
#pragma once

#include <stdint.h>

extern uintptr_t gGuestMemoryView;  // 0 in the host

inline uint32_t* GuestWordPointer(uint32_t address) { return (uint32_t*)(gGuestMemoryView + address); }
inline uint32_t GuestWord(uint32_t address) { return *GuestWordPointer(address); }

enum : uint32_t {
  kGuestGameStateWord = 0x206944,  // 0x20 while racing
  kGuestModeWord = 0x20791C,       // 4 during Head to Head
};
