// What the rest of the host may ask of the system: memory, files and folders, clocks, threads,
// the global lock, the thread-local slot, semaphores and a few queries. Only the platform layer's
// own files include windows.h; everything else goes through these calls.
#pragma once

#include <stdint.h>

// The game's calling conventions; the native build has only one. Fastcall is the Xbox's: the first
// two arguments in ecx and edx, the rest on the stack.
#if defined(_WIN32)
#define KW_STDCALL __attribute__((stdcall))
#define KW_THISCALL __attribute__((thiscall))
#define KW_FASTCALL __attribute__((fastcall))
#else
#define KW_STDCALL
#define KW_THISCALL
#define KW_FASTCALL
#endif

// ---- Memory ----------------------------------------------------------------------------------

// Protection kinds of VmReserve and VmCommit; any larger value means execute-read-write.
enum : uint32_t { kVmNoAccess = 0, kVmReadOnly = 1, kVmExecuteReadWrite = 2, kVmReadWrite = 3 };
// VmProtect reads its kind differently: 0 decommits, 1 read-only, 3 read-write, else execute-read-write.
enum : uint32_t { kVmProtectDecommit = 0 };

void* VmReserve(void* address, uint32_t size, uint32_t kind);
int VmCommit(void* address, uint32_t size, uint32_t kind);
int VmRelease(void* address);
int VmProtect(void* address, uint32_t size, uint32_t kind);
// Decommits the pages; 1 only when they were decommitted (no fall-back to no access).
int VmDecommit(void* address, uint32_t size);

// Zeroed whole pages with retries; size 0 counts as one page. The size is given back on free.
void* PageAlloc(uint32_t size);
int PageFree(void* address, uint32_t size);
uint32_t PageAllocatedKilobytes();
// Memory committed outside PageAlloc (reserved arenas) is counted here too.
void AdjustAllocatedKilobytes(int32_t delta);

// ---- Files and folders -----------------------------------------------------------------------

struct HostFile;

enum FileResult : uint32_t {
  kFileOk = 0,
  kFileNotFound = 1,
  kFilePathNotFound = 2,
  kFileAlreadyExists = 3,
  kFileAccessDenied = 4,
  kFileDiskFull = 5,
  kFileOtherFailure = 6,
};

enum : uint32_t { kFileAccessRead = 1, kFileAccessWrite = 2 };
enum : uint32_t {
  kFileOpenExisting = 0,
  kFileCreateNew = 1,
  kFileOpenAlways = 2,
  kFileCreateAlways = 3,
  kFileTruncateExisting = 4,
};

struct FileStatInfo {
  uint32_t exists;
  uint32_t isFolder;
  uint64_t size;
  uint64_t lastWriteTime;  // 100-ns units since 1601
};

struct FolderEntry {
  char name[256];
  uint32_t isFolder;
  uint64_t size;
  uint64_t lastWriteTime;
};

FileResult FileResultFromWindowsError(uint32_t error);

FileResult FileOpen(const char* path, uint32_t access, uint32_t disposition, HostFile** out);
void FileClose(HostFile* file);
// Transfers at an offset, from any thread; a read at or past the end is kFileOk with the bytes there,
// and a failure gives 0 bytes. One that starts where the last one on this file ended goes on from the
// handle's own position, which is far cheaper than naming the offset (each open has its own).
FileResult FileReadAt(HostFile* file, void* buffer, uint32_t count, uint64_t offset, uint32_t* bytesRead);
FileResult FileWriteAt(HostFile* file, const void* buffer, uint32_t count, uint64_t offset, uint32_t* bytesWritten);
// How many transfers so far had to move their file's position first; the others read or wrote where
// the last transfer on that file ended. A statistic.
uint32_t FilePositionMoves();
uint64_t FileSize(HostFile* file);
int FileSetSize(HostFile* file, uint64_t size);
int FileStat(const char* path, FileStatInfo* out);
int MakeFolder(const char* path);
int DeletePath(const char* path);
int DeleteToRecycleBin(const char* path);
int MovePath(const char* from, const char* to);
// The same without replacing: kFileAlreadyExists when the target is taken, and nothing moves.
FileResult MovePathNoReplace(const char* from, const char* to);
// A folder that cannot be listed (missing, or not a folder) gives a count of 0 and an empty array
// as an empty one does, but returns -1 where an empty or listed folder returns 0.
int ListFolder(const char* path, FolderEntry** entries, uint32_t* count);
void FreeFolderList(FolderEntry* entries, uint32_t count);
// The folder of the host's executable, '/' separated, no trailing separator.
const char* ProgramFolder();

// ---- Other programs --------------------------------------------------------------------------

enum : uint32_t { kProgramNoWindow = 1, kProgramBreakawayFromJob = 2, kProgramBelowNormalPriority = 4 };
// Starts program with the whole command line (its own quoted name first), in folder, or in ours
// when folder is null, and does not wait for it. 1 when it started.
int StartProgram(const char* program, const char* commandLine, uint32_t flags, const char* folder);

// ---- Clocks ----------------------------------------------------------------------------------

uint64_t HostClockNow();
uint64_t SystemTimeNow();
void HostSleep(uint64_t duration);

// ---- Threads ---------------------------------------------------------------------------------

typedef void (*ThreadRoutine)(void* argument);

// The 8-byte block a new thread's routine and argument travel in.
struct ThreadStartBlock {
  ThreadRoutine routine;
  void* argument;
};

int StartThread(ThreadRoutine routine, void* argument, uint32_t stackSize);
// Threads made directly with CreateThread use this with a ThreadStartBlock from PageAlloc.
uint32_t KW_STDCALL ThreadTrampoline(void* startBlock);
[[noreturn]] void ExitCurrentThread();
// Gives the rest of this thread's time slice to another ready thread.
void YieldThread();
// One past the highest address of the calling thread's stack.
uint32_t CurrentStackTop();
// The system's number for the calling thread, unique among the threads alive.
uint32_t CurrentThreadId();

// ---- The global lock and condition variable ---------------------------------------------------

void GlobalLockInit();
void GlobalLockEnter();
void GlobalLockLeave();
// Timeout in 100-ns units; negative waits without limit. 1 when woken, 0 when the time ran out.
int GlobalCondWait(int64_t timeout);
void GlobalCondWakeAll();

// One sleeping thread's own wake on the global lock: a condition variable only that thread sleeps on,
// so that a change wakes the threads it concerns and no others. Zero-initialised is ready to use; it
// needs no release. Both calls with the global lock held; the wait as GlobalCondWait.
struct GlobalWake {
  void* word;
};
int GlobalWakeWait(GlobalWake* wake, int64_t timeout);
void GlobalWakeSignal(GlobalWake* wake);

// A small lock private to one module (the log, the settings file). Zero-initialised is ready to use.
struct HostLock {
  void* word;
};
void HostLockEnter(HostLock* lock);
// 1 when the lock was free and is now held; 0 at once when another holds it.
int HostLockTryEnter(HostLock* lock);
void HostLockLeave(HostLock* lock);

// ---- Thread-local storage --------------------------------------------------------------------

struct ThreadControlBlock;

// Allocates the process's one slot and returns its index (0xFFFFFFFF when none is left).
uint32_t TlsSlotAllocate();
uint32_t TlsSlotIndex();
void SetThreadControlBlock(ThreadControlBlock* block);
ThreadControlBlock* GetThreadControlBlock();
// Writes "mov eax, fs:[0xE10 + 4 * slot]" at destination and returns its length, 6.
uint32_t EmitTlsLoad(uint8_t* destination);

// ---- Semaphores ------------------------------------------------------------------------------

struct HostSemaphore;
HostSemaphore* SemaphoreCreate();
void SemaphoreRelease(HostSemaphore* semaphore, uint32_t count);
void SemaphoreWait(HostSemaphore* semaphore);

// ---- System queries --------------------------------------------------------------------------

int32_t TimeZoneBiasMinutes();
uint32_t ProcessorCount();
enum : uint32_t { kUserFolderDocuments = 1, kUserFolderOneDrive = 2, kUserFolderProfile = 3 };
int GetUserFolder(uint32_t which, char* buffer, uint32_t size);
int FindDriveByLabel(const char* label, char* buffer, uint32_t size);

// ---- Memory note and report ------------------------------------------------------------------

uint32_t MemoryNote(char* buffer, uint32_t size, uint32_t* pageFaults);
// The same note with another low-memory threshold than kLowMemoryRule, so a test can force the flag.
struct LowMemoryRule;
uint32_t MemoryNoteAgainst(const LowMemoryRule& rule, char* buffer, uint32_t size, uint32_t* pageFaults);
int LowMemoryFlag();
void LogMemoryReport(const char* tag);

// Figures other parts of the host own; they feed the memory report and stay 0 until set.
enum MemoryFigure : uint32_t {
  kFigureGameMegabytes,
  kFigureDrawSlots,
  kFigureDrawSlotMegabytes,
  kFigureTextureMegabytes,
  kFigureRenderTargetMegabytes,
  kMemoryFigureCount,
};
void SetMemoryFigure(MemoryFigure which, uint32_t value);

// ---- Process frame ---------------------------------------------------------------------------

// The raw command line of the process, as the system gives it.
const char* ProcessCommandLine();
int OpenProcessConsole();
void RequestTimerResolution();
void DeclareDpiAware();
[[noreturn]] void EndProcess(uint32_t code);
void WriteStandardOutput(const char* text, uint32_t length);
// Blocks until a line (or end of file) arrives on standard input.
void WaitForStandardInputLine();
// Shows an error box owned by the game window when one exists; waits for it to close.
void ShowSystemErrorBox(const char* text, const char* caption);
void SetErrorBoxOwner(void* window);

// What the crash handler is given about an unhandled exception, independent of the system's records.
struct CrashRecord {
  uint32_t code;
  uint32_t address;
  uint32_t parameterCount;
  uint32_t accessAddress;
  uint32_t eax, ebx, ecx, edx, esi, edi, ebp, esp;
  uint32_t stackTop;    // one past the highest address of the faulting thread's stack
  uint32_t stackLimit;  // the lowest address of its stack that is committed
};
typedef void (*CrashHandler)(const CrashRecord* record);
void InstallCrashHandler(CrashHandler handler);
// Reads one byte of this process's memory; 0 when the address cannot be read.
int ReadProcessByte(uint32_t address, uint8_t* out);
