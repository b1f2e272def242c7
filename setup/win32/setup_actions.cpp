#include "win32/setup_actions.h"

#include <windows.h>
// after windows.h
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include "pages/page_controls.h"
#include "pages/page_input.h"
#include "pages/setup_state.h"
#include "pages/source_rules.h"
#include "setup_hooks.h"
#include "setup_paths.h"
#include "setup_strings.h"
#include "win32/detached_process.h"
#include "win32/program_copy_window.h"
#include "win32/setup_lock.h"
#include "win32/setup_log.h"
#include "win32/setup_record.h"
#include "win32/setup_system.h"
#include "win32/setup_window.h"

namespace {

constexpr size_t kDialogPathChars = kPathTextBytes;

int32_t CurrentPage() {
  LockSetup();
  int32_t page = gSetupState.page;
  UnlockSetup();
  return page;
}

// A file-system folder; no New Folder button. False when the player cancels.
bool ChooseFolder(const wchar_t* title, wchar_t* path) {
  BROWSEINFOW browse = {};
  browse.hwndOwner = gSetupWindow.handle;
  browse.lpszTitle = title;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
  gSetupWindow.inDialog = true;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  gSetupWindow.inDialog = false;
  if (chosen == nullptr) return false;
  bool got = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  return got && path[0] != 0;
}

bool ChooseDiscImage(wchar_t* path, size_t capacity) {
  path[0] = 0;
  OPENFILENAMEW open = {};
  open.lStructSize = sizeof(open);
  open.hwndOwner = gSetupWindow.handle;
  open.lpstrFilter = L"Xbox disc images (*.iso, *.xiso)\0*.iso;*.xiso\0All files\0*.*\0";
  open.nFilterIndex = 1;
  open.lpstrFile = path;
  open.nMaxFile = (DWORD)capacity;
  open.lpstrTitle = L"Choose the disc image (.iso) you made of your own The Quimbles Kerbwick disc";
  open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  gSetupWindow.inDialog = true;
  BOOL chosen = GetOpenFileNameW(&open);
  gSetupWindow.inDialog = false;
  return chosen && path[0] != 0;
}

// After a folder or an image was chosen: a valid source opens page 0 again, or page 5 anew.
void UseSource(const wchar_t* path) {
  char utf8[kPathTextBytes];
  WideToUtf8(utf8, sizeof(utf8), path);
  SetSource(utf8);
  LockSetup();
  if (gSetupState.sourceValidity == kSourceValid) {
    OpenPage(&gSetupState,
             gSetupState.page == kPageNumberInstallFolder ? kPageNumberInstallFolder : kPageNumberChooseCopy);
  }
  UnlockSetup();
}

void ChooseInstallFolder() {
  wchar_t path[MAX_PATH + 1] = L"";
  if (!ChooseFolder(L"Choose the folder to install The Quimbles Kerbwick into (a folder named \"The Quimbles "
                    L"Kerbwick\" is made in it).",
                    path)) {
    return;
  }
  char chosen[kPathTextBytes];
  WideToUtf8(chosen, sizeof(chosen), path);
  char folder[kPathTextBytes];
  InstallFolderForChoice(chosen, folder, sizeof(folder));
  SetInstallFolderText(folder);
  CheckGamePresent();
  OpenPage(kPageNumberInstallFolder);
}

void Play() {
  wchar_t program[kOwnPathChars + 1];
  JoinPath(program, kOwnPathChars + 1, gSetupPaths.workingFolder, L"Kerbwick.exe");
  if (!StartDetachedProcess(program, nullptr, gSetupPaths.workingFolder)) SetupLog("Kerbwick.exe could not be started");
  ExitSetup();
}

void OpenLog() {
  wchar_t log[kOwnPathChars + 1];
  JoinPath(log, kOwnPathChars + 1, gSetupPaths.workingFolder, L"KerbwickSetup.log");
  ShellExecuteW(gSetupWindow.handle, L"open", log, nullptr, gSetupPaths.workingFolder, SW_SHOWNORMAL);
}

}  // namespace

void RunAction(int32_t code) {
  switch (code) {
    case kActionChooseFolder: {
      wchar_t path[MAX_PATH + 1] = L"";
      if (ChooseFolder(L"Choose the folder with your game's files: default.xbe and the .vpf archives, copied from "
                       L"your own disc.",
                       path)) {
        UseSource(path);
      }
      break;
    }
    case kActionChooseImage: {
      wchar_t path[kDialogPathChars] = L"";
      if (ChooseDiscImage(path, kDialogPathChars)) UseSource(path);
      break;
    }
    case kActionInstallFromSource: {
      LockSetup();
      bool valid = gSetupState.sourceValidity == kSourceValid;
      UnlockSetup();
      if (valid) StartInstallFromSource();
      break;
    }
    case kActionRepair: StartRepair(); break;
    case kActionFirstPageZero: OpenPage(kPageNumberChooseCopy); break;
    case kActionPlay: Play(); break;
    case kActionClose:
      if (CurrentPage() == kPageNumberProgress && LoadWord(gSetupState.task.running) != 0) break;
      ExitSetup();
    case kActionStop: StopScriptTask(); break;
    case kActionOpenLog: OpenLog(); break;
    case kActionBackToStart:
      OpenPage(BackToStartPage(gSetupWindow.removalMode,
                               gSetupWindow.payload,
                               IsFileUnder(gSetupPaths.workingFolder, L"Game Data\\default.xbe")));
      break;
    case kActionChooseInstallFolder: ChooseInstallFolder(); break;
    case kActionInstallProgram: StartProgramCopy(); break;
    case kActionRemove: StartRemoval(); break;
    case kActionCheckUpdates: StartUpdateCheck(); break;
  }
}
