#include "win32/setup_record.h"

#include <windows.h>

#include "pages/page_input.h"
#include "pages/setup_state.h"
#include "pages/source_rules.h"
#include "setup_paths.h"
#include "setup_strings.h"
#include "win32/setup_lock.h"
#include "win32/setup_system.h"

namespace {

constexpr size_t kWidePathChars = kPathTextBytes * 2;

int32_t WidePathKind(void* context, const char* path) {
  wchar_t wide[kWidePathChars];
  Utf8ToWide(wide, kWidePathChars, path);
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return kPathMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? kPathFolder : kPathFile;
}

void WideForEachEntry(void* context, const char* folder, bool (*visit)(void*, const char*), void* visitContext) {
  char pattern[kWidePathChars];
  JoinUtf8Path(pattern, sizeof(pattern), folder, "*");
  wchar_t wide[kWidePathChars];
  Utf8ToWide(wide, kWidePathChars, pattern);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    char name[MAX_PATH * 3 + 1];
    WideToUtf8(name, sizeof(name), found.cFileName);
    if (visit(visitContext, name)) break;
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

void InitSetupState() {
  LockSetup();
  InitSetupState(&gSetupState, 0);
  UnlockSetup();
}

void SetInstallFolderText(const char* utf8) {
  LockSetup();
  CopyPageText(gSetupState.installFolder, sizeof(gSetupState.installFolder), utf8);
  UnlockSetup();
}

void SetErrorText(const char* utf8) {
  LockSetup();
  CopyPageText(gSetupState.errorText, sizeof(gSetupState.errorText), utf8);
  UnlockSetup();
}

void SetSource(const char* utf8Path) {
  char path[kPathTextBytes];
  CopyPageText(path, sizeof(path), utf8Path);
  SourceListing listing = {nullptr, WidePathKind, WideForEachEntry};
  int32_t validity = SourceValidityOf(listing, path);
  LockSetup();
  CopyPageText(gSetupState.sourcePath, sizeof(gSetupState.sourcePath), path);
  gSetupState.sourceValidity = validity;
  UnlockSetup();
}

void CheckGamePresent() {
  char folder[kPathTextBytes];
  LockSetup();
  CopyPageText(folder, sizeof(folder), gSetupState.installFolder);
  UnlockSetup();
  bool present = false;
  if (folder[0] != 0) {
    wchar_t wide[kWidePathChars];
    Utf8ToWide(wide, kWidePathChars, folder);
    present = IsFileUnder(wide, L"Game Data\\default.xbe");
  }
  LockSetup();
  gSetupState.gamePresent = present;
  UnlockSetup();
}

void OpenPage(int page) {
  LockSetup();
  OpenPage(&gSetupState, page);
  UnlockSetup();
}
