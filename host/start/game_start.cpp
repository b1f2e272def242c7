#include "game_start.h"

#include "game/patches/game_patch_installer.h"
#include "graphics/d3d9/gpu_device.h"
#include "graphics/direct3d/frame_pacing.h"
#include "input/controller_system.h"
#include "kernel/files/storage_layout.h"
#include "kernel/guest_clock.h"
#include "kernel/guest_thread.h"
#include "kernel/image/guest_patching.h"
#include "kernel/image/kernel_imports.h"
#include "kernel/image/trace_hooks.h"
#include "kernel/image/xbe_loader.h"
#include "menus/cheats.h"
#include "menus/frame_end.h"
#include "menus/mouse/menu_hit_regions.h"
#include "runtime/host_folders.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/window.h"

// The prompt-bar item under the pointer, for a click to become its pad button.
static int32_t MenuItemUnderPointer() {
  float x, y;
  uint32_t moves;
  MenuMousePosition(&x, &y, &moves);
  return MenuItemAtPoint(x, y, CurrentFrameNumber());
}

enum : uint32_t { kKerbwickTitleId = 0x4B570021 };

void RunGame(const char* xbePath) {
  // The main thread runs the game's entry point as its first guest thread.
  InitMainGuestThread();
  GuestClockStart();
  SetUpStorageLayout(gGameFolder, gCacheFolder);

  if (!LoadXbe(xbePath, &gXbeImage)) FatalError("could not load %s", xbePath);
  if (gXbeImage.titleId != kKerbwickTitleId) {
    LogMessage(
        kLogWarning, "this host is built for The Quimbles Kerbwick (4B570021); this XBE is %08x", gXbeImage.titleId);
  }

  // With profiles the ticked cheats are each profile's; without, the settings file's.
  if (gHostSettings.profiles == 0) ApplyCheatsSetting();

  PatchGuestFsReads();
  ResolveKernelImports(gXbeImage.kernelThunks);
  InstallGamePatches();
  InstallFrameEndSources();
  InstallControllerSystem();
  gControllerLinks.menuItemAtPoint = MenuItemUnderPointer;

  StartWindowThread("The Quimbles Kerbwick");
  // GpuInit comes here once the graphics-card renderer exists; until then the software renderer
  // runs whatever the settings ask, and the headset's companion has nothing to show.
  if (gHostSettings.vr != kVrOff && gGpuRendererActive == 0) {
    LogMessage(kLogWarning, "vr: needs the graphics card renderer");
  }
  if (gGpuRendererActive == 0) LogMessage(kLogInfo, "render: software renderer (CPU)");

  if (gHostOptions.traceFile != nullptr) InstallTraceHooksFromFile(gHostOptions.traceFile);
  if (gHostOptions.traceStates && Verbosity() >= (int32_t)kLogInfo) InstallStateTraceHooks();
  StartTestRunTimerIfAsked();

  LogMessage(kLogInfo, "starting game at entry point %08x", gXbeImage.entryPoint);
  ((void (*)())(uintptr_t)gXbeImage.entryPoint)();
  LogMessage(kLogInfo, "entry point returned; the game continues on its own threads");
  GlobalLockEnter();
  for (;;) GlobalCondWait(-1);
}
