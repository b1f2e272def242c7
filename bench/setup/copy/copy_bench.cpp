// The program copy under Wine on a wheel-like payload (3,000 files, about 100 MB unpacked): the whole
// copy (extraction with its CRCs, the files written, the list and the key) beside its peer, the same
// files' bytes written from memory with plain CreateFileW and WriteFile into the same kind of folder,
// in alternating rounds of the same run; files/s and MB/s of each, best and median.
// Usage: copy_bench.exe ARCHIVE SCRATCH_FOLDER
#include <stdio.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/program_copy_job.h"

namespace {

// The two vectors run in parallel: names[i] and files[i] belong to the same file. The image stays
// packed for the program copy, while the unpacked files feed the peer, and bytes counts the
// unpacked sizes that both MB/s figures rest on.
struct Payload {
  std::vector<uint8_t> image;
  std::vector<std::wstring> names;  // the files, '\' between the parts
  std::vector<std::vector<uint8_t>> files;
  uint64_t bytes = 0;
};

// Blocks come from malloc, which is why Load may hand an extracted one straight to free.
void* Allocate(void*, uint64_t bytes) { return malloc((size_t)bytes); }
void Release(void*, void* block) { free(block); }

// Everything is unpacked before any timing, so the peer's seconds hold no extraction. Directory
// entries are skipped because RunPeer derives its folders from the file names.
bool Load(const char* path, Payload* payload) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return false;
  fseek(file, 0, SEEK_END);
  payload->image.resize((size_t)ftell(file));
  fseek(file, 0, SEEK_SET);
  bool read = fread(payload->image.data(), 1, payload->image.size(), file) == payload->image.size();
  fclose(file);
  ZipArchive archive;
  if (!read || !ZipOpen(&archive, payload->image.data(), payload->image.size())) return false;
  ZipAllocator allocator = {Allocate, Release, nullptr};
  uint64_t cursor = 0;
  ZipEntry entry;
  while (ZipNextEntry(&archive, &cursor, &entry)) {
    if (entry.directory) continue;
    uint8_t* data = nullptr;
    if (ZipExtractNew(&archive, &entry, &allocator, &data) != kZipOk) return false;
    payload->files.emplace_back(data, data + entry.uncompressedSize);
    free(data);
    std::wstring name;
    // The step through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* c = entry.name; *c; c++) name += *c == '/' ? L'\\' : (wchar_t)(unsigned char)*c;
    payload->names.push_back(name);
    payload->bytes += entry.uncompressedSize;
  }
  return true;
}

HANDLE gEnded;
// Tells success from a stop, since both set the same event. It is written before SetEvent, so the
// thread that wakes in RunCopy reads the final value.
bool gFinished;
void Began(void*) {}
void Progressed(void*, float, const char*) {}
void Finished(void*) {
  gFinished = true;
  SetEvent(gEnded);
}
void Stopped(void*, const char* text) {
  fprintf(stderr, "copy_bench: the copy stopped: %s\n", text);
  SetEvent(gEnded);
}

// Turns the callback-driven copy into a blocking call that can be timed. The flag and the event
// are cleared before the start; otherwise the last round's signal would end the wait at once.
bool RunCopy(const Payload& payload, const std::string& folder) {
  gFinished = false;
  ResetEvent(gEnded);
  ProgramCopyRequest request = {folder.c_str(),
                                "1.0",
                                payload.image.data(),
                                payload.image.size(),
                                {nullptr, Began, Progressed, Finished, Stopped}};
  if (!BeginProgramCopy(request)) return false;
  // A copy still running after 600,000 ms, ten minutes, counts as failed.
  return WaitForSingleObject(gEnded, 600000) == WAIT_OBJECT_0 && gFinished;
}

bool RunPeer(const Payload& payload, const std::string& folder) {
  std::wstring root(folder.begin(), folder.end());
  for (size_t i = 0; i < payload.names.size(); i++) {
    std::wstring path = root + L"\\" + payload.names[i];
    // Cutting at the last backslash turns root\a\b.txt into root\a, and a top-level file leaves
    // root itself. This runs for every file, so its cost is part of the peer's figure.
    MakeFolderLevels(path.substr(0, path.rfind(L'\\')).c_str());
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    // A short write counts as a failure too; the handle is closed before either outcome returns.
    bool written = WriteFile(file, payload.files[i].data(), (DWORD)payload.files[i].size(), &done, nullptr) &&
                   done == payload.files[i].size();
    CloseHandle(file);
    if (!written) return false;
  }
  return true;
}

// The result is ignored and the output discarded, because in the first round the folder may not
// exist yet.
void RemoveTree(const std::string& folder) {
  std::string command = "cmd /c rd /s /q \"" + folder + "\" >nul 2>nul";
  system(command.c_str());
}

double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return (double)count.QuadPart / (double)frequency.QuadPart;
}

// The seconds are taken by value, so sorting leaves the caller's order alone. Both rates come from
// the median, not the best: 3,000 files at a median of 2 s print as 1,500 files/s.
void Print(const char* what, std::vector<double> seconds, const Payload& payload, double peerMedian) {
  std::sort(seconds.begin(), seconds.end());
  double median = seconds[seconds.size() / 2];
  double files = (double)payload.names.size();
  double megabytes = (double)payload.bytes / 1e6;
  printf("%-30s best %6.3f s  median %6.3f s  %8.0f files/s  %7.1f MB/s  median / peer %5.2f\n",
         what,
         seconds[0],
         median,
         files / median,
         megabytes / median,
         median / peerMedian);
}

}  // namespace

int main(int count, char** words) {
  if (count != 3) {
    fprintf(stderr, "usage: copy_bench.exe ARCHIVE SCRATCH_FOLDER\n");
    return 2;
  }
  Payload payload;
  if (!Load(words[1], &payload)) {
    fprintf(stderr, "copy_bench: %s is no readable archive\n", words[1]);
    return 1;
  }
  printf("payload: %zu files, %.1f MB unpacked, %.1f MB packed\n",
         payload.names.size(),
         payload.bytes / 1e6,
         payload.image.size() / 1e6);
  // Manual reset: it stays signaled until RunCopy resets it.
  gEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::string scratch = words[2];
  CreateDirectoryA(scratch.c_str(), nullptr);
  std::vector<double> copy, peer;
  for (int round = 0; round < 5; round++) {
    for (int which = 0; which < 2; which++) {
      bool copyFirst = round % 2 == 0;
      // Round 0 runs the copy and then the peer; in round 1 copyFirst is false, so which 0 gives
      // the peer and which 1 the copy.
      bool isCopy = (which == 0) == copyFirst;
      std::string folder = scratch + (isCopy ? "\\copy" : "\\peer");
      // Clearing comes before the clock starts, so deleting the previous round's files is not
      // timed.
      RemoveTree(folder);
      double start = Now();
      bool done = isCopy ? RunCopy(payload, folder) : RunPeer(payload, folder);
      double seconds = Now() - start;
      if (!done) {
        fprintf(stderr, "copy_bench: the %s failed\n", isCopy ? "copy" : "peer");
        return 1;
      }
      (isCopy ? copy : peer).push_back(seconds);
    }
  }
  // Deletes the whole scratch folder, including anything that was in it before the run.
  RemoveTree(scratch);
  // The registry key lies outside the scratch folder and needs its own removal.
  RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
  // The peer's median is needed before the first row prints. It is picked the same way as in
  // Print, so the peer's own ratio comes out as 1.00.
  std::vector<double> sortedPeer = peer;
  std::sort(sortedPeer.begin(), sortedPeer.end());
  double peerMedian = sortedPeer[sortedPeer.size() / 2];
  Print("program copy (whole)", copy, payload, peerMedian);
  Print("peer: WriteFile from memory", peer, payload, peerMedian);
  return 0;
}
