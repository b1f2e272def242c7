// Kerbwick.log and standard output. Every line is formatted and written whole under the log's own
// lock, which is never the global lock: callers that hold that one log too.
#include "log.h"

#include "host_paths.h"
#include "log_text.h"
#include "platform.h"
#include "string_routines.h"

std::atomic<int32_t> gVerbosity{kLogInfo};
std::atomic<uint32_t> gConsoleOpened;

static HostLock gLogLock;
static HostFile* gLogFile;   // under gLogLock
static uint64_t gLogOffset;  // under gLogLock
static std::atomic<uint64_t> gLogOrigin;
// Set once by the crash report when the lock's holder never lets go: lines go out without it.
static std::atomic<uint32_t> gLogLockAbandoned;

enum : uint32_t { kCrashLockTries = 100 };  // a millisecond apart

// Returns whether the lock was really taken. The caller hands that to LeaveLogLock, so a thread
// that skipped the lock never releases it, and one that took it before it was abandoned still
// does.
static bool EnterLogLock() {
  if (gLogLockAbandoned.load(std::memory_order_acquire) != 0) return false;
  HostLockEnter(&gLogLock);
  return true;
}

static void LeaveLogLock(bool entered) {
  if (entered) HostLockLeave(&gLogLock);
}

// Taking the lock once proves its holder is still moving, so it is given back and normal locking
// goes on. Otherwise the tries last at least about a tenth of a second before the lock is
// abandoned for the rest of the run.
void LogPrepareForCrash() {
  for (uint32_t i = 0; i < kCrashLockTries; i++) {
    if (HostLockTryEnter(&gLogLock)) {
      HostLockLeave(&gLogLock);
      return;
    }
    HostSleep(10000);
  }
  gLogLockAbandoned.store(1, std::memory_order_release);
}

enum : uint32_t { kPreviousLogTailBytes = 8192 };

static void KeepPreviousLog(const char* path) {
  FileStatInfo info;
  if (!FileStat(path, &info) || info.isFolder || info.size == 0) return;
  HostFile* previous = nullptr;
  if (FileOpen(path, kFileAccessRead, kFileOpenExisting, &previous) != kFileOk) return;
  static char tail[kPreviousLogTailBytes + 1];
  // A log of 10000 bytes is read from offset 1808.
  uint64_t start = info.size > kPreviousLogTailBytes ? info.size - kPreviousLogTailBytes : 0;
  uint32_t read = 0;
  // A failed read leaves 0 bytes, which classifies as empty, so the file is not moved.
  FileReadAt(previous, tail, kPreviousLogTailBytes, start, &read);
  FileClose(previous);
  PreviousLogVerdict verdict = ClassifyPreviousLog(tail, read);
  if (verdict == kPreviousLogEmpty) return;
  char kept[kHostPathBufferChars];
  PreviousLogPath(kept, sizeof(kept), path, verdict);
  MovePath(path, kept);
}

void OpenLog(const char* path) {
  // Has to come before the open below, which empties the existing file.
  KeepPreviousLog(path);
  HostFile* file = nullptr;
  // Without a file the log carries on with standard output alone.
  if (FileOpen(path, kFileAccessWrite, kFileCreateAlways, &file) != kFileOk) file = nullptr;
  HostLockEnter(&gLogLock);
  FileClose(gLogFile);
  gLogFile = file;
  gLogOffset = 0;
  gLogOrigin.store(HostClockNow());
  HostLockLeave(&gLogLock);
}

static void WriteUnderLock(const char* text, uint32_t length) {
  WriteStandardOutput(text, length);
  if (gLogFile == nullptr) return;
  uint32_t written = 0;
  FileWriteAt(gLogFile, text, length, gLogOffset, &written);
  // Advances by what was really written, so a short write leaves no gap before the next line.
  gLogOffset += written;
}

void LogMessageV(uint32_t level, const char* format, va_list args) {
  // Compared as signed: at verbosity -1 even errors, level 0, are held back.
  if ((int32_t)level > Verbosity()) return;
  static char line[kLogLineBufferSize];  // under gLogLock
  bool entered = EnterLogLock();
  uint64_t origin = gLogOrigin.load();
  uint64_t now = HostClockNow();
  // Before OpenLog sets the origin, lines are stamped with time 0.
  uint32_t length = FormatLogLine(line, origin != 0 && now > origin ? now - origin : 0, level, format, args);
  WriteUnderLock(line, length);
  LeaveLogLock(entered);
}

void LogMessage(uint32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogMessageV(level, format, args);
  va_end(args);
}

void LogWriteRaw(const char* text, uint32_t length) {
  bool entered = EnterLogLock();
  WriteUnderLock(text, length);
  LeaveLogLock(entered);
}

void ConsoleWrite(const char* text, uint32_t length) { WriteStandardOutput(text, length); }
