// SetupMain, the process entry of KerbwickSetup.exe: it sets the process up, works out the fixed
// paths, reads the command line and runs one of the three modes.
#include <windows.h>

#include "setup_hooks.h"
#include "setup_modes.h"
#include "setup_options.h"
#include "setup_paths.h"
#include "text/text_support.h"
#include "win32/hd_job.h"
#include "win32/setup_lock.h"
#include "win32/setup_log.h"
#include "win32/setup_window.h"
#include "win32/uninstall_relaunch.h"

namespace {

// Per-monitor aware (version 2) where the system has it; the system-wide awareness otherwise.
void DeclareDpiAwareness() {
  typedef BOOL(WINAPI * SetContextCall)(HANDLE);
  SetContextCall setContext =
      (SetContextCall)(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext");
  if (setContext != nullptr && setContext((HANDLE)(INT_PTR)-4)) return;
  SetProcessDPIAware();
}

// The text engine's glyph bitmaps and edge lists come from the process heap.
void* HeapBlock(void* context, size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }
void HeapRelease(void* context, void* block) { HeapFree(GetProcessHeap(), 0, block); }

}  // namespace

extern "C" [[noreturn]] void SetupMain() {
  InitSetupLock();
  DeclareDpiAwareness();
  SetTextMemory({HeapBlock, HeapRelease, nullptr});
  LoadSetupFonts();

  wchar_t module[kOwnPathChars + 1];
  DWORD length = GetModuleFileNameW(nullptr, module, kOwnPathChars + 1);
  module[length <= kOwnPathChars ? length : kOwnPathChars] = 0;
  BuildSetupPaths(module, &gSetupPaths);
  ReadSetupOptions(GetCommandLineW(), &gSetupOptions);

  SetupMode mode = ChooseSetupMode(gSetupOptions);
  bool removalMode = mode == kModeWindow && gSetupOptions.removalFolder[0] != 0;
  if (!removalMode) OpenSetupLog(gSetupPaths.workingFolder);
  switch (mode) {
    case kModeHdTexturesJob: SetupLog("mode: HD-textures job"); ExitProcess((UINT)RunHdTexturesJob());
    case kModeUninstallRelaunch: SetupLog("mode: uninstall relaunch"); ExitProcess((UINT)RunUninstallRelaunch());
    case kModeWindow: SetupLog("mode: window"); RunSetupWindow();
  }
  ExitProcess(0);
}
