/*
 * Unpacks the installer's payload, a zip held in memory, into the install folder on a worker
 * thread and records what it wrote for a later removal. BeginProgramCopy claims the busy word,
 * fills the one shared job and starts the thread, which walks the archive twice: once to total the
 * bytes, once to write the files. The installed list follows the last file and the uninstall key
 * follows the list, so a copy that stops early does not reach the key. Progress and outcome leave
 * through the report's function pointers. AdoptProgramCopy reads the job's folder again once the
 * copy has finished.
 */
#include "win32/program_copy_job.h"

#include "setup_hooks.h"
#include "setup_paths.h"
#include "win32/setup_record.h"
#include "win32/setup_system.h"

namespace {

// The copy's job, written by BeginProgramCopy before the thread starts and read by the thread; the
// busy word keeps a second start from changing it while a copy runs.
struct ProgramCopyJob {
  wchar_t folder[kInstallFolderChars + 1];
  char versionText[32];
  const uint8_t* payload;
  uint64_t payloadSize;
  ProgramCopyReport report;
};
ProgramCopyJob gCopyJob;
// 0 when idle, 1 while a copy is claimed. BeginProgramCopy swaps 0 for 1; its own failure paths or
// the thread put it back to 0.
volatile LONG gCopyBusy;

// The bound matters where SIZE_T has 32 bits: the cast would cut a request of 5 GiB to 1 GiB and
// return a block that is too small.
void* HeapAllocate(void* context, uint64_t bytes) {
  if (bytes > (SIZE_T)-1) return nullptr;
  return HeapAlloc(GetProcessHeap(), 0, (SIZE_T)bytes);
}
void HeapRelease(void* context, void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}
const ZipAllocator kHeapAllocator = {HeapAllocate, HeapRelease, nullptr};

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folders above a file's path.
void MakeParentFolders(const wchar_t* path) {
  wchar_t parent[kEntryPathBufferChars];
  WideCopy(parent, kEntryPathBufferChars, path);
  size_t cut = 0;
  for (size_t i = 0; parent[i] != 0; i++) {
    if (IsSeparator(parent[i])) cut = i;
  }
  // With "C:\Game\a\b.txt" cut is 9 and the parent becomes "C:\Game\a"; 0 means there is no
  // separator to cut at, or just a leading one.
  if (cut == 0) return;
  parent[cut] = 0;
  MakeFolderLevels(parent);
}

void WriteUninstallKey(const wchar_t* folder, const char* versionText, uint64_t totalBytes) {
  UninstallValue values[kUninstallValueCount];
  BuildUninstallValues(folder, versionText, totalBytes, values);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  for (const UninstallValue& value : values) {
    if (value.isNumber) {
      DWORD number = value.number;
      RegSetValueExW(key, value.name, 0, REG_DWORD, (const BYTE*)&number, sizeof(number));
    } else {
      // The size of a REG_SZ value is in bytes and includes the terminator: a text of 5 characters
      // is stored with 12.
      RegSetValueExW(
          key, value.name, 0, REG_SZ, (const BYTE*)value.text, (DWORD)((WideLength(value.text) + 1) * sizeof(wchar_t)));
    }
  }
  RegCloseKey(key);
}

// The copy itself: true when every file, the list and the key are written; else false with the text
// that stops it (empty when the payload does not open).
bool CopyPayload(const ProgramCopyJob& job, char* error, size_t errorCapacity) {
  // Emptied first, so the early returns below, which set no text, hand an empty one to the stopped
  // report.
  error[0] = 0;
  ZipArchive archive;
  if (job.payload == nullptr || !ZipOpen(&archive, job.payload, job.payloadSize)) return false;
  // The first pass sums the uncompressed sizes: the divisor of the progress fraction, and the size
  // given to the uninstall key.
  uint64_t total = 0;
  ZipEntry entry;
  uint64_t cursor = 0;
  while (ZipNextEntry(&archive, &cursor, &entry)) total += entry.uncompressedSize;

  wchar_t setupFolder[kEntryPathBufferChars];
  JoinPath(setupFolder, kEntryPathBufferChars, job.folder, L"setup");
  MakeFolderLevels(setupFolder);
  wchar_t listPath[kEntryPathBufferChars];
  JoinPath(listPath, kEntryPathBufferChars, job.folder, kInstalledListName);
  // Allocated before the loop, so that a lack of memory for the list ends the copy before any file
  // is written. The extra byte is for the terminator.
  InstalledList list = {(char*)HeapAllocate(nullptr, kInstalledListBytes + 1), 0};
  if (list.text == nullptr) return false;
  list.text[0] = 0;

  uint32_t files = 0;
  uint64_t done = 0;
  bool stopped = false;
  // The first pass left the cursor at the archive's end; the second must start from the beginning
  // again.
  cursor = 0;
  while (!stopped && ZipNextEntry(&archive, &cursor, &entry)) {
    wchar_t target[kEntryPathBufferChars];
    CopyEntryKind kind = ClassifyCopyEntry(entry, job.folder, target, kEntryPathBufferChars);
    if (kind == kCopySkip) continue;
    if (kind == kCopyDamaged) {
      CopyErrorText(error, errorCapacity, kDamagedFilesText, entry.name);
      stopped = true;
      break;
    }
    if (kind == kCopyFolder) {
      MakeFolderLevels(target);
      continue;
    }
    // An archive may hold a file without an entry for its folder, and WriteNewFile makes no
    // folders.
    MakeParentFolders(target);
    uint8_t* data = nullptr;
    if (ZipExtractNew(&archive, &entry, &kHeapAllocator, &data) != kZipOk) {
      CopyErrorText(error, errorCapacity, kDamagedFilesText, entry.name);
      stopped = true;
      break;
    }
    bool written = WriteNewFile(target, data, entry.uncompressedSize);
    // Released before the result is looked at, so the success and the failure path both free the
    // block.
    HeapRelease(nullptr, data);
    if (!written) {
      CopyErrorText(error, errorCapacity, kWriteFailedText, entry.name);
      stopped = true;
      break;
    }
    // Added after the write succeeded, so a file that failed halfway is not listed.
    InstalledListAdd(&list, entry.name);
    files++;
    done += entry.uncompressedSize;
    char title[kCopyTitleBytes + 1];
    CutText(title, sizeof(title), entry.name, kCopyTitleBytes);
    job.report.progressed(job.report.context, CopyFraction(done, total), title);
  }
  // An archive that opens but yields no file, for instance one with folders alone, counts as a
  // failure.
  if (!stopped && files == 0) {
    CutText(error, errorCapacity, kNoFilesText, kCopyErrorBytes);
    stopped = true;
  }
  // Without its list the removal could not find the files: no key either.
  if (!stopped && !WriteNewFile(listPath, (const uint8_t*)list.text, list.length)) {
    CopyErrorText(error, errorCapacity, kWriteFailedText, "setup/installed_files.txt");
    stopped = true;
  }
  HeapRelease(nullptr, list.text);
  if (stopped) return false;
  WriteUninstallKey(job.folder, job.versionText, total);
  return true;
}

}  // namespace

bool WriteNewFile(const wchar_t* path, const uint8_t* data, uint64_t size) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  for (uint64_t at = 0; at < size && written;) {
    // WriteFile takes a 32-bit count, so a 64-bit size has to go in pieces: 2.5 GiB as 1, 1 and
    // 0.5 GiB. With size 0 the loop does not run and an empty file is the successful result.
    DWORD piece = (DWORD)(size - at < kCopyWritePiece ? size - at : kCopyWritePiece);
    DWORD done = 0;
    written = WriteFile(file, data + at, piece, &done, nullptr) && done == piece;
    at += piece;
  }
  // CloseHandle stands first so that the handle is closed after a failed write too.
  return CloseHandle(file) && written;
}

// "C:\Game\a" makes "C:\Game", then "C:\Game\a". Results are ignored because a level that exists
// already also makes CreateDirectoryW fail; BeginProgramCopy checks the final folder with IsFolder
// instead.
void MakeFolderLevels(const wchar_t* path) {
  wchar_t level[kEntryPathBufferChars];
  WideCopy(level, kEntryPathBufferChars, path);
  for (size_t i = 1; level[i] != 0; i++) {
    // Not a drive's root ("C:\") nor the start of a share's name ("\\server").
    if (!IsSeparator(level[i]) || level[i - 1] == L':' || IsSeparator(level[i - 1])) continue;
    wchar_t separator = level[i];
    level[i] = 0;
    CreateDirectoryW(level, nullptr);
    level[i] = separator;
  }
  CreateDirectoryW(level, nullptr);
}

bool BeginProgramCopy(const ProgramCopyRequest& request) {
  if (InterlockedCompareExchange(&gCopyBusy, 1, 0) != 0) return false;
  InstallFolderFromText(request.installFolderText, gCopyJob.folder, kInstallFolderChars + 1);
  CutText(gCopyJob.versionText, sizeof(gCopyJob.versionText), request.versionText, sizeof(gCopyJob.versionText) - 1);
  gCopyJob.payload = request.payload;
  gCopyJob.payloadSize = request.payloadSize;
  gCopyJob.report = request.report;
  MakeFolderLevels(gCopyJob.folder);
  if (!IsFolder(gCopyJob.folder)) {
    // Given back before the report, so that a new attempt made after the failure is shown finds
    // the word free.
    InterlockedExchange(&gCopyBusy, 0);
    request.report.stopped(request.report.context, kFolderNotMadeText);
    return false;
  }
  // Called before the thread exists, so its reset of the task cannot overwrite progress the thread
  // has reported.
  request.report.began(request.report.context);
  HANDLE thread = CreateThread(nullptr, 0, CopyProgramThread, nullptr, 0, nullptr);
  if (thread == nullptr) {
    InterlockedExchange(&gCopyBusy, 0);
    request.report.stopped(request.report.context, "");
    return false;
  }
  // Closing the handle does not end the thread; its outcome comes through the report, so nothing
  // waits on it.
  CloseHandle(thread);
  return true;
}

DWORD WINAPI CopyProgramThread(void* unused) {
  char error[kCopyErrorBytes + 1];
  bool copied = CopyPayload(gCopyJob, error, sizeof(error));
  // Copied while the busy word is still 1: once it is 0, another BeginProgramCopy may rewrite
  // gCopyJob.
  ProgramCopyReport report = gCopyJob.report;
  InterlockedExchange(&gCopyBusy, 0);
  if (copied) {
    report.finished(report.context);
  } else {
    report.stopped(report.context, error);
  }
  return 0;
}

TaskAfterCopy AdoptProgramCopy(int sourceValidity) {
  SetWorkingFolder(&gSetupPaths, gCopyJob.folder);
  // One UTF-16 unit takes at most 3 bytes in UTF-8, so three times the characters, terminator
  // included, holds the whole folder.
  char text[(kWorkingFolderChars + 1) * 3];
  WideToUtf8(text, sizeof(text), gSetupPaths.workingFolder);
  SetInstallFolderText(text);
  return ChooseTaskAfterCopy(sourceValidity, IsFileUnder(gSetupPaths.workingFolder, L"Game Data\\default.xbe"));
}
