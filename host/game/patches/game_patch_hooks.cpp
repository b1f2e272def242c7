// The host functions that the game's patched sites call or jump to directly, and the state the
// installer keeps for the stubs and thunks.
#include "game_patch_hooks.h"

#include <atomic>

#include "game/game_addresses.h"
#include "kernel/guest_clock.h"
#include "kernel/image/guest_calls.h"
#include "runtime/log.h"
#include "runtime/settings.h"

constinit const int32_t* const gMainMenuSetting = &gHostSettings.mainMenuNew;

uint32_t gCameraGameSlot1[3];
uint32_t gCameraGameSlot21[3];

static uint32_t GuestWord(uint32_t address) { return *(volatile uint32_t*)(uintptr_t)address; }

uint32_t OnCheatsCleared() {
  uint32_t before = GuestWord(GAME_CHEAT_WORD);
  uint32_t result = CallGuestMethod0(GAME_CLEAR_CHEATS, GAME_CHEATS_OBJECT);
  SyncGameCheatWord();
  if (before != 0) {
    LogMessage(kLogInfo, "cheats: the game cleared its cheats (%08x); now %08x", before, GuestWord(GAME_CHEAT_WORD));
  }
  return result;
}

static std::atomic<uint32_t> gFreeDrivePauseLogged;

uint32_t FreeDrivePauseAllowed() {
  if (CallGuestMethod0(GAME_PAUSE_TEST, GAME_PAUSE_OBJECT) != 0) return 1;
  // Free Drive has no clock for the game's own test to look at.
  if ((GuestWord(GAME_CHEAT_WORD) & 2) == 0 || GuestWord(GAME_PAUSE_KIND) == 4) return 0;
  if (gFreeDrivePauseLogged.exchange(1) == 0) {
    LogMessage(kLogInfo, "pause: in Free Drive (the game's own pause wants time on the clock)");
  }
  return 1;
}

static constexpr uint64_t kNoOrigin = ~0ull;
static std::atomic<uint64_t> gTimerOrigin{kNoOrigin};

uint32_t GameTimerHook() {
  uint64_t now = GuestClockNow();
  uint64_t origin = kNoOrigin;
  if (gTimerOrigin.compare_exchange_strong(origin, now)) origin = now;
  // Another thread may have taken a later reading as the origin.
  return now > origin ? (uint32_t)((now - origin) / 10000) : 0;
}

void KW_STDCALL GameDebugPrint(const char* text) {
  char line[1024];
  uint32_t length = 0;
  if (text != nullptr) {
    while (length < sizeof(line) - 1 && text[length] != 0) {
      line[length] = text[length];
      length++;
    }
  }
  while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) length--;
  line[length] = 0;
  LogMessage(kLogInfo, "[game] %s", line);
}
