// What the setup's entry and window call in the parts that are built later: Python and the
// script's job, the removal and the update check. Each does nothing, and
// claims nothing, until its own part fills it and moves it to its own file.
#pragma once

#include "setup_strings.h"

// The window's actions and messages of the parts to come: the script's tasks and Python (actions 3,
// 4 and 8, MsgChildExited with the script's exit code, MsgPythonReady), the removal (14) and the
// update check (17). StartRemoval is win32/uninstall_job's.
void StartInstallFromSource();
void StartRepair();
void StopScriptTask();
void StartRemoval();
void StartUpdateCheck();
void FinishScriptRun(uint32_t exitCode);
// MsgPythonReady: 1 when Python got ready.
void ResumePendingTask(uint32_t ready);

// Ends the script's job object (and the script in it), when one runs.
void StopScriptJob();

// Prepares the python folder; leaves its failure in the error text.
struct PythonBootstrap {
  char errorText[1024];
};
extern PythonBootstrap gPythonBootstrap;
void BootstrapPython();

// Deletes a folder with everything in it; a link is removed as a link (win32/folder_removal.cpp).
void RemoveFolderTree(const WideChar* path);
