// The pages' sounds, played through the game's own front-end sound function with its sound ids.
#pragma once

#include <stdint.h>

enum : uint32_t { kSoundAccept = 0, kSoundMove = 1, kSoundRefusal = 6, kSoundBack = 8 };

// The game's function (cdecl, one argument) in the host; the native tests put a recorder here.
typedef void (*FrontEndSoundCall)(uint32_t sound);
extern FrontEndSoundCall gFrontEndSound;

void PlayPageSound(uint32_t sound);
