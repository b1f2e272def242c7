/*
 * Implements the host's platform calls (memory, threads, locks, clock, files, log, settings) on
 * the standard libraries and the system, so that host code can run inside a test program. Tests
 * steer it through gTestSwitches and SetTestClock, and read back what happened from counters and
 * from the lines TakeTestLog hands over. The functions here take gBookLock around the page and
 * reservation maps, the log, the presented pictures and the settings keys; the counters are
 * atomics and need no lock. The global lock is a separate mutex that also carries the one
 * condition behind GlobalCondWait and the wakes.
 */
#include "test_platform.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window.h"

TestPlatformSwitches gTestSwitches;
std::atomic<int32_t> gVerbosity{kLogInfo};
std::atomic<uint32_t> gConsoleOpened{0};

// Not recursive: code that holds it must not call LogMessage, which takes it to add its line.
static std::mutex gBookLock;
static std::map<uintptr_t, uint32_t> gPages;  // PageAlloc blocks: address -> rounded size
static std::atomic<uint32_t> gKilobytes;
static std::vector<std::string> gLog;
static std::atomic<uint32_t> gFileOpens;
static std::atomic<uint32_t> gYields;
static std::atomic<uint32_t> gYieldsUnderLock;
static std::atomic<uint32_t> gFigures[kMemoryFigureCount];

// Zero counts as one page: 0 and 1 give 4096, and 4097 gives 8192.
static uint32_t RoundToPages(uint32_t size) { return size == 0 ? 4096 : (size + 4095u) & ~4095u; }

// ---- Memory ----

static void* MapLow(uint32_t size, bool commit) {
#if defined(_WIN32)
  return VirtualAlloc(
      nullptr, size, commit ? MEM_RESERVE | MEM_COMMIT : MEM_RESERVE, commit ? PAGE_READWRITE : PAGE_NOACCESS);
#else
  // Below 2 GB, so that the 32-bit address fields of the recorded records hold it.
  void* p = mmap(nullptr,
                 size,
                 commit ? PROT_READ | PROT_WRITE : PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT | MAP_NORESERVE,
                 -1,
                 0);
  // mmap reports failure as MAP_FAILED, while the callers here test for null.
  return p == MAP_FAILED ? nullptr : p;
#endif
}

static void Unmap(void* address, uint32_t size) {
#if defined(_WIN32)
  // MEM_RELEASE demands a size of 0 and the base address, and gives back the whole reservation.
  VirtualFree(address, 0, MEM_RELEASE);
#else
  munmap(address, size);
#endif
}

// Base address to size, because VmRelease is told only the address and munmap needs the length.
static std::map<uintptr_t, uint32_t> gReservations;

// The wanted address is not used, so a caller must go on with the returned one. Any kind but
// kVmNoAccess can be read and written at once, without VmCommit.
void* VmReserve(void* address, uint32_t size, uint32_t kind) {
  if (gTestSwitches.refuseReserve) return nullptr;
  void* p = MapLow(size, kind != kVmNoAccess);
  std::lock_guard<std::mutex> guard(gBookLock);
  if (p != nullptr) gReservations[(uintptr_t)p] = size;
  return p;
}

int VmCommit(void* address, uint32_t size, uint32_t kind) {
  if (gTestSwitches.refuseCommit) return 0;
#if defined(_WIN32)
  return VirtualAlloc(address, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
#else
  return mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
#endif
}

int VmRelease(void* address) {
  uint32_t size = 0;
  {
    std::lock_guard<std::mutex> guard(gBookLock);
    // Only the exact base address matches; an address inside the block, or one already released,
    // returns 0.
    auto found = gReservations.find((uintptr_t)address);
    if (found == gReservations.end()) return 0;
    size = found->second;
    gReservations.erase(found);
  }
  // The record goes before the memory does. The other way round, another thread could be given the
  // same address in between and have its new record erased.
  Unmap(address, size);
  return 1;
}

int VmProtect(void* address, uint32_t size, uint32_t kind) {
#if defined(_WIN32)
  DWORD old;
  if (kind == kVmProtectDecommit) return VirtualFree(address, size, MEM_DECOMMIT) != 0;
  return VirtualProtect(address, size, PAGE_READWRITE, &old) != 0;
#else
  if (kind == kVmProtectDecommit) {
    // The contents are dropped as well as the access, so pages committed again read as zeros, as
    // they do on Windows.
    madvise(address, size, MADV_DONTNEED);
    return mprotect(address, size, PROT_NONE) == 0;
  }
  return mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
#endif
}

void* PageAlloc(uint32_t size) {
  uint32_t rounded = RoundToPages(size);
  // The threshold is compared with the size before rounding, and 0 turns it off: with 65536, a
  // request for 65535 bytes still succeeds.
  if (gTestSwitches.refusePagesFrom != 0 && size >= gTestSwitches.refusePagesFrom) return nullptr;
  void* p = MapLow(rounded, true);
  if (p == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(gBookLock);
  gPages[(uintptr_t)p] = rounded;
  // The count follows the rounded size: 5000 bytes take 8192 and add 8.
  gKilobytes += rounded / 1024;
  return p;
}

int PageFree(void* address, uint32_t size) {
  if (address == nullptr) return 0;
  uint32_t rounded = 0;
  {
    std::lock_guard<std::mutex> guard(gBookLock);
    auto found = gPages.find((uintptr_t)address);
    if (found == gPages.end()) return 0;
    rounded = found->second;
    // The host gives back the size it asked for: another size is a fault the real layer would only
    // show as a drifting count.
    if (size != 0 && RoundToPages(size) != rounded) {
      fprintf(stderr, "PageFree(%p, %u): the block has %u bytes\n", address, size, rounded);
      abort();
    }
    gPages.erase(found);
    // A free with size 0 releases the block but leaves the count as it was.
    if (size != 0) gKilobytes -= RoundToPages(size) / 1024;
  }
  Unmap(address, rounded);
  return 1;
}

uint32_t PageAllocatedKilobytes() { return gKilobytes.load(); }
// The sum wraps, so a negative delta subtracts: -8 becomes 4294967288, and adding that takes 8
// away.
void AdjustAllocatedKilobytes(int32_t delta) { gKilobytes.fetch_add((uint32_t)delta); }

bool TestPageIsAllocated(const void* address) {
  std::lock_guard<std::mutex> guard(gBookLock);
  // The first block above the address cannot hold it, so the one before is the only candidate. A
  // block at 0x10000 of 8192 bytes holds 0x11FFF but not 0x12000.
  auto after = gPages.upper_bound((uintptr_t)address);
  if (after == gPages.begin()) return false;
  --after;
  return (uintptr_t)address < after->first + after->second;
}

// ---- Threads and the global lock ----

// Never destroyed: the render thread still waits on them when the program ends.
static std::mutex& gGlobalMutex = *new std::mutex;
static std::condition_variable& gGlobalCondition = *new std::condition_variable;
// The thread that holds the global lock, or the empty id for none. YieldThread compares it with
// its own id to count yields made under the lock.
static std::atomic<std::thread::id> gGlobalOwner;

void GlobalLockInit() {}

void GlobalLockEnter() {
  gGlobalMutex.lock();
  gGlobalOwner.store(std::this_thread::get_id());
}

void GlobalLockLeave() {
  // Cleared while the mutex is still held; after the unlock this store could wipe the id of the
  // next owner.
  gGlobalOwner.store(std::thread::id());
  gGlobalMutex.unlock();
}

int GlobalCondWait(int64_t timeout) {
  // The caller already holds the mutex from GlobalLockEnter, so it is adopted here and not locked
  // again.
  std::unique_lock<std::mutex> lock(gGlobalMutex, std::adopt_lock);
  gGlobalOwner.store(std::thread::id());
  bool woken = true;
  if (timeout < 0) {
    gGlobalCondition.wait(lock);
  } else {
    // The timeout is in 100-ns units and a negative one waits without limit: 10000 becomes 1000
    // microseconds. A wake may come without a change, so callers test their own condition again.
    woken = gGlobalCondition.wait_for(lock, std::chrono::microseconds(timeout / 10)) == std::cv_status::no_timeout;
  }
  gGlobalOwner.store(std::this_thread::get_id());
  // Lets go of the mutex without unlocking it, since the caller expects to hold it on return.
  lock.release();
  return woken;
}

void GlobalCondWakeAll() { gGlobalCondition.notify_all(); }

// A thread's own wake is the one condition here: a waiter may wake for another's change and looks again.
int GlobalWakeWait(GlobalWake* wake, int64_t timeout) { return GlobalCondWait(timeout); }
void GlobalWakeSignal(GlobalWake* wake) { gGlobalCondition.notify_all(); }

// A spin lock in one word, null when free and 1 when held. It knows no owner, so a thread that
// enters twice waits for itself.
void HostLockEnter(HostLock* lock) {
  std::atomic_ref<void*> word(lock->word);
  void* free = nullptr;
  while (!word.compare_exchange_weak(free, (void*)1, std::memory_order_acquire)) {
    // A failed exchange stores the value it saw in free. Without the reset the next try would
    // compare with 1 and take a lock that is still held.
    free = nullptr;
    std::this_thread::yield();
  }
}

void HostLockLeave(HostLock* lock) { std::atomic_ref<void*>(lock->word).store(nullptr, std::memory_order_release); }

int StartThread(ThreadRoutine routine, void* argument, uint32_t stackSize) {
  if (gTestSwitches.refuseThreads) {
    LogMessage(kLogError, "CreateThread failed, Windows error %u", 8u);
    return 0;
  }
  // Nobody joins the thread, so it can still run while the program ends. The stack size is not
  // used.
  std::thread(routine, argument).detach();
  return 1;
}

void YieldThread() {
  gYields++;
  if (gGlobalOwner.load() == std::this_thread::get_id()) gYieldsUnderLock++;
  std::this_thread::yield();
}

uint32_t TestYieldCount() { return gYields.load(); }
uint32_t TestYieldsUnderGlobalLock() { return gYieldsUnderLock.load(); }

// ---- Semaphores and the processor count ----

struct HostSemaphore {
  std::mutex lock;
  std::condition_variable released;
  uint64_t count;
};

// The parentheses matter: they zero the count, which has no initializer of its own.
HostSemaphore* SemaphoreCreate() { return new HostSemaphore(); }

void SemaphoreRelease(HostSemaphore* semaphore, uint32_t count) {
  {
    std::lock_guard<std::mutex> guard(semaphore->lock);
    semaphore->count += count;
  }
  // One release can add several, so all waiters wake and look at the count under the lock: with a
  // count of 2, two pass and the rest sleep on.
  semaphore->released.notify_all();
}

void SemaphoreWait(HostSemaphore* semaphore) {
  std::unique_lock<std::mutex> lock(semaphore->lock);
  semaphore->released.wait(lock, [semaphore] { return semaphore->count != 0; });
  semaphore->count--;
}

static std::atomic<uint32_t> gProcessorCountCalls;
uint32_t TestProcessorCountCalls() { return gProcessorCountCalls.load(); }

uint32_t ProcessorCount() {
  gProcessorCountCalls.fetch_add(1);
  uint32_t count = std::thread::hardware_concurrency();
  // The library may answer 0 when it cannot tell, but callers get at least 1.
  return count != 0 ? count : 1;
}

static std::atomic<uint64_t> gTestClock;
void SetTestClock(uint64_t now) { gTestClock.store(now); }
#if !defined(_WIN32)
// Weak: a test program may bring a clock of its own.
__attribute__((weak)) uint64_t HostClockNow() { return gTestClock.load(); }
#else
// Under Wine the tests that link this platform stand-in run beside real threads: 0 gives the steady clock.
uint64_t HostClockNow() {
  uint64_t set = gTestClock.load();
  if (set != 0) return set;
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}
#endif

// The duration is in 100-ns units: 10000 sleeps for 1000 microseconds.
void HostSleep(uint64_t duration) { std::this_thread::sleep_for(std::chrono::microseconds(duration / 10)); }

// ---- Files ----

FileResult FileOpen(const char* path, uint32_t access, uint32_t disposition, HostFile** out) {
  gFileOpens++;
  // Only write access together with kFileCreateAlways makes or empties a file; every other
  // combination opens an existing one for reading.
  bool create = (access & kFileAccessWrite) != 0 && disposition == kFileCreateAlways;
  FILE* file = fopen(path, create ? "wb" : "rb");
  *out = (HostFile*)file;
  return file != nullptr ? kFileOk : kFileNotFound;
}

void FileClose(HostFile* file) {
  if (file != nullptr) fclose((FILE*)file);
}

FileResult FileReadAt(HostFile* file, void* buffer, uint32_t count, uint64_t offset, uint32_t* bytesRead) {
  *bytesRead = 0;
  if (fseek((FILE*)file, (long)offset, SEEK_SET) != 0) return kFileOtherFailure;
  *bytesRead = (uint32_t)fread(buffer, 1, count, (FILE*)file);
  // A read that ends early, as at the end of the file, is still kFileOk, so the caller has to look
  // at bytesRead.
  return kFileOk;
}

FileResult FileWriteAt(HostFile* file, const void* buffer, uint32_t count, uint64_t offset, uint32_t* bytesWritten) {
  *bytesWritten = 0;
  if (fseek((FILE*)file, (long)offset, SEEK_SET) != 0) return kFileOtherFailure;
  *bytesWritten = (uint32_t)fwrite(buffer, 1, count, (FILE*)file);
  // Any short write counts as a full disk, whatever the cause.
  return *bytesWritten == count ? kFileOk : kFileDiskFull;
}

uint64_t FileSize(HostFile* file) {
  // This moves the file position, which does no harm to FileReadAt and FileWriteAt because they
  // seek first.
  fseek((FILE*)file, 0, SEEK_END);
  return (uint64_t)ftell((FILE*)file);
}

uint32_t TestFileOpenCount() { return gFileOpens.load(); }

#if defined(_WIN32)
// The one folder call the stand-in answers under Wine too: the texture dump makes its folder.
int MakeFolder(const char* path) {
  return CreateDirectoryA(path, nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

// And the listing: every program that links the frame end links the HD folder's rescan.
int ListFolder(const char* path, FolderEntry** entries, uint32_t* count) {
  *count = 0;
  // The array is allocated before the folder is looked at, so the caller has one to free with
  // FreeFolderList even after -1.
  uint32_t capacity = 64;
  *entries = (FolderEntry*)calloc(capacity, sizeof(FolderEntry));
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(path) + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
  do {
    if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
    if (*count == capacity) {
      capacity *= 2;
      *entries = (FolderEntry*)realloc(*entries, capacity * sizeof(FolderEntry));
    }
    FolderEntry* entry = &(*entries)[(*count)++];
    // realloc does not clear what it adds, so each entry is zeroed here and not just by the first
    // calloc.
    memset(entry, 0, sizeof(*entry));
    StrCopyBounded(entry->name, found.cFileName, sizeof(entry->name));
    entry->isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The size comes in two halves: high 1 and low 5 make 4294967301.
    entry->size = (uint64_t)found.nFileSizeHigh << 32 | found.nFileSizeLow;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return 0;
}

void FreeFolderList(FolderEntry* entries, uint32_t) { free(entries); }
#endif

#if !defined(_WIN32)
// Under Wine the tests that ask about folders use the real platform layer.

int FileStat(const char* path, FileStatInfo* out) {
  // Zeroed first, so that after a failure exists reads 0.
  MemFill(out, 0, sizeof(*out));
  struct stat info;
  if (stat(path, &info) != 0) return 0;
  out->exists = 1;
  out->isFolder = S_ISDIR(info.st_mode);
  out->size = (uint64_t)info.st_size;
  // 100-ns units since 1601, as Windows tells it.
  out->lastWriteTime = ((uint64_t)info.st_mtim.tv_sec + 11644473600ull) * 10000000ull + info.st_mtim.tv_nsec / 100;
  return 1;
}

int MakeFolder(const char* path) {
  if (mkdir(path, 0755) == 0) return 1;
  struct stat info;
  // A folder that is already there counts as made, but a file of that name does not. Missing
  // parents are not created.
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int MovePath(const char* from, const char* to) { return rename(from, to) == 0; }

// unlink does not take a folder, so rmdir follows; it removes only an empty one.
int DeletePath(const char* path) { return unlink(path) == 0 || rmdir(path) == 0; }

int ListFolder(const char* path, FolderEntry** entries, uint32_t* count) {
  *count = 0;
  uint32_t capacity = 64;
  *entries = (FolderEntry*)calloc(capacity, sizeof(FolderEntry));
  DIR* folder = opendir(path);
  if (folder == nullptr) return -1;
  while (dirent* found = readdir(folder)) {
    if (strcmp(found->d_name, ".") == 0 || strcmp(found->d_name, "..") == 0) continue;
    if (*count == capacity) {
      capacity *= 2;
      *entries = (FolderEntry*)realloc(*entries, capacity * sizeof(FolderEntry));
    }
    FolderEntry* entry = &(*entries)[(*count)++];
    memset(entry, 0, sizeof(*entry));
    StrCopyBounded(entry->name, found->d_name, sizeof(entry->name));
    std::string full = std::string(path) + "/" + found->d_name;
    struct stat info;
    // An entry that stat cannot follow, such as a link to nothing, stays in the list as a file of
    // size 0.
    if (stat(full.c_str(), &info) == 0) {
      entry->isFolder = S_ISDIR(info.st_mode);
      entry->size = (uint64_t)info.st_size;
    }
  }
  closedir(folder);
  return 0;
}

void FreeFolderList(FolderEntry* entries, uint32_t count) { free(entries); }
#endif

// ---- Log and memory report ----

void LogMessageV(uint32_t level, const char* format, va_list args) {
  if ((int32_t)level > Verbosity()) return;
  char text[2048];
  StrFormatV(text, sizeof(text), format, args);
  const char* tags[] = {"ERR  ", "WARN ", "INFO ", "TRC  "};
  std::lock_guard<std::mutex> guard(gBookLock);
  // The mask keeps the index inside the four tags.
  gLog.push_back(std::string(tags[level & 3]) + text);
}

void LogMessage(uint32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogMessageV(level, format, args);
  va_end(args);
}

// Every thread that stopped on a fatal error waits here for good.
static std::mutex& gStoppedLock = *new std::mutex;
static std::condition_variable& gStopped = *new std::condition_variable;

// Does not return: it records the text whatever the verbosity and parks the thread. Locks the
// caller holds stay held, so a test reaches this through RunUntilFatalError.
void FatalError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  StrFormatV(text, sizeof(text), format, args);
  va_end(args);
  {
    std::lock_guard<std::mutex> guard(gBookLock);
    gLog.push_back(std::string("FATAL ") + text);
  }
  std::unique_lock<std::mutex> lock(gStoppedLock);
  // The loop is needed because a condition may wake without being notified.
  for (;;) gStopped.wait(lock);
}

bool RunUntilFatalError(const std::function<void()>& work, std::string* text) {
  // Shared with the thread, which may outlive this call when the work stops on a fatal error or
  // takes too long.
  auto returned = std::make_shared<std::atomic<int>>(0);
  std::thread([work, returned] {
    work();
    returned->store(1);
  }).detach();
  // Looks about once a millisecond, so it gives up after ten seconds or a little more. The result
  // is then false, just as when the work returned.
  for (int i = 0; i < 10000; i++) {
    {
      std::lock_guard<std::mutex> guard(gBookLock);
      // The whole log is searched, so a FATAL line from earlier work would count too. TakeTestLog
      // empties the log before a new run.
      for (const std::string& line : gLog) {
        if (line.rfind("FATAL ", 0) == 0) {
          *text = line.substr(6);
          return true;
        }
      }
    }
    if (returned->load() != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void LogMemoryReport(const char* tag) {
  std::lock_guard<std::mutex> guard(gBookLock);
  gLog.push_back(std::string("report: ") + tag);
}

void SetMemoryFigure(MemoryFigure which, uint32_t value) {
  if (which < kMemoryFigureCount) gFigures[which] = value;
}

uint32_t TestMemoryFigure(uint32_t which) { return gFigures[which].load(); }

std::vector<std::string> TakeTestLog() {
  std::lock_guard<std::mutex> guard(gBookLock);
  std::vector<std::string> lines;
  // The swap leaves the log empty, so each line is handed over once.
  lines.swap(gLog);
  return lines;
}

size_t CountLogLines(const std::vector<std::string>& lines, const std::string& line) {
  size_t count = 0;
  // The whole line must match, with its tag: "WARN text" is not found by "text".
  for (const std::string& l : lines) count += l == line;
  return count;
}

// ---- The window's picture ----

#if !defined(_WIN32)
static std::vector<TestPresentedPicture> gPresented;

void PresentSoftwareFrame(const void* pixels, uint32_t width, uint32_t height, uint32_t pitch) {
  std::lock_guard<std::mutex> hold(gBookLock);
  const uint8_t* bytes = (const uint8_t*)pixels;
  // The pixels are copied, so a test sees the picture as it was presented even if the buffer is
  // drawn over later. The pitch is in bytes, and the widening to size_t comes before the product.
  gPresented.push_back({pixels, width, height, pitch, std::vector<uint8_t>(bytes, bytes + (size_t)pitch * height)});
}

TestMenuPointer gTestMenuPointer = {-1.0f, -1.0f, 0, 0};

uint32_t MenuMousePosition(float* x, float* y, uint32_t* moves) {
  *x = gTestMenuPointer.x;
  *y = gTestMenuPointer.y;
  *moves = gTestMenuPointer.moves;
  return gTestMenuPointer.inside;
}

std::vector<TestPresentedPicture> TakeTestPresentedPictures() {
  std::lock_guard<std::mutex> hold(gBookLock);
  std::vector<TestPresentedPicture> pictures;
  pictures.swap(gPresented);
  return pictures;
}
#endif

// ---- The settings file's keys and the orderly end ----

// Kept in memory natively and under Wine alike: the real settings file and exit stand on the real
// platform layer, which a program on this stand-in does not have.
static std::map<std::string, std::string> gTestSettingsKeys;

// The reference is used outside gBookLock, so a test should touch the map only while no other
// thread reads or writes keys.
std::map<std::string, std::string>& TestSettingsKeys() { return gTestSettingsKeys; }

#if !defined(_WIN32)
// Weak: a test program may keep the keys its own way.
#define KW_TEST_OVERRIDABLE __attribute__((weak))
#else
#define KW_TEST_OVERRIDABLE
#endif

KW_TEST_OVERRIDABLE FileResult SettingsReadKey(const char* key, char* buffer, uint32_t size) {
  std::lock_guard<std::mutex> hold(gBookLock);
  auto found = gTestSettingsKeys.find(key);
  if (found == gTestSettingsKeys.end()) {
    // A missing key leaves an empty string, so the buffer can be printed without a look at the
    // result.
    if (size != 0) buffer[0] = 0;
    return kFileNotFound;
  }
  StrCopyBounded(buffer, found->second.c_str(), size);
  return kFileOk;
}

KW_TEST_OVERRIDABLE FileResult SettingsWriteKey(const char* key, const char* value) {
  std::lock_guard<std::mutex> hold(gBookLock);
  gTestSettingsKeys[key] = value;
  return kFileOk;
}

// The process ends with the code, as the host's does; a test sees it from a death test.
KW_TEST_OVERRIDABLE void ExitHost(uint32_t code) {
  LogMessage(kLogInfo, "exit %u", code);
  // _exit neither flushes the C streams nor runs destructors, so the output is flushed by hand,
  // and threads still running keep their statics to the end.
  fflush(stdout);
  _exit((int)code);
}
