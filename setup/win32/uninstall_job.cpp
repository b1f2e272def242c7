#include "win32/uninstall_job.h"

// after windows.h
#include <shlobj.h>

#include "pages/page_controls.h"
#include "pages/page_input.h"
#include "pages/setup_state.h"
#include "program_copy.h"
#include "setup_hooks.h"
#include "setup_options.h"
#include "uninstall_rules.h"
#include "win32/folder_removal.h"
#include "win32/setup_lock.h"
#include "win32/setup_window.h"

namespace {

// Far beyond what the copy writes (1 MiB): a larger file is not the program's list.
constexpr DWORD kListReadLimit = 16u << 20;

// Written by StartRemoval before the thread starts, read by the thread.
struct RemovalJob {
  wchar_t folder[kInstallFolderChars + 1];
  bool deleteGameFiles, deleteSaves;
};
RemovalJob gRemovalJob;

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// folder + '\' + name; false when it does not fit.
bool Join(wchar_t* path, size_t capacity, const wchar_t* folder, const wchar_t* name) {
  if (!WideCopy(path, capacity, folder)) return false;
  size_t length = WideLength(path);
  if (length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/' && !WideAppend(path, capacity, L"\\")) {
    return false;
  }
  return WideAppend(path, capacity, name);
}

// The installed list, whole and NUL-ended (heap), or nullptr.
char* ReadInstalledList(const wchar_t* folder, DWORD* length) {
  wchar_t path[kEntryPathBufferChars];
  if (!Join(path, kEntryPathBufferChars, folder, kInstalledListName)) return nullptr;
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size = {};
  char* text = nullptr;
  if (GetFileSizeEx(file, &size) && size.QuadPart < kListReadLimit) {
    text = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)size.QuadPart + 1);
  }
  DWORD got = 0;
  if (text != nullptr && (!ReadFile(file, text, (DWORD)size.QuadPart, &got, nullptr) || got != size.QuadPart)) {
    HeapFree(GetProcessHeap(), 0, text);
    text = nullptr;
  }
  CloseHandle(file);
  if (text == nullptr) return nullptr;
  text[got] = 0;
  *length = got;
  return text;
}

// Deletes (or, with check, looks for) each file the list names; returns how many were found still there.
uint32_t VisitListedFiles(const wchar_t* folder, const char* list, DWORD length, bool check) {
  uint32_t left = 0;
  for (DWORD start = 0; start < length;) {
    DWORD end = start;
    while (end < length && list[end] != '\n') end++;
    wchar_t target[kEntryPathBufferChars];
    if (end > start && RemovalListTarget(folder, list + start, end - start, target, kEntryPathBufferChars)) {
      if (!check) {
        DeleteFileW(target);
      } else if (Exists(target)) {
        left++;
      }
    }
    start = end + 1;
  }
  return left;
}

bool RowChosen(const RemovalRow& row, const RemovalRequest& request) {
  return row.group == kRemoveAlways || (row.group == kRemoveWithGameFiles && request.deleteGameFiles) ||
         (row.group == kRemoveWithSaves && request.deleteSaves);
}

uint32_t VisitFixedRows(const RemovalRequest& request, bool check) {
  uint32_t left = 0;
  for (const RemovalRow& row : kRemovalRows) {
    wchar_t path[kEntryPathBufferChars];
    if (!RowChosen(row, request) || !Join(path, kEntryPathBufferChars, request.folder, row.name)) continue;
    if (check) {
      if (Exists(path)) left++;
    } else if (WideEquals(row.name, kInstalledListName)) {
      continue;  // RemoveProgram's, once the files it names are gone
    } else if (row.folder) {
      RemoveFolderTree(path);
    } else {
      DeleteFileW(path);
    }
  }
  return left;
}

void DeleteShortcut(int folderId, const wchar_t* name) {
  wchar_t folder[MAX_PATH + 1] = L"";
  wchar_t path[kEntryPathBufferChars];
  if (SHGetFolderPathW(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return;
  if (Join(path, kEntryPathBufferChars, folder, name)) DeleteFileW(path);
}

// Only this install's entry: another folder's install keeps its own.
void DeleteUninstallKeyOf(const wchar_t* folder) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  wchar_t location[kInstallFolderChars + 2] = L"";
  DWORD type = 0, bytes = sizeof(location) - sizeof(wchar_t);
  LSTATUS status = RegQueryValueExW(key, L"InstallLocation", nullptr, &type, (BYTE*)location, &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return;
  location[bytes / sizeof(wchar_t)] = 0;
  TrimFolderSeparators(location);
  wchar_t removal[kInstallFolderChars + 1];
  WideCopy(removal, kInstallFolderChars + 1, folder);
  TrimFolderSeparators(removal);
  if (CompareStringOrdinal(location, -1, removal, -1, TRUE) != CSTR_EQUAL) return;
  RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
}

void FinishRemoval(bool allRemoved) {
  LockSetup();
  StoreWord(gSetupState.task.kind, kTaskRemoval);
  CopyPageText(gSetupState.errorText, sizeof(gSetupState.errorText), allRemoved ? "" : kFilesStayText);
  OpenPage(&gSetupState, kPageNumberDone);
  StoreWord(gSetupState.task.running, 0);
  UnlockSetup();
  PostMessageW(gSetupWindow.handle, kMsgRepaint, 0, 0);
}

// The folder shown is the one given, whole: a name cut to its buffer would remove another folder's
// program names (cut after a separator, the folder above).
bool RemovalFolderWhole(const wchar_t* folder) {
  const wchar_t* given = gSetupOptions.removalFolder;
  if (given[0] == 0 || WideLength(given) >= kOptionFolderChars) return false;
  wchar_t trimmed[kOptionFolderChars + 1];
  WideCopy(trimmed, kOptionFolderChars + 1, given);
  TrimFolderSeparators(trimmed);
  return WideEquals(trimmed, folder);
}

}  // namespace

bool RemoveProgram(const RemovalRequest& request) {
  // Names are joined to the folder: without one they would name the current folder's files.
  if (request.folder[0] == 0) return false;
  DWORD listLength = 0;
  char* list = ReadInstalledList(request.folder, &listLength);
  if (list != nullptr) VisitListedFiles(request.folder, list, listLength, false);
  VisitFixedRows(request, false);
  // The list goes last, and only once nothing it names is left: removing again finds the rest.
  uint32_t left = 0;
  if (list != nullptr) {
    left = VisitListedFiles(request.folder, list, listLength, true);
    HeapFree(GetProcessHeap(), 0, list);
  }
  wchar_t listPath[kEntryPathBufferChars];
  if (left == 0 && Join(listPath, kEntryPathBufferChars, request.folder, kInstalledListName)) DeleteFileW(listPath);
  // In a drive's root the other folders are the drive's, not the program's.
  if (!IsFolderRoot(request.folder)) {
    RemoveEmptyFolders(request.folder);
    RemoveDirectoryW(request.folder);
  }
  DeleteShortcut(CSIDL_DESKTOPDIRECTORY, kDesktopShortcut);
  for (const WideChar* name : kProgramsShortcuts) DeleteShortcut(CSIDL_PROGRAMS, name);

  left += VisitFixedRows(request, true);
  if (left == 0) DeleteUninstallKeyOf(request.folder);
  return left == 0;
}

void StartRemoval() {
  LockSetup();
  if (LoadWord(gSetupState.task.running) != 0) {
    UnlockSetup();
    return;
  }
  TaskRecord& task = gSetupState.task;
  StoreWord(task.kind, kTaskRemoval);
  task.fraction = -1;
  task.plan = 0;
  task.stepTitle[0] = 0;
  gSetupState.errorText[0] = 0;
  StoreWord(task.running, 1);
  OpenPage(&gSetupState, kPageNumberProgress);
  InstallFolderFromText(gSetupState.installFolder, gRemovalJob.folder, kInstallFolderChars + 1);
  gRemovalJob.deleteGameFiles = gSetupState.deleteGameFiles;
  gRemovalJob.deleteSaves = gSetupState.deleteSaves;
  if (!RemovalFolderWhole(gRemovalJob.folder)) {
    CopyPageText(gSetupState.errorText, sizeof(gSetupState.errorText), kFolderTooLongText);
    StoreWord(task.running, 0);
    OpenPage(&gSetupState, kPageNumberFailed);
    UnlockSetup();
    PostMessageW(gSetupWindow.handle, kMsgRepaint, 0, 0);
    return;
  }
  UnlockSetup();
  HANDLE thread = CreateThread(nullptr, 0, UninstallThread, nullptr, 0, nullptr);
  if (thread != nullptr) {
    CloseHandle(thread);
    return;
  }
  LockSetup();
  StoreWord(task.running, 0);
  OpenPage(&gSetupState, kPageNumberFailed);
  UnlockSetup();
}

DWORD WINAPI UninstallThread(void* unused) {
  RemovalRequest request = {gRemovalJob.folder, gRemovalJob.deleteGameFiles, gRemovalJob.deleteSaves};
  FinishRemoval(RemoveProgram(request));
  return 0;
}
