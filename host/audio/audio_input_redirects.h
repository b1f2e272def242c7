// The sound and input redirect table: the game's DirectSound and input library functions that the
// host replaces, each bound by a 5-byte jump. Written once, as the last step of InstallGamePatches.
#pragma once

#include <stdint.h>

#include "kernel/image/guest_patching.h"

extern const RedirectRow kAudioInputRedirects[];
extern const uint32_t kAudioInputRedirectCount;

// The logos byte, the press time base and every row's jump; the rows are not checked against the
// game's bytes.
void InstallAudioInputRedirects();
