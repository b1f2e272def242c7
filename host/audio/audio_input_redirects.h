// The sound and input table: the game's DirectSound and input library functions that the host
// replaces, each by a jump to the host's own version.
#pragma once

// Once, as the last step of the game patches.
void InstallAudioInputRedirects();
