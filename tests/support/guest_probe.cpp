// A program built like Kerbwick.exe (no C runtime, the same process frame and host libraries) whose
// main routine loads a title and then does what nothing in the host does yet:
//   methods XBE   calls the title's methods through CallGuestMethod0 to 3 and 6
//   module XBE    asks the system about this program's own module, over the game's headers
//   truck-sound XBE  installs the game patches, then plays a truck sound through a patched site while
//                 main_menu is switched between calls, as the menu hooks will switch it
#include <windows.h>

#include "address_map.h"
#include "game/patches/game_patch_installer.h"
#include "kernel/image/guest_calls.h"
#include "kernel/image/xbe_loader.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/process_frame.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "title_block.h"
#include "title_checked_call.h"
#include "title_patches.h"

static uint32_t MethodResult(uint32_t count, const uint32_t* arguments) {
  uint32_t result = 0x811C9DC5u;
  for (uint32_t i = 0; i < count; i++) result = (result ^ arguments[i]) * 16777619u;
  return result;
}

// One call of a title method through a bridge, made so that a bridge that loses a register or the
// stack shows; 1 when everything the method saw and returned is right.
static int CallMethodThrough(const char* bridgeName, uint32_t bridge, uint32_t method, uint32_t count, uint32_t seed) {
  TitleMethodRecord record;
  MemFill(&record, 0, sizeof(record));
  uint32_t words[8];
  words[0] = method;
  words[1] = (uint32_t)(uintptr_t)&record;
  for (uint32_t i = 0; i < count; i++) words[2 + i] = seed * (i + 1) ^ 0x5EED0000u;
  CheckedCall call;
  MemFill(&call, 0, sizeof(call));
  call.function = bridge;
  call.argumentCount = 2 + count;
  call.arguments = words;
  uint32_t result = MakeCheckedCall(&call);
  int ok = CheckedCallKeptConvention(&call) && result == MethodResult(count, words + 2) &&
           record.self == (uint32_t)(uintptr_t)&record && record.argumentCount == count && record.calls == 1;
  for (uint32_t i = 0; i < count; i++) ok &= record.arguments[i] == words[2 + i];
  LogMessage(ok ? kLogInfo : kLogError,
             "probe: %s %s (result %08x, stack %d, ebx %08x esi %08x edi %08x)",
             bridgeName,
             ok ? "ok" : "FAILED",
             result,
             (int)(call.espAfter - call.espAtCall),
             call.ebxAfter,
             call.esiAfter,
             call.ediAfter);
  return ok;
}

static int CallMethods() {
  const TitleBlock* block = (const TitleBlock*)(uintptr_t)KW_TITLE_BLOCK;
  int ok = 1;
  struct Bridge {
    const char* name;
    uint32_t address;
    uint32_t count;
  } bridges[] = {
      {"CallGuestMethod0", (uint32_t)(uintptr_t)&CallGuestMethod0, 0},
      {"CallGuestMethod1", (uint32_t)(uintptr_t)&CallGuestMethod1, 1},
      {"CallGuestMethod2", (uint32_t)(uintptr_t)&CallGuestMethod2, 2},
      {"CallGuestMethod3", (uint32_t)(uintptr_t)&CallGuestMethod3, 3},
      {"CallGuestMethod6", (uint32_t)(uintptr_t)&CallGuestMethod6, 6},
  };
  for (uint32_t seed = 1; seed <= 2; seed++) {
    for (uint32_t i = 0; i < 5; i++) {
      ok &= CallMethodThrough(bridges[i].name, bridges[i].address, block->methods[i], bridges[i].count, seed);
    }
  }
  return ok ? 0 : 1;
}

// What the system finds of this program's module once the game's headers lie over its own.
static int AskAboutModule() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found != nullptr ? LoadResource(self, found) : nullptr;
  const char* text = loaded != nullptr ? (const char*)LockResource(loaded) : nullptr;
  wchar_t path[MAX_PATH];
  DWORD pathLength = GetModuleFileNameW(self, path, MAX_PATH);
  int ok = self == (HMODULE)(uintptr_t)0x10000 && text != nullptr &&
           StrCompareN(text, "kerbwick probe resource", 23) == 0 && pathLength > 0;
  LogMessage(ok ? kLogInfo : kLogError,
             "probe: module %08x, resource %s, file name %s",
             (uint32_t)(uintptr_t)self,
             text != nullptr ? "found" : "missing",
             pathLength > 0 ? "known" : "unknown");
  return ok ? 0 : 1;
}

// The recorder of the game's front-end sound counts the sounds that reached the game.
static int PlayTruckSounds() {
  InstallGamePatches();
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
    LogMessage(kLogInfo,
               "probe: truck sound with main_menu %s: %s",
               newMenu ? "new" : "original",
               played ? "played" : "silent");
  }
  return ok ? 0 : 1;
}

int HostMain(int count, char** words) {
  char logPath[kHostPathBufferChars];
  StrFormat(logPath, sizeof(logPath), "%s/Kerbwick.log", ProgramFolder());
  OpenLog(logPath);
  if (count != 3) return 10;
  const char* action = words[1];
  if (!LoadXbe(words[2], &gXbeImage)) return 11;
  if (StrCompare(action, "methods") == 0) return CallMethods();
  if (StrCompare(action, "module") == 0) return AskAboutModule();
  if (StrCompare(action, "truck-sound") == 0) return PlayTruckSounds();
  return 12;
}
