// The window's record (SetupState) as the entry and the actions change it: each call takes the setup
// lock. What needs the file system (the source's validity, the game in the install folder) is
// looked up before the lock is taken.
#pragma once

void InitSetupState();
void SetInstallFolderText(const char* utf8);
void SetErrorText(const char* utf8);
void SetSource(const char* utf8Path);
void CheckGamePresent();
void OpenPage(int page);
