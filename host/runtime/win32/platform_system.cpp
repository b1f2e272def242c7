// System queries, the memory note and the memory report.
#include <windows.h>
// after windows.h
#include <psapi.h>
#include <shlobj.h>

#include <atomic>

#include "platform_wide.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/platform_rules.h"
#include "runtime/string_routines.h"

// Answers questions about the PC and reports on memory. The folder and drive lookups fetch UTF-16
// text and pass it through StoreWide, so an empty result counts as not found. The memory half
// shares atomics: other code stores its figures with SetMemoryFigure, MemoryNoteAgainst refreshes
// the low-memory flag and the page-fault baseline, and LogMemoryReport prints the stored figures
// beside the system's own.
int32_t TimeZoneBiasMinutes() {
  TIME_ZONE_INFORMATION zone;
  DWORD state = GetTimeZoneInformation(&zone);
  LONG bias = zone.Bias;
  if (state == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  if (state == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  // Windows counts the bias as UTC minus local time, so the sign is flipped to give minutes ahead
  // of UTC: a bias of -60 with a daylight bias of -60 returns 120.
  return -(int32_t)bias;
}

uint32_t ProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  // At least 1, so callers can divide by the count or size a pool from it.
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

static int StoreWide(const wchar_t* text, char* buffer, uint32_t size) {
  // Only a non-empty text counts as found.
  if (text[0] == 0) return 0;
  return WideToUtf8(text, buffer, size);
}

int GetUserFolder(uint32_t which, char* buffer, uint32_t size) {
  wchar_t path[MAX_PATH + 1];
  path[0] = 0;
  if (which == kUserFolderDocuments) {
    typedef HRESULT(WINAPI * FolderPathQuery)(HWND, int, HANDLE, DWORD, LPWSTR);
    static std::atomic<FolderPathQuery> cachedQuery;
    FolderPathQuery query = cachedQuery.load();
    if (query == nullptr) {
      HMODULE shell = LoadLibraryW(L"shell32.dll");
      if (shell != nullptr) query = (FolderPathQuery)(void*)GetProcAddress(shell, "SHGetFolderPathW");
      // A failed lookup stores null again, so the next call retries it. Threads racing here look
      // up the same function and store the same pointer.
      cachedQuery.store(query);
    }
    if (query == nullptr || query(nullptr, CSIDL_PERSONAL, nullptr, 0, path) != S_OK) return 0;
  } else {
    const wchar_t* name = which == kUserFolderOneDrive ? L"OneDriveConsumer" : L"USERPROFILE";
    DWORD length = GetEnvironmentVariableW(name, path, MAX_PATH + 1);
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed, which is above MAX_PATH. Both a missing variable and an overlong one therefore end
    // here.
    if (length == 0 || length > MAX_PATH) return 0;
  }
  return StoreWide(path, buffer, size);
}

int FindDriveByLabel(const char* label, char* buffer, uint32_t size) {
  // Keeps Windows from showing an error box for a drive without a disk. The previous mode must be
  // restored below, so the loop leaves with break or continue and never returns.
  UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  DWORD drives = GetLogicalDrives();
  int found = 0;
  for (char letter = 'C'; letter <= 'Z' && !found; letter++) {
    // Bit 0 stands for A, so D is tested with 1 << 3.
    if ((drives & (1u << (letter - 'A'))) == 0) continue;
    wchar_t root[4] = {(wchar_t)letter, L':', L'\\', 0};
    wchar_t volume[MAX_PATH + 1];
    if (!GetVolumeInformationW(root, volume, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)) continue;
    // One UTF-16 unit takes at most three bytes in UTF-8, so the longest label fits with its
    // terminator.
    char name[MAX_PATH * 3 + 1];
    if (!StoreWide(volume, name, sizeof(name))) continue;
    if (StrCompareNoCase(name, label) != 0) continue;
    char text[4] = {letter, ':', '\\', 0};
    // The root, such as D:\, needs three characters and a terminator.
    if (size < 4) break;
    StrCopyBounded(buffer, text, size);
    found = 1;
  }
  SetErrorMode(previous);
  return found;
}

// ---- Memory note and report ----

static std::atomic<uint32_t> gLowMemory;
static std::atomic<uint32_t> gPreviousPageFaults;
static std::atomic<uint32_t> gNoteTaken;
static std::atomic<uint32_t> gMemoryFigures[kMemoryFigureCount];

void SetMemoryFigure(MemoryFigure which, uint32_t value) {
  // An index past the table is ignored instead of writing beyond it.
  if (which < kMemoryFigureCount) gMemoryFigures[which].store(value, std::memory_order_relaxed);
}

static uint32_t Figure(MemoryFigure which) { return gMemoryFigures[which].load(std::memory_order_relaxed); }

int LowMemoryFlag() { return (int)gLowMemory.load(std::memory_order_relaxed); }

static uint32_t Megabytes(uint64_t bytes) { return (uint32_t)(bytes >> 20); }

uint32_t MemoryNote(char* buffer, uint32_t size, uint32_t* pageFaults) {
  return MemoryNoteAgainst(kLowMemoryRule, buffer, size, pageFaults);
}

uint32_t MemoryNoteAgainst(const LowMemoryRule& rule, char* buffer, uint32_t size, uint32_t* pageFaults) {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof(status);
  // On failure the text is emptied, while the low-memory flag, the page-fault baseline and the
  // caller's pageFaults keep their old values.
  if (!GlobalMemoryStatusEx(&status)) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  PROCESS_MEMORY_COUNTERS counters;
  MemFill(&counters, 0, sizeof(counters));
  counters.cb = sizeof(counters);
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  uint32_t previous = gPreviousPageFaults.exchange(counters.PageFaultCount);
  // The first note has no baseline and reports 0. After that, a count going from 100 to 150
  // reports 50, and unsigned subtraction stays correct if the counter wraps once.
  uint32_t sinceLast = gNoteTaken.exchange(1) ? counters.PageFaultCount - previous : 0;
  if (pageFaults != nullptr) *pageFaults = sinceLast;
  uint32_t freeMegabytes = Megabytes(status.ullAvailPhys);
  gLowMemory.store(IsLowMemory(rule, freeMegabytes, status.dwMemoryLoad), std::memory_order_relaxed);
  return StrFormat(buffer,
                   size,
                   "the PC has %u MB free (%u%% in use); this program has %u MB in memory, %u page faults since "
                   "the last note",
                   freeMegabytes,
                   (uint32_t)status.dwMemoryLoad,
                   Megabytes(counters.WorkingSetSize),
                   sinceLast);
}

// PageAlloc calls this after a final refusal, so a page allocation added here could be refused in
// turn and lead back into it.
void LogMemoryReport(const char* tag) {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return;
  LogMessage(kLogInfo,
             "memory (%s): %u MB of the game's %u MB address space free; the PC has %u MB of %u MB free (%u%% in "
             "use), %u MB of Windows' %u MB commit limit left",
             tag,
             Megabytes(status.ullAvailVirtual),
             Megabytes(status.ullTotalVirtual),
             Megabytes(status.ullAvailPhys),
             Megabytes(status.ullTotalPhys),
             (uint32_t)status.dwMemoryLoad,
             Megabytes(status.ullAvailPageFile),
             Megabytes(status.ullTotalPageFile));
  // The first figure is read live from the page allocator; the others are whatever was last
  // stored, or 0 if nothing was.
  LogMessage(kLogInfo,
             "    held by this program: %u MB in its own allocations (the Xbox game's %u MB, %u draw slots %u MB); "
             "textures %u MB (the graphics card keeps a copy of each in this program's memory too), pictures drawn "
             "into %u MB",
             PageAllocatedKilobytes() / 1024,
             Figure(kFigureGameMegabytes),
             Figure(kFigureDrawSlots),
             Figure(kFigureDrawSlotMegabytes),
             Figure(kFigureTextureMegabytes),
             Figure(kFigureRenderTargetMegabytes));
}
