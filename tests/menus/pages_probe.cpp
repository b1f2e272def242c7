// A program built like Kerbwick.exe that opens the host's window and the Cheats page, and reads port
// 0 as the game reads it (XInputOpen, then XpadGetState every 10 ms), so that a test drives the page
// with real keys or a pad from outside. The game's front-end sound function is a recorder placed at
// its address. When the page closes (or after 60 s) it logs what the page left and ends:
//   "probe: ticked LIST", "probe: sounds N N ...", then the host's own end (ExitHost 0).
#include "game/game_addresses.h"
#include "input/controller_system.h"
#include "input/pad_pipeline.h"
#include "menus/cheats.h"
#include "menus/page_openers.h"
#include "menus/pages/host_page_state.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window.h"

enum : uint32_t { kRecorderSlots = 64, kReadInterval = 100000, kProbeSeconds = 60 };

static volatile uint32_t gSoundCount;
static volatile uint32_t gSounds[kRecorderSlots];

static void PutWord(uint8_t* at, uint32_t value) { MemCopy(at, &value, 4); }

// cdecl (sound): keeps every register the convention keeps and removes nothing.
static void PlaceSoundRecorder() {
  uint8_t* at = (uint8_t*)(uintptr_t)GAME_FRONT_END_SOUND;
  VmProtect((void*)((uintptr_t)at & ~(uintptr_t)0xFFF), 0x2000, 2);
  uint8_t code[] = {
      0x8B, 0x44, 0x24,
      0x04,  // mov eax, [esp + 4]
      0x8B, 0x0D, 0,
      0,    0,    0,                   // mov ecx, [gSoundCount]
      0x83, 0xE1, kRecorderSlots - 1,  // and ecx, 63
      0x89, 0x04, 0x8D,
      0,    0,    0,
      0,  // mov [gSounds + ecx * 4], eax
      0xFF, 0x05, 0,
      0,    0,    0,  // inc dword [gSoundCount]
      0xC3,           // ret
  };
  PutWord(code + 6, (uint32_t)(uintptr_t)&gSoundCount);
  PutWord(code + 16, (uint32_t)(uintptr_t)gSounds);
  PutWord(code + 22, (uint32_t)(uintptr_t)&gSoundCount);
  MemCopy(at, code, sizeof(code));
}

static void Report() {
  char list[kCheatListBytes];
  FormatCheatList(gHostPageState.tickedCheats.load(), list, sizeof(list));
  LogMessage(kLogInfo, "probe: ticked %s", list);
  char line[512];
  uint32_t length = StrFormat(line, sizeof(line), "probe: sounds");
  uint32_t count = gSoundCount < kRecorderSlots ? gSoundCount : kRecorderSlots;
  for (uint32_t i = 0; i < count && length < sizeof(line); i++) {
    length += StrFormat(line + length, sizeof(line) - length, " %u", gSounds[i]);
  }
  LogMessage(kLogInfo, "%s", line);
}

int HostMain(int, char**) {
  char path[kHostPathBufferChars];
  StrFormat(path, sizeof(path), "%s/Kerbwick.log", ProgramFolder());
  OpenLog(path);
  LoadSettings();
  if (gHostSettings.profiles == 0) ApplyCheatsSetting();
  InstallControllerSystem();
  if (!StartWindowThread("The Quimbles Kerbwick (pages)")) return 20;
  PlaceSoundRecorder();
  *(volatile uint32_t*)(uintptr_t)GAME_STATE_WORD = 2;  // a front-end menu
  HostPageState& pages = gHostPageState;
  pages.hostPagesReady = 1;
  pages.hostFontReady = 1;
  pages.cheatsTitleReady = 1;
  uint32_t handle = XInputOpen(GAME_DEVICE_TYPE_GAMEPAD, 0, 0, 0);
  XINPUT_STATE state;
  XpadGetState(handle, &state);  // the game's read before the page opens
  OpenCheatsPage();
  LogMessage(kLogInfo, "probe: ready");
  uint32_t seen = 0;
  uint64_t end = HostClockNow() + (uint64_t)kProbeSeconds * 10000000;
  while (pages.cheatsOpen.load() != 0 && HostClockNow() < end) {
    XpadGetState(handle, &state);
    if ((state.buttons != 0 || state.analog[0] != 0) && seen++ < 3)
      LogMessage(kLogWarning, "probe: the game saw the pad");
    HostSleep(kReadInterval);
  }
  if (pages.cheatsOpen.load() != 0) LogMessage(kLogError, "probe: the page is still open");
  Report();
  ExitHost(0);
}
