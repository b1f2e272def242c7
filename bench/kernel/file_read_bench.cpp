// Figures for reading through the kernel's file calls beside the host's own reads of the same file
// in the same run (run it under Wine or on Windows; scripts/bench.sh does). Nothing is asserted: the
// kernel's NtReadFile should cost close to nothing on top of the read it makes.
#include <stdio.h>

#include <windows.h>

#include <string>

#include "kernel/files/device_paths.h"
#include "kernel/files/file_exports.h"
#include "kernel/files/object_names.h"
#include "kernel/kernel_object_exports.h"
#include "runtime/log.h"
#include "runtime/platform.h"

static const uint32_t kFileBytes = 64u << 20;
static const uint32_t kRounds = 3;

namespace {

struct Figure {
  double megabytesPerSecond;
  double microsecondsPerRead;
};

}  // namespace

static Figure FigureOf(uint64_t start, uint32_t chunk) {
  double seconds = (HostClockNow() - start) / 1e7;
  double bytes = (double)kFileBytes * kRounds;
  return {bytes / (1 << 20) / seconds, seconds * 1e6 / (bytes / chunk)};
}

// The kernel's path: the handle, the object, the offset rules and the io status on every call.
static Figure KernelReads(uint32_t handle, uint8_t* buffer, uint32_t chunk) {
  IoStatusBlock io;
  uint64_t start = HostClockNow();
  for (uint32_t round = 0; round < kRounds; round++) {
    int64_t offset = 0;
    NtReadFile(handle, 0, nullptr, nullptr, &io, buffer, chunk, &offset);
    while (io.information == chunk) NtReadFile(handle, 0, nullptr, nullptr, &io, buffer, chunk, nullptr);
  }
  return FigureOf(start, chunk);
}

// The platform layer's positional read, which the kernel's path ends in.
static Figure PlatformReads(const char* path, uint8_t* buffer, uint32_t chunk) {
  HostFile* file = nullptr;
  FileOpen(path, kFileAccessRead, kFileOpenExisting, &file);
  uint64_t start = HostClockNow();
  for (uint32_t round = 0; round < kRounds; round++) {
    uint32_t bytes = chunk;
    for (uint64_t at = 0; bytes == chunk; at += bytes) FileReadAt(file, buffer, chunk, at, &bytes);
  }
  Figure figure = FigureOf(start, chunk);
  FileClose(file);
  return figure;
}

// Windows' own reads on a handle of its own: sequential, or each at its offset as the platform
// layer reads (which tells what the offset itself costs).
static Figure WindowsReads(const char* path, uint8_t* buffer, uint32_t chunk, bool atOffsets) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  uint64_t start = HostClockNow();
  for (uint32_t round = 0; round < kRounds; round++) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    DWORD bytes = chunk;
    for (uint64_t at = 0; bytes == chunk; at += bytes) {
      OVERLAPPED overlapped = {};
      overlapped.Offset = (DWORD)at;
      overlapped.OffsetHigh = (DWORD)(at >> 32);
      if (!ReadFile(file, buffer, chunk, &bytes, atOffsets ? &overlapped : nullptr)) break;
    }
  }
  Figure figure = FigureOf(start, chunk);
  CloseHandle(file);
  return figure;
}

int main() {
  GlobalLockInit();
  gVerbosity.store(kLogError);  // each open would log a line
  char temp[MAX_PATH];
  GetTempPathA(sizeof(temp), temp);
  std::string base = std::string(temp) + "kerbwick-file-bench";
  for (char& c : base) c = c == '\\' ? '/' : c;
  std::string cache = base + "/cache";
  CreateDirectoryA(base.c_str(), nullptr);
  CreateDirectoryA(cache.c_str(), nullptr);
  CreateDirectoryA((cache + "/C").c_str(), nullptr);
  SetStorageFolders(base.c_str(), cache.c_str(), "");
  std::string path = cache + "/C/bench.bin";

  uint8_t* buffer = (uint8_t*)VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  for (uint32_t i = 0; i < (1 << 20); i++) buffer[i] = (uint8_t)(i * 2654435761u >> 24);
  for (uint32_t written = 0; written < kFileBytes; written += 1 << 20) {
    DWORD bytes = 0;
    WriteFile(out, buffer, 1 << 20, &bytes, nullptr);
  }
  CloseHandle(out);

  const char name[] = "\\Device\\Harddisk0\\Partition2\\bench.bin";
  AnsiString text = {sizeof(name) - 1, sizeof(name), (char*)name};
  ObjectAttributes attributes = {0, &text, 0};
  uint32_t handle = 0;
  IoStatusBlock io;
  if (NtOpenFile(&handle, 0x80000000u, &attributes, &io, 1, 0) != 0) {
    printf("could not open %s\n", path.c_str());
    return 1;
  }
  PlatformReads(path.c_str(), buffer, 65536);  // the file in the system's cache before any figure

  printf("reading a 64 MB file %u times (MB/s, microseconds per read; the file is in the system's cache)\n", kRounds);
  const uint32_t chunks[] = {65536, 2048};
  for (uint32_t chunk : chunks) {
    Figure kernel = KernelReads(handle, buffer, chunk);
    Figure platform = PlatformReads(path.c_str(), buffer, chunk);
    Figure sequential = WindowsReads(path.c_str(), buffer, chunk, false);
    Figure atOffsets = WindowsReads(path.c_str(), buffer, chunk, true);
    printf("  %5u-byte reads:\n", chunk);
    const struct {
      const char* what;
      Figure figure;
    } rows[] = {{"NtReadFile (the kernel's path)", kernel},
                {"FileReadAt (the platform layer)", platform},
                {"ReadFile at each offset", atOffsets},
                {"ReadFile, sequential", sequential}};
    for (const auto& row : rows) {
      printf("    %-32s %8.1f MB/s %8.2f us a read\n",
             row.what,
             row.figure.megabytesPerSecond,
             row.figure.microsecondsPerRead);
    }
  }
  NtClose(handle);
  DeleteFileA(path.c_str());
  return 0;
}
