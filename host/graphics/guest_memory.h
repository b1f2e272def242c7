// Reading the game's own words at fixed guest addresses (named in game/game_addresses.h). In the
// host the guest address is the host address; tests move the view onto a block of their own.
#pragma once

#include <stdint.h>

extern uintptr_t gGuestMemoryView;  // 0 in the host

inline uint32_t* GuestWordPointer(uint32_t address) { return (uint32_t*)(gGuestMemoryView + address); }
inline uint32_t GuestWord(uint32_t address) { return *GuestWordPointer(address); }
