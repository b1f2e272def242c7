// Figures for reading through the kernel's file calls beside the host's own reads of the same file
// in the same run (run it under Wine or on Windows; scripts/bench.sh does). Nothing is asserted, but
// every read's result and byte count are checked: a failed or short read would otherwise show as a
// faster figure, so the program stops instead. The methods run in alternating order over several
// rounds, and each prints its best and its median with the ratio to its peer: sequential reads to
// Windows' plain sequential ReadFile, reads at random offsets to ReadFile at the same offsets.
#include <stdio.h>
#include <stdlib.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "kernel/files/device_paths.h"
#include "kernel/files/file_exports.h"
#include "kernel/files/object_names.h"
#include "kernel/kernel_object_exports.h"
#include "runtime/log.h"
#include "runtime/platform.h"

static const uint32_t kFileBytes = 64u << 20;
static const uint32_t kRounds = 7;

namespace {

// What one method needs: the file three ways, the buffer and the pattern of this pass.
struct Reader {
  uint32_t handle;  // the kernel's
  HostFile* hostFile;
  HANDLE windowsFile;
  uint8_t* buffer;
  uint32_t chunk;
  uint32_t reads;           // per pass
  const uint64_t* offsets;  // the random pattern, reads long
};

typedef void (*ReadPass)(const Reader* reader);

struct Method {
  const char* what;
  ReadPass pass;
  int peer;  // the row this one is compared with; its own index for a peer
};

}  // namespace

[[noreturn]] static void Fail(const char* what, uint64_t at, uint32_t status, uint32_t bytes, uint32_t wanted) {
  printf("%s at %llu failed: status %08x, %u bytes of %u\n", what, (unsigned long long)at, status, bytes, wanted);
  exit(1);
}

static void KernelSequential(const Reader* r) {
  IoStatusBlock io;
  int64_t start = 0;
  for (uint32_t i = 0; i < r->reads; i++) {
    uint32_t status = NtReadFile(r->handle, 0, nullptr, nullptr, &io, r->buffer, r->chunk, i == 0 ? &start : nullptr);
    if (status != 0 || io.status != 0 || io.information != r->chunk) {
      Fail("NtReadFile", (uint64_t)i * r->chunk, status, io.information, r->chunk);
    }
  }
}

static void KernelRandom(const Reader* r) {
  IoStatusBlock io;
  for (uint32_t i = 0; i < r->reads; i++) {
    int64_t offset = (int64_t)r->offsets[i];
    uint32_t status = NtReadFile(r->handle, 0, nullptr, nullptr, &io, r->buffer, r->chunk, &offset);
    if (status != 0 || io.status != 0 || io.information != r->chunk) {
      Fail("NtReadFile", r->offsets[i], status, io.information, r->chunk);
    }
  }
}

static void PlatformSequential(const Reader* r) {
  for (uint32_t i = 0; i < r->reads; i++) {
    uint32_t bytes = 0;
    uint64_t at = (uint64_t)i * r->chunk;
    FileResult result = FileReadAt(r->hostFile, r->buffer, r->chunk, at, &bytes);
    if (result != kFileOk || bytes != r->chunk) Fail("FileReadAt", at, result, bytes, r->chunk);
  }
}

static void WindowsRead(const Reader* r, uint64_t at, bool atOffset) {
  OVERLAPPED overlapped = {};
  overlapped.Offset = (DWORD)at;
  overlapped.OffsetHigh = (DWORD)(at >> 32);
  DWORD bytes = 0;
  if (!ReadFile(r->windowsFile, r->buffer, r->chunk, &bytes, atOffset ? &overlapped : nullptr) || bytes != r->chunk) {
    Fail("ReadFile", at, GetLastError(), bytes, r->chunk);
  }
}

static void WindowsSequential(const Reader* r) {
  LARGE_INTEGER zero = {};
  SetFilePointerEx(r->windowsFile, zero, nullptr, FILE_BEGIN);
  for (uint32_t i = 0; i < r->reads; i++) WindowsRead(r, (uint64_t)i * r->chunk, false);
}

static void WindowsAtOffsets(const Reader* r) {
  for (uint32_t i = 0; i < r->reads; i++) WindowsRead(r, (uint64_t)i * r->chunk, true);
}

static void WindowsRandom(const Reader* r) {
  for (uint32_t i = 0; i < r->reads; i++) WindowsRead(r, r->offsets[i], true);
}

enum : int { kWindowsSequentialRow = 3, kWindowsRandomRow = 5 };
static const Method kMethods[] = {
    {"NtReadFile, sequential", KernelSequential, kWindowsSequentialRow},
    {"FileReadAt, sequential", PlatformSequential, kWindowsSequentialRow},
    {"ReadFile at each offset, in order", WindowsAtOffsets, kWindowsSequentialRow},
    {"ReadFile, sequential", WindowsSequential, kWindowsSequentialRow},
    {"NtReadFile at random offsets", KernelRandom, kWindowsRandomRow},
    {"ReadFile at the same offsets", WindowsRandom, kWindowsRandomRow},
};
enum : uint32_t { kMethodCount = sizeof(kMethods) / sizeof(kMethods[0]) };
static_assert(kMethodCount == 6 && kWindowsSequentialRow < 6 && kWindowsRandomRow < 6);

static double Median(double* values, uint32_t count) {
  std::sort(values, values + count);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

// The microseconds a read of every method, best and median over the rounds; even rounds run the
// methods in their order, odd rounds backwards, so that none always follows the same one.
static void MeasureChunk(Reader* reader) {
  double perRead[kMethodCount][kRounds];
  for (uint32_t round = 0; round < kRounds; round++) {
    for (uint32_t step = 0; step < kMethodCount; step++) {
      uint32_t m = round % 2 == 0 ? step : kMethodCount - 1 - step;
      uint64_t start = HostClockNow();
      kMethods[m].pass(reader);
      perRead[m][round] = (HostClockNow() - start) / 10.0 / reader->reads;
    }
  }
  double best[kMethodCount], median[kMethodCount];
  for (uint32_t m = 0; m < kMethodCount; m++) {
    best[m] = *std::min_element(perRead[m], perRead[m] + kRounds);
    median[m] = Median(perRead[m], kRounds);
  }
  printf("  %5u-byte reads, %u a pass:          best us   median us   best MB/s   median/peer's median\n",
         reader->chunk,
         reader->reads);
  for (uint32_t m = 0; m < kMethodCount; m++) {
    printf("    %-34s %9.2f %11.2f %11.1f %14.2f\n",
           kMethods[m].what,
           best[m],
           median[m],
           reader->chunk / best[m] / 1.048576,
           median[m] / median[kMethods[m].peer]);
  }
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
    if (!WriteFile(out, buffer, 1 << 20, &bytes, nullptr) || bytes != 1 << 20) {
      printf("could not write %s\n", path.c_str());
      return 1;
    }
  }
  CloseHandle(out);

  const char name[] = "\\Device\\Harddisk0\\Partition2\\bench.bin";
  AnsiString text = {sizeof(name) - 1, sizeof(name), (char*)name};
  ObjectAttributes attributes = {0, &text, 0};
  Reader reader = {};
  IoStatusBlock io;
  if (NtOpenFile(&reader.handle, 0x80000000u, &attributes, &io, 1, 0) != 0 ||
      FileOpen(path.c_str(), kFileAccessRead, kFileOpenExisting, &reader.hostFile) != kFileOk) {
    printf("could not open %s\n", path.c_str());
    return 1;
  }
  reader.windowsFile =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  reader.buffer = buffer;
  uint64_t* offsets = new uint64_t[kFileBytes / 2048];
  reader.offsets = offsets;

  printf("reading a 64 MB file in the system's cache, %u rounds (microseconds a read)\n", kRounds);
  const uint32_t chunks[] = {65536, 2048};
  for (uint32_t chunk : chunks) {
    reader.chunk = chunk;
    reader.reads = kFileBytes / chunk;
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < reader.reads; i++) {
      seed = seed * 1664525u + 1013904223u;
      offsets[i] = (uint64_t)(seed >> 8) % reader.reads * chunk;
    }
    WindowsSequential(&reader);  // the file in the system's cache before any figure
    MeasureChunk(&reader);
  }
  delete[] offsets;
  CloseHandle(reader.windowsFile);
  FileClose(reader.hostFile);
  NtClose(reader.handle);
  DeleteFileA(path.c_str());
  return 0;
}
