// The host's binding to the game's code, once, after the image is mapped and its kernel imports are
// bound and before any game code runs: the library traps, the checked patches on the game's code,
// the jump hooks and the replaced camera slots.
#pragma once

void InstallGamePatches();
