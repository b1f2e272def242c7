// A program built like Kerbwick.exe whose main routine loads a title, installs the game patches and
// then does what no part of the host does yet:
//   truck-sound XBE   plays a truck sound through a patched site while main_menu is switched between
//                     calls, as the menu hooks will switch it after the patches are made
#include "address_map.h"
#include "game_patch_installer.h"
#include "log.h"
#include "platform.h"
#include "process_frame.h"
#include "scenario_patches.h"
#include "settings.h"
#include "string_routines.h"
#include "xbe_loader.h"

static int PlayTruckSounds() {
  typedef void (*SoundCall)(uint32_t sound);
  SoundCall play = (SoundCall)(uintptr_t)KW_PATCH_TRUCK_SOUND_CALL;
  const volatile GameCallRecord* sounds =
      (const volatile GameCallRecord*)(uintptr_t)(KW_PATCH_RECORDS + KW_PATCH_RECORD_SIZE * 5);
  int ok = 1;
  for (int32_t i = 0; i < 4; i++) {
    int32_t newMenu = i % 2 == 0;
    gHostSettings.mainMenuNew = newMenu;
    uint32_t before = sounds->calls;
    play(7);
    int played = sounds->calls != before;
    ok &= played != newMenu;
    LogMessage(kLogInfo, "probe: truck sound with main_menu %s: %s", newMenu ? "new" : "original",
               played ? "played" : "silent");
  }
  return ok ? 0 : 1;
}

int HostMain(int count, char** words) {
  char logPath[1100];
  StrFormat(logPath, sizeof(logPath), "%s/Kerbwick.log", ProgramFolder());
  OpenLog(logPath);
  if (count != 3) return 10;
  if (!LoadXbe(words[2], &gXbeImage)) return 11;
  InstallGamePatches();
  if (StrCompare(words[1], "truck-sound") == 0) return PlayTruckSounds();
  return 12;
}
