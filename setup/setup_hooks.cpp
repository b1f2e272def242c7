#include "setup_hooks.h"

PythonBootstrap gPythonBootstrap;

void InitSetupState() {}
void SetInstallFolderText(const char* utf8) {}
void SetErrorText(const char* utf8) {}
void SetSource(const char* utf8Path) {}
void CheckGamePresent() {}
void OpenPage(int page) {}
void LoadSetupFonts() {}
void FitWindowToWorkArea() {}
void StopScriptJob() {}
void BootstrapPython() {}
void RemoveFolderTree(const WideChar* path) {}
