#include "page_sounds.h"

#if defined(_WIN32)
#include "game/game_addresses.h"
#include "kernel/image/guest_calls.h"

// cdecl: the bridge's frame takes back whatever the callee leaves on the stack.
static void GameFrontEndSound(uint32_t sound) { CallGuestMethod1(GAME_FRONT_END_SOUND, 0, sound); }
FrontEndSoundCall gFrontEndSound = GameFrontEndSound;
#else
FrontEndSoundCall gFrontEndSound = nullptr;  // no game image natively
#endif

void PlayPageSound(uint32_t sound) {
  if (gFrontEndSound != nullptr) gFrontEndSound(sound);
}
