// The records behind the voices: taken from blocks of pages that are never given back, and queued
// for reuse oldest first when released, so that a buffer pointer the game keeps after its release
// still points at a record whose cleared magic refuses it.
#pragma once

#include <stdint.h>

#include "voices.h"

enum : uint32_t { kPoolVoicesPerBlock = 64, kPoolBlocksMax = 1024 };

// A zeroed record; stops the host with a fatal error when no record can be had.
Voice* TakePoolVoice();
// The record goes to the end of the reuse queue; its magic must already be cleared.
void ReturnPoolVoice(Voice* voice);
// Whether the address is the start of one of the pool's records.
bool IsPoolVoice(const void* pointer);
