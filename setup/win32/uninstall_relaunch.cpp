/*
 * Copies the program file to the temporary folder and starts that copy as a detached process. A
 * step that fails is logged, and the result is 0 either way.
 */
#include "win32/uninstall_relaunch.h"

#include <windows.h>

#include "setup_modes.h"
#include "setup_paths.h"
#include "win32/detached_process.h"
#include "win32/setup_log.h"

int RunUninstallRelaunch() {
  wchar_t temporary[kUninstallCopyChars + 1] = L"";
  DWORD length = GetTempPathW(kUninstallCopyChars + 1, temporary);
  wchar_t copy[kUninstallCopyChars + 1];
  BuildUninstallCopyPath(temporary, copy, kUninstallCopyChars + 1);
  // GetTempPathW gives 0 on failure and the size it needs when the buffer is too short; both are
  // ruled out before anything is copied. FALSE lets an earlier copy be overwritten.
  if (length == 0 || length > kUninstallCopyChars || !CopyFileW(gSetupPaths.ownPath, copy, FALSE)) {
    SetupLog("uninstall: the temporary copy could not be made");
    return 0;
  }
  wchar_t arguments[kDetachedCommandLineChars + 1];
  BuildUninstallArguments(gSetupPaths.workingFolder, arguments, kDetachedCommandLineChars + 1);
  if (!StartDetachedProcess(copy, arguments, nullptr)) SetupLog("uninstall: the temporary copy could not be started");
  return 0;
}
