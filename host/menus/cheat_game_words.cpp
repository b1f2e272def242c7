// The cheats' sync on the game's own words, at their guest addresses (moved onto a block of their own
// by the tests).
#include "cheats.h"
#include "game/game_addresses.h"
#include "game/patches/game_patch_hooks.h"
#include "graphics/guest_memory.h"

void SyncGameCheatWord() {
  SyncCheatWords(GuestWordPointer(GAME_CHEAT_WORD), GuestWordPointer(GAME_CHARACTER_CHEAT_WORDS));
}
