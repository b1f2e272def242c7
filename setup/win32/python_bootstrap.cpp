/*
 * Builds the working folder's python folder from downloads: the interpreter, then three libraries,
 * then the amended path file and last the ready marker. A step that fails leaves its text in
 * gPythonBootstrap through Fail and ends the chain, so the text belongs to the first failure.
 * BootstrapPython removes an existing folder before it starts and removes the new one again on
 * failure, then posts the outcome to the window if there is one. Progress goes to the task record
 * under the setup lock, and in the HD-textures mode to the HD status as well.
 */
#include "win32/python_bootstrap.h"

#include <windows.h>

#include "hd_status.h"
#include "pages/setup_state.h"
#include "python/download_rules.h"
#include "setup_hooks.h"
#include "setup_modes.h"
#include "setup_options.h"
#include "setup_paths.h"
#include "win32/download_sites.h"
#include "win32/https_get.h"
#include "win32/program_copy_job.h"
#include "win32/setup_lock.h"
#include "win32/setup_system.h"
#include "win32/setup_window.h"
#include "win32/unzip_to_folder.h"

PythonBootstrap gPythonBootstrap;

namespace {

// One step for the interpreter and one for each entry of kLibraries; RunSetupScript gives
// ClearTask the same 4.
constexpr int32_t kBootstrapPlan = 4;
constexpr size_t kLibraryTitleBytes = 159;

struct Library {
  const char* name;
  const char* version;
  const char* description;
};
// Name and version form the metadata path, the description ends up in the step title. The versions
// also stand in WriteReadyMarker's text, and the count in PreparePython's loop, so a change here
// touches those too.
constexpr Library kLibraries[] = {
    {"numpy", "2.1.3", "numpy (the setup's maths)"},
    {"pillow", "11.3.0", "Pillow (the setup's pictures)"},
    {"scipy", "1.14.1", "SciPy (picture filters)"},
};

constexpr char kPythonArchivePath[] = "/ftp/python/3.12.10/python-3.12.10-embed-amd64.zip";

void SetStep(int32_t step, const char* title) {
  LockSetup();
  TaskRecord& task = gSetupState.task;
  task.step = step;
  task.plan = kBootstrapPlan;
  // Each step starts its own bar at 0; HttpsGet moves it when called with progress.
  task.fraction = 0;
  CopyPageText(task.stepTitle, sizeof(task.stepTitle), title);
  UnlockSetup();
  if (gSetupWindow.handle != nullptr) PostMessageW(gSetupWindow.handle, kMsgRepaint, 0, 0);
}

// text + host + ".": the failure's text.
bool Fail(const char* text, const char* host = nullptr) {
  // The result is always false, so callers can write "return Fail(...)" or "ok || Fail(...)". With
  // a host H, "could not be downloaded from" becomes "could not be downloaded from H."
  char* error = gPythonBootstrap.errorText;
  error[0] = 0;
  TextAppend(error, sizeof(gPythonBootstrap.errorText), text);
  if (host != nullptr) {
    TextAppend(error, sizeof(gPythonBootstrap.errorText), " ");
    TextAppend(error, sizeof(gPythonBootstrap.errorText), host);
    TextAppend(error, sizeof(gPythonBootstrap.errorText), ".");
  }
  return false;
}

void Url(char* url, size_t capacity, const char* host, const char* path) {
  url[0] = 0;
  TextAppend(url, capacity, "https://");
  TextAppend(url, capacity, host);
  TextAppend(url, capacity, path);
}

bool DownloadPython(const wchar_t* pythonFolder) {
  char url[kUrlHostChars + kUrlPathChars + 16];
  Url(url, sizeof(url), kDownloadSites.pythonHost, kPythonArchivePath);
  DownloadBuffer archive;
  if (!HttpsGet(url, &archive, true)) return Fail("Python could not be downloaded from", kDownloadSites.pythonHost);
  // The digest is checked before anything touches the disk: on a mismatch no folder is made and
  // the && below skips the unpacking. The buffer is freed either way.
  bool ok = VerifyDownload(archive.data, archive.length, kDownloadSites.pythonSha256);
  if (ok) MakeFolderLevels(pythonFolder);
  ok = ok && UnzipToFolder(archive.data, archive.length, pythonFolder);
  FreeDownload(&archive);
  return ok || Fail("Python's download is damaged, or could not be unpacked next to KerbwickSetup.exe.");
}

// Takes two requests. The first fetches the package's JSON, for numpy at "/pypi/numpy/2.1.3/json",
// from which FindWheelInMetadata picks a wheel's address and SHA-256; the second fetches that
// wheel.
bool DownloadLibrary(const Library& library, const wchar_t* librariesFolder) {
  const char* host = kDownloadSites.packageHost;
  char path[kUrlPathChars + 1] = "/pypi/";
  TextAppend(path, sizeof(path), library.name);
  TextAppend(path, sizeof(path), "/");
  TextAppend(path, sizeof(path), library.version);
  TextAppend(path, sizeof(path), "/json");
  char url[kUrlHostChars + kUrlPathChars + 16];
  Url(url, sizeof(url), host, path);
  DownloadBuffer metadata;
  if (!HttpsGet(url, &metadata, false)) return Fail("The setup's libraries could not be found on", host);
  WheelChoice wheel;
  bool found = FindWheelInMetadata((const char*)metadata.data, metadata.length, &wheel);
  // Freed before wheel.url and wheel.sha256 are used, so WheelChoice has to hold its own copies
  // and not point into the metadata.
  FreeDownload(&metadata);
  if (!found) return Fail("The setup's libraries could not be found on", host);

  DownloadBuffer download;
  // Progress is on for the wheel and off for the metadata, so the bar does not run twice within
  // one step.
  if (!HttpsGet(wheel.url, &download, true)) return Fail("The setup's libraries could not be downloaded from", host);
  bool ok = VerifyDownload(download.data, download.length, wheel.sha256);
  if (ok) MakeFolderLevels(librariesFolder);
  ok = ok && UnzipToFolder(download.data, download.length, librariesFolder);
  FreeDownload(&download);
  return ok || Fail("A library's download is damaged, or could not be unpacked.");
}

// The interpreter's path file names the libraries folder once.
bool AmendPthFile(const wchar_t* pythonFolder) {
  wchar_t pattern[kOwnPathChars + 1];
  // The file's name carries Python's version, as in "python312._pth", hence the pattern; the first
  // match is taken.
  JoinPath(pattern, kOwnPathChars + 1, pythonFolder, L"python3*._pth");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return Fail("Python's download has no ._pth file.");
  FindClose(search);
  wchar_t path[kOwnPathChars + 1];
  JoinPath(path, kOwnPathChars + 1, pythonFolder, found.cFileName);

  char text[kPthReadBytes + 1];
  DWORD read = 0;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail("Python's download has no ._pth file.");
  bool readOk = ReadFile(file, text, kPthReadBytes, &read, nullptr) != FALSE;
  CloseHandle(file);
  if (!readOk) return Fail("Python's download has no ._pth file.");
  // 64 bytes more than can be read, as room for what the amendment adds.
  char amended[kPthReadBytes + 64];
  size_t length = 0;
  // False leaves the file as it is, and the step counts as done.
  if (!AmendPthText(text, read, amended, sizeof(amended), &length)) return true;
  file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail("Python's download has no ._pth file.");
  DWORD written = 0;
  bool writeOk = WriteFile(file, amended, (DWORD)length, &written, nullptr) && written == length;
  // CloseHandle comes first so that the handle is closed after a failed write as well.
  return (CloseHandle(file) && writeOk) || Fail("Python's download has no ._pth file.");
}

bool WriteReadyMarker(const wchar_t* pythonFolder) {
  wchar_t path[kOwnPathChars + 1];
  JoinPath(path, kOwnPathChars + 1, pythonFolder, kPythonReadyMarker);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return Fail("Python's download is damaged, or could not be unpacked next to KerbwickSetup.exe.");
  // PythonReady looks for the file and does not read this text.
  static const char kText[] = "Python 3.12.10 with numpy 2.1.3, Pillow 11.3.0 and SciPy 1.14.1\r\n";
  DWORD written = 0;
  bool ok = WriteFile(file, kText, sizeof(kText) - 1, &written, nullptr) != FALSE;
  return (CloseHandle(file) && ok) ||
         Fail("Python's download is damaged, or could not be unpacked next to KerbwickSetup.exe.");
}

bool PreparePython(bool hdMode, const wchar_t* pythonFolder) {
  SetStep(1, "Getting the setup ready: downloading Python (about 11 MB, only the first time)");
  if (!DownloadPython(pythonFolder)) return false;
  wchar_t librariesFolder[kOwnPathChars + 1];
  // An embeddable Python with a ._pth file takes its module search path from that file, so
  // libraries unpacked here are found only after AmendPthFile has named the folder.
  JoinPath(librariesFolder, kOwnPathChars + 1, pythonFolder, L"Lib\\site-packages");
  for (int32_t i = 0; i < 3; i++) {
    char title[kLibraryTitleBytes + 1] = "";
    TextAppend(title, sizeof(title), "Getting the setup ready: downloading ");
    TextAppend(title, sizeof(title), kLibraries[i].description);
    if (hdMode) WriteHdStatus("preparing", "Downloading the upscaler's libraries (numpy, Pillow, SciPy)");
    // Step 1 was the interpreter, so i = 0, 1, 2 gives steps 2, 3 and 4 of 4.
    SetStep(i + 2, title);
    if (!DownloadLibrary(kLibraries[i], librariesFolder)) return false;
  }
  // The && keeps the marker last: if the path file fails, the folder stays without a marker and
  // does not pass for ready.
  return AmendPthFile(pythonFolder) && WriteReadyMarker(pythonFolder);
}

}  // namespace

bool PythonReady() {
  wchar_t folder[kOwnPathChars + 1], marker[kOwnPathChars + 1];
  JoinPath(folder, kOwnPathChars + 1, gSetupPaths.workingFolder, L"python");
  JoinPath(marker, kOwnPathChars + 1, folder, kPythonReadyMarker);
  return IsFile(gSetupPaths.python) && IsFile(marker);
}

void BootstrapPython() {
  // Cleared so that the text of an earlier attempt is not shown for this one.
  gPythonBootstrap.errorText[0] = 0;
  bool hdMode = ChooseSetupMode(gSetupOptions) == kModeHdTexturesJob;
  if (hdMode) WriteHdStatus("preparing", "Downloading Python for the upscaler (about 60 MB, only once)");
  wchar_t pythonFolder[kOwnPathChars + 1];
  JoinPath(pythonFolder, kOwnPathChars + 1, gSetupPaths.workingFolder, L"python");
  // What an earlier bootstrap left without its marker is made anew.
  if (IsFolder(pythonFolder)) RemoveFolderTree(pythonFolder);
  bool ready = PreparePython(hdMode, pythonFolder);
  if (!ready) RemoveFolderTree(pythonFolder);
  // wParam carries the outcome; ResumePendingTask goes on with the kept task only for 1.
  if (gSetupWindow.handle != nullptr) PostMessageW(gSetupWindow.handle, kMsgPythonReady, ready ? 1 : 0, 0);
}
