// The platform calls and the log that the file system's portable modules make, for the native
// build: pages from mmap, files and folders on the real file system, log lines kept in memory.
#include <dirent.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

std::atomic<int32_t> gVerbosity{2};
std::atomic<uint32_t> gConsoleOpened{0};

// Guards gLogText for both the append and the read, which hands out a copy.
static std::mutex gLogLock;
static std::string gLogText;

std::string TestLogText() {
  std::lock_guard<std::mutex> hold(gLogLock);
  return gLogText;
}

void LogMessageV(uint32_t level, const char* format, va_list args) {
  if ((int32_t)level > Verbosity()) return;
  static const char* const kTags[] = {"ERR ", "WARN", "INFO", "TRC "};
  // Formatting into a stack buffer keeps the lock held only for the append.
  char line[2048];
  StrFormatV(line, sizeof(line), format, args);
  std::lock_guard<std::mutex> hold(gLogLock);
  // The mask keeps the index inside the four tags: level 2 gives "INFO", and level 4 would wrap to
  // "ERR ".
  gLogText += std::string(kTags[level & 3]) + " " + line + "\n";
}

void LogMessage(uint32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogMessageV(level, format, args);
  va_end(args);
}

// Sizes 1 and 4096 give 4096, and 4097 gives 8192. Zero still gets a page because mmap refuses an
// empty length. PageAlloc and PageFree must round alike.
static uint32_t RoundToPages(uint32_t size) { return size == 0 ? 4096 : (size + 4095u) & ~4095u; }

void* PageAlloc(uint32_t size) {
  void* pages = mmap(nullptr, RoundToPages(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, which is not null, so it is translated for callers that
  // test for null.
  return pages == MAP_FAILED ? nullptr : pages;
}

int PageFree(void* address, uint32_t size) {
  if (address == nullptr) return 0;
  // The size is the one asked for: a page more or less would show as a leak or a fault.
  return munmap(address, RoundToPages(size)) == 0;
}

int FileStat(const char* path, FileStatInfo* out) {
  // Cleared before the lookup, so a missing path leaves exists, isFolder and size at zero.
  MemFill(out, 0, sizeof(*out));
  struct stat info;
  if (stat(path, &info) != 0) return 0;
  out->exists = 1;
  out->isFolder = S_ISDIR(info.st_mode);
  out->size = (uint64_t)info.st_size;
  return 1;
}

int MakeFolder(const char* path) {
  // A folder that is already there counts as success, while a file of that name does not. Only the
  // last level is made; a missing parent fails.
  if (mkdir(path, 0755) == 0) return 1;
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// rename replaces an existing file at the target and cannot cross file systems.
int MovePath(const char* from, const char* to) { return rename(from, to) == 0; }

// unlink refuses a folder, so rmdir gets its turn, and that removes only an empty one.
int DeletePath(const char* path) { return unlink(path) == 0 || rmdir(path) == 0; }

int ListFolder(const char* path, FolderEntry** entries, uint32_t* count) {
  *count = 0;
  uint32_t capacity = 64;
  *entries = (FolderEntry*)calloc(capacity, sizeof(FolderEntry));
  DIR* folder = opendir(path);
  if (folder == nullptr) return 0;
  while (dirent* found = readdir(folder)) {
    if (strcmp(found->d_name, ".") == 0 || strcmp(found->d_name, "..") == 0) continue;
    // The 65th entry grows the list from 64 to 128. realloc leaves the added part uninitialised,
    // which is why each entry is cleared before it is filled.
    if (*count == capacity) {
      capacity *= 2;
      *entries = (FolderEntry*)realloc(*entries, capacity * sizeof(FolderEntry));
    }
    FolderEntry* entry = &(*entries)[(*count)++];
    memset(entry, 0, sizeof(*entry));
    StrCopyBounded(entry->name, found->d_name, sizeof(entry->name));
    std::string full = std::string(path) + "/" + found->d_name;
    struct stat info;
    // Needs the joined path, since d_name is relative to the listed folder. If stat fails, as for
    // a dangling link, the entry stays listed with size 0 and as no folder.
    if (stat(full.c_str(), &info) == 0) {
      entry->isFolder = S_ISDIR(info.st_mode);
      entry->size = (uint64_t)info.st_size;
    }
  }
  closedir(folder);
  return 0;
}

void FreeFolderList(FolderEntry* entries, uint32_t count) { free(entries); }
