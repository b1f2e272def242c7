// What the setup's entry and window call in the parts that are built later: the ZIP payload, Python
// and the script's job, the program copy, the removal and the update check. Each does nothing, and
// claims nothing, until its own part fills it and moves it to its own file.
#pragma once

#include "setup_strings.h"

// The window's actions and messages of the parts to come: the script's tasks and Python (actions 3,
// 4 and 8, MsgChildExited with the script's exit code, MsgPythonReady), the program copy (action 12,
// MsgProgramCopied with its message words), the removal (14) and the update check (17).
void StartInstallFromSource();
void StartRepair();
void StopScriptTask();
void StartProgramCopy();
void StartRemoval();
void StartUpdateCheck();
void FinishScriptRun(uint32_t exitCode);
void ResumePendingTask();
void FinishProgramCopy(uint64_t wParam, int64_t lParam);

// Keeps the own file mapped as the payload when it is an installer build (more than 4096 bytes,
// a ZIP archive with an entry named exactly "Kerbwick.exe"); false and nothing kept otherwise.
bool OpenInstallerPayload(const WideChar* ownPath);

// Ends the script's job object (and the script in it), when one runs.
void StopScriptJob();

// Prepares the python folder; leaves its failure in the error text.
struct PythonBootstrap {
  char errorText[1024];
};
extern PythonBootstrap gPythonBootstrap;
void BootstrapPython();

// Deletes a folder with everything in it.
void RemoveFolderTree(const WideChar* path);
