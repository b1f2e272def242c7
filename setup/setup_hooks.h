// What the setup's entry calls in the parts that are built later: the window and its state, the
// fonts, Python and the script's job, and the removal. Each does nothing, and
// claims nothing, until its own part fills it and moves it to its own file.
#pragma once

#include "setup_strings.h"

// The window's record behind the pages.
void InitSetupState();
void SetInstallFolderText(const char* utf8);
void SetErrorText(const char* utf8);
void SetSource(const char* utf8Path);
void CheckGamePresent();
void OpenPage(int page);

// The three embedded fonts, loaded as fonts 0, 1 and 2.
void LoadSetupFonts();

// Fits the window's client (800 x 560 times the UI scale) into the work area and centres it.
void FitWindowToWorkArea();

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
