#include "setup_hooks.h"

PythonBootstrap gPythonBootstrap;

void StartInstallFromSource() {}
void StartRepair() {}
void StopScriptTask() {}
void StartRemoval() {}
void StartUpdateCheck() {}
void FinishScriptRun(uint32_t exitCode) {}
void ResumePendingTask() {}
void StopScriptJob() {}
void BootstrapPython() {}
