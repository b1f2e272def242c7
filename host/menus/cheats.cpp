// The cheats of the host's pages. Until they are written the game's cheat word is its own.
#include "game/patches/game_patch_hooks.h"

void SyncGameCheatWord() {}
