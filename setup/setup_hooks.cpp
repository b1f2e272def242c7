#include "setup_hooks.h"

PythonBootstrap gPythonBootstrap;

void StartInstallFromSource() {}
void StartRepair() {}
void StopScriptTask() {}
void StartProgramCopy() {}
void StartRemoval() {}
void StartUpdateCheck() {}
void FinishScriptRun(uint32_t exitCode) {}
void ResumePendingTask() {}
void FinishProgramCopy(uint64_t wParam, int64_t lParam) {}
bool OpenInstallerPayload(const WideChar* ownPath) { return false; }
void StopScriptJob() {}
void BootstrapPython() {}
void RemoveFolderTree(const WideChar* path) {}
