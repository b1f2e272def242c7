// The platform calls and the log that the file system's portable modules make, for the native
// build: pages from mmap, folders on the real file system, log lines kept in memory.
#include <stdarg.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <string>

#include "log.h"
#include "platform.h"
#include "string_routines.h"

std::atomic<int32_t> gVerbosity{2};
std::atomic<uint32_t> gConsoleOpened{0};

static std::mutex gLogLock;
static std::string gLogText;

std::string TestLogText() {
  std::lock_guard<std::mutex> hold(gLogLock);
  return gLogText;
}

void LogMessageV(uint32_t level, const char* format, va_list args) {
  if ((int32_t)level > Verbosity()) return;
  static const char* const kTags[] = {"ERR ", "WARN", "INFO", "TRC "};
  char line[2048];
  StrFormatV(line, sizeof(line), format, args);
  std::lock_guard<std::mutex> hold(gLogLock);
  gLogText += std::string(kTags[level & 3]) + " " + line + "\n";
}

void LogMessage(uint32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogMessageV(level, format, args);
  va_end(args);
}

static uint32_t RoundToPages(uint32_t size) { return size == 0 ? 4096 : (size + 4095u) & ~4095u; }

void* PageAlloc(uint32_t size) {
  void* pages = mmap(nullptr, RoundToPages(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

int PageFree(void* address, uint32_t size) {
  if (address == nullptr) return 0;
  // The size is the one asked for: a page more or less would show as a leak or a fault.
  return munmap(address, RoundToPages(size)) == 0;
}

int FileStat(const char* path, FileStatInfo* out) {
  MemFill(out, 0, sizeof(*out));
  struct stat info;
  if (stat(path, &info) != 0) return 0;
  out->exists = 1;
  out->isFolder = S_ISDIR(info.st_mode);
  out->size = (uint64_t)info.st_size;
  return 1;
}

int MakeFolder(const char* path) {
  if (mkdir(path, 0755) == 0) return 1;
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
