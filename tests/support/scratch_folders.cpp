/*
 * Hands tests their own folders on disk and decides, when a test or the program ends, whether
 * those folders go. ScratchFolder and ScratchFolderForProgram both go through MakeScratch, which
 * registers the gtest listener once, makes an empty folder and records it with its owner in
 * gScratch. The listener's two hooks call Settle, which deletes or names the folders of that owner
 * and drops their records. MakeFresh, RemoveFolder and Where hide the differences between Windows
 * and the other systems.
 */
#include "scratch_folders.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <mutex>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>

#include <filesystem>
#endif

namespace {

struct Scratch {
  std::string folder;
  const testing::TestInfo* test;  // null: the program's
};

class ScratchCleaner : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override;
  void OnTestProgramEnd(const testing::UnitTest& unit) override;
};

}  // namespace

static std::mutex gScratchLock;
static std::vector<Scratch> gScratch;

#if defined(_WIN32)

std::wstring Wide(const std::string& text) {
  // The length counts the closing zero: "abc" gives 4 and a string of 3. Failure gives 0 and empty
  // text gives 1, and both end as an empty string without the second call.
  int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
  if (length > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  return wide;
}

std::string Narrow(const wchar_t* text) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(length > 0 ? length - 1 : 0, '\0');
  if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

static void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        // DeleteFileW refuses a read-only file, so its attributes are reset first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    // The search must be closed before the folder is removed, as its open handle would keep the
    // folder in place.
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

static void RemoveFolder(const std::string& folder) { RemoveTree(Wide(folder)); }

static bool ProcessRuns(DWORD id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return false;
  // A process handle is signalled once the process has ended, so a wait of zero that times out
  // means it still runs.
  bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

// A file still open when its test ended (the log, which stays open for the program) is deleted
// only as the program ends, too late for its folder: such a folder is left empty. The next program
// removes the empty folders of programs that have ended.
static void RemoveEmptyFoldersOfEndedPrograms(const std::wstring& root) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((root + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    // The id follows the last dash, as MakeFresh writes it: "probe-passes-1234" gives 1234
    // although the name has a dash of its own.
    size_t dash = name.find_last_of(L'-');
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || dash == std::wstring::npos) continue;
    DWORD id = wcstoul(name.c_str() + dash + 1, nullptr, 10);
    if (id != 0 && !ProcessRuns(id)) RemoveDirectoryW((root + L"\\" + name).c_str());  // only if empty
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

static std::string MakeFresh(const std::string& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring root = std::wstring(temp) + L"kerbwick-tests";
  CreateDirectoryW(root.c_str(), nullptr);
  // A static's initializer runs once, so the sweep happens only for the program's first folder.
  static bool swept = (RemoveEmptyFoldersOfEndedPrograms(root), true);
  (void)swept;
  std::wstring folder = root + L"\\" + Wide(name) + L"-" + std::to_wstring(GetCurrentProcessId());
  // The process id keeps programs that run side by side apart, but ids come round again, so a
  // leftover under the same path is cleared. A second call with the same name in one program
  // empties and returns the first folder.
  RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return Narrow(folder.c_str());
}

// Under Wine, where the folder lies on the machine too.
static std::string Where(const std::string& folder) {
  typedef char*(__cdecl * UnixName)(const wchar_t*);
  auto unixName = (UnixName)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
  // Only Wine exports this function; on Windows itself the plain path is enough.
  if (unixName == nullptr) return folder;
  char* name = unixName(Wide(folder).c_str());
  if (name == nullptr) return folder;
  std::string where = folder + " (" + name + ")";
  HeapFree(GetProcessHeap(), 0, name);
  return where;
}

#else

static void RemoveFolder(const std::string& folder) {
  // With an error code, a failed deletion is not thrown into the gtest listener that asked for it.
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

static std::string MakeFresh(const std::string& name) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "kerbwick-tests" / (name + "-" + std::to_string(getpid()));
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  return folder.string();
}

static std::string Where(const std::string& folder) { return folder; }

#endif

// Removes the folders of one test (or of the program, for null) when it passed, else names them.
static void Settle(const testing::TestInfo* test, bool passed, const std::string& whose) {
  std::lock_guard<std::mutex> guard(gScratchLock);
  // The index moves on only past a record that stays, because erase shifts the next one into the
  // current slot.
  for (size_t i = 0; i < gScratch.size();) {
    if (gScratch[i].test != test) {
      i++;
      continue;
    }
    if (passed) {
      RemoveFolder(gScratch[i].folder);
    } else {
      printf("kept the scratch folder of %s: %s\n", whose.c_str(), Where(gScratch[i].folder).c_str());
      fflush(stdout);
    }
    gScratch.erase(gScratch.begin() + (long)i);
  }
}

void ScratchCleaner::OnTestEnd(const testing::TestInfo& test) {
  Settle(&test, !test.result()->Failed(), std::string(test.test_suite_name()) + "." + test.name());
}

void ScratchCleaner::OnTestProgramEnd(const testing::UnitTest& unit) { Settle(nullptr, unit.Passed(), "the program"); }

static std::string MakeScratch(const std::string& name, const testing::TestInfo* test) {
  // The cleaner hears of every test that ends from the first scratch folder on.
  static bool listening = [] {
    // gtest takes ownership of the listener and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleaner);
    return true;
  }();
  (void)listening;
  std::string folder = MakeFresh(name);
  std::lock_guard<std::mutex> guard(gScratchLock);
  gScratch.push_back({folder, test});
  return folder;
}

std::string ScratchFolder(const std::string& name) {
  // Outside a running test this is null, which makes the folder the program's.
  return MakeScratch(name, testing::UnitTest::GetInstance()->current_test_info());
}

std::string ScratchFolderForProgram(const std::string& name) { return MakeScratch(name, nullptr); }
