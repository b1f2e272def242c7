// KerbwickSetup.exe as the host and a player start it, under Wine: its headers and imports, the
// HD-textures job with a recorder standing in for Python, the uninstall relaunch through the
// temporary folder, the window, and the host's first run handing over to it.
#include <gtest/gtest.h>

#include <windows.h>
// after windows.h
#include <shlobj.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "win32/hd_job.h"

namespace {

// Drives real executables from scratch folders and judges them by what they leave behind: exit
// codes, log lines, status files, windows and command lines. A typical test builds a folder with
// SetupFolder or HdJobFolder, launches a program through RunChild, which hands back its result, or
// through Start, which returns at once, and then reads the files. For a process the test did not
// start itself, WaitForProcessOf finds the id by program path and CommandLineOf reads its
// arguments. Windows are found by process id and closed through CloseAndExpectZero before the log
// is compared. The first tests start nothing and parse the executable's bytes instead.
std::string SetupProgram() { return FolderOfThisProgram() + "\\KerbwickSetup.exe"; }

void MakeFolders(const std::string& path) { SHCreateDirectoryExW(nullptr, Wide(path).c_str(), nullptr); }

// A folder holding the setup program (under the name given).
std::string SetupFolder(const std::string& name) {
  std::string folder = ScratchFolder(name);
  // A failed copy is recorded but does not stop the test here: the fatal ASSERT macros need a
  // function that returns void, and this one returns the folder.
  EXPECT_TRUE(CopyInto(SetupProgram(), folder));
  return folder;
}

// Splits at line feeds and drops one carriage return before each, so CRLF and LF files compare
// alike. "a\r\n\r\nb\n" gives "a", "" and "b": blank lines in the middle are kept, but the final
// line feed adds no empty entry. Empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed runs to the end of the text; start then lands one past the
    // size and ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values, so bytes above 127 must pass through unsigned char
  // first.
  for (char& c : text) c = (char)tolower((unsigned char)c);
  return text;
}

// What Start hands back. The process handle belongs to the test, which must close it; it stays
// null when the program could not be started. The id is what FindSetupWindow searches by.
struct Started {
  HANDLE process = nullptr;
  DWORD id = 0;
};

// Starts a program without waiting for it; its window, if any, is the test's to close.
Started Start(const std::string& program, const std::string& arguments, const std::string& folder) {
  // The program's path is quoted because no separate application name is passed below: Windows
  // takes the program from the first word of this line, and scratch paths may hold spaces. The
  // string must also be writable, as CreateProcessW may change it in place.
  std::wstring line = Wide("\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  Started started;
  if (CreateProcessW(
          nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, Wide(folder).c_str(), &startup, &info)) {
    // The thread handle is not needed by any test; only the process handle lives on.
    CloseHandle(info.hThread);
    started.process = info.hProcess;
    started.id = info.dwProcessId;
  }
  return started;
}

// The exit code, or -1 when the process still runs after the time given.
long WaitForExit(HANDLE process, DWORD milliseconds) {
  // A time of 0 merely asks whether the process has ended, which the second-job test uses to prove
  // that the first job is still running.
  if (WaitForSingleObject(process, milliseconds) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return (long)code;
}

// Carries the wanted process id into the EnumWindows callback and the match back out, since a
// captureless lambda can reach them only through its LPARAM.
struct WindowSearch {
  DWORD processId;
  HWND found;
};

// Polls every 50 ms, because a freshly started process needs time to create its window. The first
// look comes at once and the last when the time is up, so 20000 ms means 401 looks. Returns null
// if no window appears.
HWND FindSetupWindow(DWORD processId, DWORD milliseconds) {
  for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
    WindowSearch search = {processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
          WindowSearch* search = (WindowSearch*)parameter;
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t name[64] = {};
          GetClassNameW(window, name, 64);
          // All three conditions matter: the owner tells this process from another setup, the
          // class leaves out helper windows of the same process, and visibility waits until the
          // window is really shown.
          if (owner == search->processId && wcscmp(name, L"KerbwickSetup") == 0 && IsWindowVisible(window)) {
            search->found = window;
            // FALSE ends the enumeration at the first match; EnumWindows then reports failure, so
            // its result is ignored and search.found is read instead.
            return FALSE;
          }
          return TRUE;
        },
        (LPARAM)&search);
    if (search.found != nullptr) return search.found;
    Sleep(50);
  }
  return nullptr;
}

// The process (any but the test's own) whose program is the file given, or 0.
DWORD FindProcessOf(const std::string& program) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  // The snapshot is fixed when taken, so each call sees one moment only; WaitForProcessOf takes a
  // new one for each look.
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0; more = Process32NextW(snapshot, &entry)) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    // Processes that may not be opened are passed over; the loop's own step still moves to the
    // next entry.
    if (process == nullptr) continue;
    wchar_t path[MAX_PATH * 2];
    // The length is both input and output: each call overwrites it with the path's length, so it
    // must be set to the full buffer size again for every process.
    DWORD length = MAX_PATH * 2;
    // Paths are compared in lower case because Windows file names ignore case. The whole path
    // counts, so a setup running from another test's folder does not match.
    if (QueryFullProcessImageNameW(process, 0, path, &length) && Lower(Narrow(path)) == Lower(program)) {
      DWORD code = 0;
      // An ended process can still be opened while somebody holds a handle to it; its exit code is
      // then no longer STILL_ACTIVE and it is not counted as running.
      if (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) found = entry.th32ProcessID;
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}

// Repeats FindProcessOf every 50 ms until the program runs, and gives 0 when it never appears in
// the time allowed. Needed where another program does the starting and the test gets no handle.
DWORD WaitForProcessOf(const std::string& program, DWORD milliseconds) {
  for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
    if (DWORD id = FindProcessOf(program)) return id;
    Sleep(50);
  }
  return 0;
}

// Another process's command line, from its process parameters.
std::wstring CommandLineOf(HANDLE process) {
  typedef NTSTATUS(NTAPI * QueryCall)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  // The function is looked up in the loaded ntdll at run time, so the test needs no import library
  // for it.
  QueryCall query = (QueryCall)(void*)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess");
  PROCESS_BASIC_INFORMATION basic = {};
  if (query == nullptr || query(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0) return L"";
  // The way to the text takes three reads: the process's PEB, the parameters it points to, and the
  // characters those point to. Every pointer is an address in the other process, so following one
  // directly would read the test's own memory. The handle needs PROCESS_VM_READ besides the query
  // right.
  PEB peb = {};
  RTL_USER_PROCESS_PARAMETERS parameters = {};
  if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof(peb), nullptr) ||
      !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof(parameters), nullptr)) {
    return L"";
  }
  // The length counts bytes without a terminator, and a Windows wide character takes two: 40 bytes
  // make a string of 20 characters.
  std::wstring line(parameters.CommandLine.Length / 2, L'\0');
  if (!ReadProcessMemory(process, parameters.CommandLine.Buffer, line.data(), parameters.CommandLine.Length, nullptr)) {
    return L"";
  }
  return line;
}

// Splits by Windows' own quoting rules, so the tests compare arguments as a program would receive
// them and not how they were quoted. An empty line yields the path of the test program itself, so
// a failed CommandLineOf cannot pass for the expected arguments.
std::vector<std::wstring> Argv(const std::wstring& line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> out(words, words + count);
  // The array and its words are one block, so they are copied into strings first and freed with
  // this single call.
  LocalFree(words);
  return out;
}

// Closes the setup's window as a user would and expects the process to end with 0.
void CloseAndExpectZero(HWND window, HANDLE process) {
  // Posted rather than sent, so the test does not wait inside the window's handler; the wait for
  // the process below has its own limit.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(process, 20000), 0);
}

// Sets an environment variable for the programs the test starts, until the end of the scope.
struct ScopedVariable {
  std::wstring name;
  std::wstring old;
  bool had;
  // A null value takes the variable away.
  ScopedVariable(const wchar_t* variable, const char* value) : name(variable) {
    wchar_t buffer[2048];
    DWORD length = GetEnvironmentVariableW(variable, buffer, 2048);
    had = length > 0 && length < 2048;
    if (had) old.assign(buffer, length);
    SetEnvironmentVariableW(variable, value != nullptr ? Wide(value).c_str() : nullptr);
  }
  // Restores the old value, or removes the variable if there was none, so later tests in this
  // process see the environment they would have seen anyway.
  ~ScopedVariable() { SetEnvironmentVariableW(name.c_str(), had ? old.c_str() : nullptr); }
};

}  // namespace

// ---- The program's headers and imports

TEST(SetupProgram, IsA64BitGuiProgramWithSystemDllsOnly) {
  std::string image = ReadWholeFile(SetupProgram());
  ASSERT_GT(image.size(), 4096u);
  const char* base = image.data();
  auto dos = (const IMAGE_DOS_HEADER*)base;
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  auto nt = (const IMAGE_NT_HEADERS64*)(base + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  // The magic must be checked before the optional header's fields are used: the 32-bit layout
  // differs, and the 64-bit structure would read wrong values from it.
  ASSERT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  auto sections = IMAGE_FIRST_SECTION(nt);
  int sectionCount = nt->FileHeader.NumberOfSections;
  // Turns an address in the loaded image into an offset in the file. With a section at address
  // 0x1000 whose data starts at file offset 0x400, 0x1234 becomes 0x1234 - 0x1000 + 0x400 = 0x634.
  // The larger of the two sizes bounds the section, as padding in the file or zero-filled memory
  // can make either one bigger.
  auto offsetOf = [&](DWORD rva) -> size_t {
    for (int i = 0; i < sectionCount; i++) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData)) {
        return rva - s.VirtualAddress + s.PointerToRawData;
      }
    }
    return 0;
  };

  // The entry point is SetupMain, found by name in the program's own symbol table.
  const IMAGE_FILE_HEADER& file = nt->FileHeader;
  ASSERT_NE(file.PointerToSymbolTable, 0u) << "the program carries no symbols to find SetupMain by";
  const char* symbols = base + file.PointerToSymbolTable;
  // Symbol records are 18 bytes each, and the string table for long names follows directly after
  // the last one.
  const char* strings = symbols + file.NumberOfSymbols * 18;
  DWORD setupMain = 0;
  for (DWORD i = 0; i < file.NumberOfSymbols; i++) {
    const char* symbol = symbols + i * 18;
    std::string name;
    DWORD zero, offset;
    // The fields are copied out with memcpy because 18-byte records leave most of them unaligned
    // for a direct read.
    memcpy(&zero, symbol, 4);
    memcpy(&offset, symbol + 4, 4);
    // Names of up to eight bytes sit in the record, without a terminator when they fill it. Longer
    // ones have four zero bytes and then an offset into the string table; SetupMain has nine
    // letters and so comes this way.
    name = zero == 0 ? std::string(strings + offset) : std::string(symbol, strnlen(symbol, 8));
    short section;
    DWORD value;
    memcpy(&value, symbol + 8, 4);
    memcpy(&section, symbol + 12, 2);
    // Section numbers count from 1, hence the subtraction. Zero or negative numbers mark
    // undefined, absolute and debug symbols, which have no section to add to.
    if (name == "SetupMain" && section > 0) setupMain = sections[section - 1].VirtualAddress + value;
    // The last byte gives the number of auxiliary records that follow. They are not symbols, and
    // reading them as such could turn up false names.
    i += (unsigned char)symbol[17];
  }
  ASSERT_NE(setupMain, 0u);
  EXPECT_EQ(nt->OptionalHeader.AddressOfEntryPoint, setupMain);

  // Imports: each a DLL of the system, no runtime or zlib DLL, and none of what the program
  // carries itself.
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(directory.VirtualAddress, 0u);
  auto imports = (const IMAGE_IMPORT_DESCRIPTOR*)(base + offsetOf(directory.VirtualAddress));
  std::vector<std::string> dlls, functions;
  // The import table has no count; a descriptor with no name ends it, just as a zero thunk ends
  // each list of functions below.
  for (; imports->Name != 0; imports++) {
    dlls.push_back(Lower(base + offsetOf(imports->Name)));
    // The original thunks keep the names; some linkers leave them out, and in the file on disk the
    // first thunks then hold the same references.
    auto thunk = (const IMAGE_THUNK_DATA64*)(base + offsetOf(imports->OriginalFirstThunk ? imports->OriginalFirstThunk
                                                                                         : imports->FirstThunk));
    for (; thunk->u1.AddressOfData != 0; thunk++) {
      // An import by ordinal has only a number, so there is no name to follow.
      if (IMAGE_SNAP_BY_ORDINAL64(thunk->u1.Ordinal)) continue;
      functions.push_back(((const IMAGE_IMPORT_BY_NAME*)(base + offsetOf((DWORD)thunk->u1.AddressOfData)))->Name);
    }
  }
  EXPECT_FALSE(dlls.empty());
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  for (const std::string& dll : dlls) {
    for (const char* runtime :
         {"msvcr", "ucrt", "api-ms-win-crt", "vcruntime", "libgcc", "libstdc", "pthread", "zlib", "libz"}) {
      // Parts of names are searched, so "msvcr" catches the numbered runtimes and msvcrt.dll
      // alike.
      EXPECT_EQ(dll.find(runtime), std::string::npos) << dll;
    }
    EXPECT_TRUE(FileExists(Narrow(system) + "\\" + dll)) << dll << " is no DLL of the system";
  }
  for (const std::string& function : functions) {
    for (const char* own : {"malloc", "free", "memcpy", "memset", "memmove", "inflate", "crc32"}) {
      // Whole names are compared here, so an import such as FreeLibrary does not trip over "free".
      EXPECT_NE(function, own) << "imported from a DLL: " << function;
    }
  }
}

// Icon 1, at 16 x 16 and at the default size: the golden arrow at the middle of each.
TEST(SetupProgram, CarriesItsIconAtBothSizes) {
  // Loaded as data only: the resources can be read, but no code of the program runs and its
  // imports are not resolved.
  HMODULE module = LoadLibraryExW(Wide(SetupProgram()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  for (int size : {16, GetSystemMetrics(SM_CXICON)}) {
    HICON icon = (HICON)LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = size;
    // A negative height asks for rows from top to bottom, so that row times size plus column finds
    // a pixel. At size 16 the middle is 8 * 16 + 8 = 136.
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(size * size);
    HDC dc = GetDC(nullptr);
    ASSERT_EQ(GetDIBits(dc, info.hbmColor, 0, size, pixels.data(), &format, DIB_RGB_COLORS), size);
    ReleaseDC(nullptr, dc);
    uint32_t middle = pixels[(size / 2) * size + size / 2];
    // Each pixel is 0x00RRGGBB, so red is in bits 16 to 23. The margin of 30 leaves room for
    // scaling and smoothing: red may go from 216 up, green from 160 to 220, blue from 10 to 70.
    EXPECT_NEAR((int)((middle >> 16) & 0xFF), 246, 30) << std::hex << middle;
    EXPECT_NEAR((int)((middle >> 8) & 0xFF), 190, 30) << std::hex << middle;
    EXPECT_NEAR((int)(middle & 0xFF), 40, 30) << std::hex << middle;
    // GetIconInfo makes new copies of both bitmaps, which the caller must delete apart from the
    // icon itself.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(module);
}

// The three fonts the start loads, each whole in the program's read-only data.
TEST(SetupProgram, CarriesItsThreeFontsInReadOnlyData) {
  std::string image = ReadWholeFile(SetupProgram());
  ASSERT_GT(image.size(), 4096u);
  auto nt = (const IMAGE_NT_HEADERS64*)(image.data() + ((const IMAGE_DOS_HEADER*)image.data())->e_lfanew);
  auto sections = IMAGE_FIRST_SECTION(nt);
  for (const char* name :
       {"setup-font-0-dejavu-sans-bold.ttf", "setup-font-1-dejavu-sans.ttf", "setup-font-2-dejavu-serif-bold.ttf"}) {
    std::string font = ReadWholeFile(std::string(KERBWICK_SETUP_FONTS) + "\\" + name);
    ASSERT_GT(font.size(), 1000u) << name;
    // The font's complete bytes are searched for, so one that is compressed, split or altered in
    // the program is not found.
    size_t at = image.find(font);
    ASSERT_NE(at, std::string::npos) << name << " is not in the program";
    bool readOnly = false;
    for (int i = 0; i < nt->FileHeader.NumberOfSections; i++) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      // The whole font must lie inside one section's file data. If it lies in none, readOnly keeps
      // its false and the check below fails.
      if (at >= s.PointerToRawData && at + font.size() <= s.PointerToRawData + s.SizeOfRawData) {
        readOnly = (s.Characteristics & IMAGE_SCN_MEM_WRITE) == 0;
      }
    }
    EXPECT_TRUE(readOnly) << name;
  }
}

// ---- The HD-textures job

namespace {

// A game folder with the setup, its script and the recorder as its Python.
std::string HdJobFolder(const std::string& name, unsigned sleepMs, unsigned code) {
  // Starts from a folder where everything the job needs is present; the failure tests then take
  // away or spoil one part at a time.
  std::string folder = SetupFolder(name);
  MakeFolders(folder + "\\setup");
  MakeFolders(folder + "\\python");
  EXPECT_TRUE(WriteWholeFile(folder + "\\setup\\kwsetup.py", "# stands in for the setup script\n"));
  EXPECT_TRUE(WriteWholeFile(folder + "\\python\\python.exe",
                             ReadWholeFile(FolderOfThisProgram() + "\\setup_python_recorder.exe")));
  EXPECT_TRUE(WriteWholeFile(folder + "\\python\\kerbwick_ready.txt", "ready\r\n"));
  // The plan is the time to sleep and the exit code, such as "4000 5" for a script that runs four
  // seconds and ends with 5.
  EXPECT_TRUE(
      WriteWholeFile(folder + "\\python\\recorder_plan.txt", std::to_string(sleepMs) + " " + std::to_string(code)));
  return folder;
}

std::string Record(const std::string& folder) { return ReadWholeFile(folder + "\\python\\recorder_record.txt"); }

}  // namespace

TEST(HdTexturesJob, RunsTheScriptInItsOwnFolderAndEndsWithTheScriptsCode) {
  std::string folder = HdJobFolder("hd-job", 0, 37);
  std::string other = ScratchFolder("hd-job-other");
  // Whatever the test's own environment holds: the job adds PYTHONIOENCODING and nothing else.
  ScopedVariable unbuffered(L"PYTHONUNBUFFERED", nullptr), encoding(L"PYTHONIOENCODING", "latin-1");
  // The target names another folder, and the job is started from a third: it works in its own.
  ChildResult result = RunChild(folder + "\\KerbwickSetup.exe",
                                "--hd-textures --target \"" + other + "\"",
                                ScratchFolder("hd-job-current"),
                                60000);
  ASSERT_TRUE(result.started);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 37u);
  std::vector<std::string> record = Lines(Record(folder));
  ASSERT_EQ(record.size(), 4u) << Record(folder);
  // The target in the recorded line is the job's own folder, although the command line named the
  // other one.
  EXPECT_EQ(record[0],
            "command line: \"" + folder + "\\python\\python.exe\" -u -X utf8 \"" + folder +
                "\\setup\\kwsetup.py\" --hd-background --target \"" + folder + "\"");
  EXPECT_EQ(Lower(record[1]), Lower("current folder: " + folder));
  EXPECT_EQ(record[2], "PYTHONIOENCODING: utf-8");
  EXPECT_EQ(record[3], "PYTHONUNBUFFERED: (none)");
  // Skips the 14 characters of "command line: " and splits the rest as a program would, proving
  // that the quoted folder arrives as one intact last argument.
  EXPECT_EQ(Argv(Wide(record[0].substr(14))).back(), Wide(folder));
  std::vector<std::string> log = Lines(ReadWholeFile(folder + "\\KerbwickSetup.log"));
  // The whole log is compared, so an extra line fails the test as much as a missing one.
  EXPECT_EQ(log, (std::vector<std::string>{"mode: HD-textures job", "HD-textures job: the script ended with 37"}));
  EXPECT_FALSE(FileExists(other + "\\KerbwickSetup.log"));
}

TEST(HdTexturesJob, ASecondJobLeavesAtOnceWhileOneRuns) {
  std::string folder = HdJobFolder("hd-job-twice", 4000, 5);
  Started first = Start(folder + "\\KerbwickSetup.exe", "--hd-textures", folder);
  ASSERT_NE(first.process, nullptr);
  // The record shows that the first job's script is running, so the second job truly meets a busy
  // one. Waits at most 400 * 25 ms, ten seconds.
  for (int i = 0; i < 400 && !FileExists(folder + "\\python\\recorder_record.txt"); i++) Sleep(25);
  ASSERT_TRUE(FileExists(folder + "\\python\\recorder_record.txt")) << "the first job's script never started";

  ChildResult second = RunChild(folder + "\\KerbwickSetup.exe", "--hd-textures", folder, 30000);
  ASSERT_TRUE(second.started);
  // The second job ends with 0, not with the script's 5: finding another one at work counts as no
  // failure.
  EXPECT_EQ(second.exitCode, 0u);
  // Without this check the second job could have started after the first was over, and the test
  // would say nothing about the two overlapping.
  EXPECT_EQ(WaitForExit(first.process, 0), -1) << "the first job ended before the second one was done";
  EXPECT_EQ(WaitForExit(first.process, 30000), 5);
  CloseHandle(first.process);
  // One start in the recorder's file means that the second job never reached the script.
  EXPECT_EQ(ReadWholeFile(folder + "\\python\\recorder_starts.txt"), "start\n");
  std::string log = ReadWholeFile(folder + "\\KerbwickSetup.log");
  EXPECT_NE(log.find("HD-textures job: another one runs\r\n"), std::string::npos) << log;
}

TEST(HdTexturesJob, FailsWithOneWithoutItsScriptOrItsPython) {
  enum PythonKind { kNoPython, kRecorder, kNotAProgram };
  struct Case {
    const char* name;
    bool script;
    PythonKind python;
    const char* failure;
  };
  // The case that lacks both script and Python expects the message about the setup folder, which
  // fixes the order: the script is looked for before Python is.
  const Case cases[] = {
      {"hd-no-script", false, kRecorder, "The setup folder is missing: run Repair in KerbwickSetup.exe"},
      {"hd-no-anything", false, kNoPython, "The setup folder is missing: run Repair in KerbwickSetup.exe"},
      // The test build's download site is localhost, where nothing serves during this test.
      {"hd-no-python", true, kNoPython, "Python could not be downloaded from localhost."},
      {"hd-bad-python", true, kNotAProgram, "The upscaler could not be started"},
  };
  for (const Case& c : cases) {
    std::string folder = HdJobFolder(c.name, 0, 0);
    if (!c.script) DeleteFileW(Wide(folder + "\\setup\\kwsetup.py").c_str());
    if (c.python == kNoPython) {
      DeleteFileW(Wide(folder + "\\python\\python.exe").c_str());
      // Only the cases without Python swap in this build, whose download address is the local
      // machine, so the attempt fails without reaching a real server.
      EXPECT_TRUE(CopyFileW(Wide(FolderOfThisProgram() + "\\localhost\\KerbwickSetup.exe").c_str(),
                            Wide(folder + "\\KerbwickSetup.exe").c_str(),
                            FALSE));
    }
    if (c.python == kNotAProgram) ASSERT_TRUE(WriteWholeFile(folder + "\\python\\python.exe", "not a program"));
    ChildResult result = RunChild(folder + "\\KerbwickSetup.exe", "--hd-textures", folder, 30000);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1u) << c.name;
    // No record means that no script ran before the failure was reported.
    EXPECT_FALSE(FileExists(folder + "\\python\\recorder_record.txt")) << c.name;
    // The host reads why: the state, the note and the job's own pid, last.
    std::vector<std::string> status = Lines(ReadWholeFile(folder + "\\Game Data\\PC\\textures\\hd_status.txt"));
    ASSERT_EQ(status.size(), 3u) << c.name;
    EXPECT_EQ(status[0], "state=failed") << c.name;
    EXPECT_EQ(status[1], std::string("note=") + c.failure) << c.name;
    EXPECT_EQ(status[2].substr(0, 4), "pid=") << c.name;
    EXPECT_GT(std::stoul(status[2].substr(4)), 0ul) << c.name;
    EXPECT_EQ(Lines(ReadWholeFile(folder + "\\KerbwickSetup.log")),
              (std::vector<std::string>{"mode: HD-textures job", std::string("HD-textures job failed: ") + c.failure}))
        << c.name;
  }
}

TEST(HdTexturesJob, DeletesPythonOnlyOnceTheScriptSaysDone) {
  struct Case {
    const char* name;
    const char* status;
    bool pythonStays;
  };
  // The script ends with 0 in all three cases, so the exit code alone must not decide: only
  // state=done in the status file lets Python go. A null status means that no status file is
  // written at all.
  const Case cases[] = {
      {"hd-done", "done=10\ntotal=10\nstate=done\npid=1\n", false},
      {"hd-working", "done=3\ntotal=10\nstate=working\npid=1\n", true},
      {"hd-no-status", nullptr, true},
  };
  for (const Case& c : cases) {
    std::string folder = HdJobFolder(c.name, 0, 0);
    // The script wrote its status before it ended; a player's file sits beside python.
    MakeFolders(folder + "\\Game Data\\PC\\textures");
    if (c.status != nullptr) {
      ASSERT_TRUE(WriteWholeFile(folder + "\\Game Data\\PC\\textures\\hd_status.txt", c.status));
    }
    ASSERT_TRUE(WriteWholeFile(folder + "\\python-notes.txt", "mine"));
    ChildResult result = RunChild(folder + "\\KerbwickSetup.exe", "--hd-textures", folder, 30000);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0u) << c.name;
    EXPECT_EQ(FileExists(folder + "\\python\\python.exe"), c.pythonStays) << c.name;
    // The folder itself must be gone too, not merely emptied, while python-notes.txt checks that
    // the deletion does not reach names that just begin the same way.
    EXPECT_EQ(GetFileAttributesW(Wide(folder + "\\python").c_str()) != INVALID_FILE_ATTRIBUTES, c.pythonStays)
        << c.name;
    EXPECT_TRUE(FileExists(folder + "\\python-notes.txt")) << c.name;
    EXPECT_TRUE(FileExists(folder + "\\setup\\kwsetup.py")) << c.name;
  }
}

// Wine ignores priority classes, so the flags are checked where the job chooses them.
TEST(HdTexturesJob, StartsTheScriptLowWithoutAWindowAndWithAWideEnvironment) {
  // Compared as a whole, so a flag added to the job fails this as well as one removed.
  EXPECT_EQ(kHdJobCreationFlags, (DWORD)(CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT));
  // The Local prefix limits the name to one Windows session; jobs exclude each other only while
  // they all use this exact name.
  EXPECT_STREQ(kHdJobMutexName, L"Local\\KerbwickHDTextures");
}

// ---- The uninstall relaunch

namespace {

// Runs the setup in folder with --uninstall and a temporary folder of the test's own; expects the
// copy there to run with --uninstall-from and the folder, and closes it: it deletes itself.
void ExpectRelaunch(const std::string& folder) {
  std::string temporary = ScratchFolder("uninstall-temp");
  // Both variables are set because Windows looks for the temporary folder in TMP first and in TEMP
  // next.
  ScopedVariable tmp(L"TMP", temporary.c_str()), temp(L"TEMP", temporary.c_str());
  std::string copy = temporary + "\\KerbwickUninstall.exe";
  ChildResult result = RunChild(folder + "\\KerbwickSetup.exe", "--uninstall", folder, 30000);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 0u);
  // The copy must match byte for byte. It is read while it runs, and it has to be read now, since
  // it deletes itself once closed.
  ASSERT_EQ(ReadWholeFile(copy), ReadWholeFile(SetupProgram())) << "no copy of the setup in " << temporary;

  // The first setup has already ended and the test holds no handle to its child, so the copy is
  // found by its path.
  DWORD id = WaitForProcessOf(copy, 20000);
  ASSERT_NE(id, 0u) << "the copy was not started";
  // The rights match what follows: querying and reading memory for CommandLineOf, and SYNCHRONIZE
  // for waiting on the exit.
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, id);
  ASSERT_NE(process, nullptr);
  std::wstring line = CommandLineOf(process);
  EXPECT_EQ(Argv(line), (std::vector<std::wstring>{Wide(copy), L"--uninstall-from", Wide(folder)}))
      << Narrow(line.c_str());
  HWND window = FindSetupWindow(id, 20000);
  ASSERT_NE(window, nullptr) << "the copy's window did not open";
  CloseAndExpectZero(window, process);
  CloseHandle(process);
  // The copy in removal mode keeps no log, and deletes itself about two seconds after its end.
  for (int i = 0; i < 300 && FileExists(copy); i++) Sleep(50);
  EXPECT_FALSE(FileExists(copy)) << "the temporary copy did not delete itself";
  EXPECT_FALSE(FileExists(temporary + "\\KerbwickSetup.log"));
  // The folder's log holds the relaunch line alone, so the copy did not write into the original
  // folder's log either.
  EXPECT_EQ(Lines(ReadWholeFile(folder + "\\KerbwickSetup.log")), std::vector<std::string>{"mode: uninstall relaunch"});
}

}  // namespace

TEST(UninstallRelaunch, StartsTheTemporaryCopyWithTheFolder) {
  std::string folder = SetupFolder("uninstall");
  ExpectRelaunch(folder);
}

// The setup at a drive's root: "R:\" must reach the copy as it is, not as "R:\\" or "R:"".
TEST(UninstallRelaunch, StartsTheCopyFromADrivesRoot) {
  const char* drive = getenv("KERBWICK_TEST_DRIVE");
  // Skipped rather than failed, so the test program can also be run by hand without a mapped
  // drive.
  if (drive == nullptr) GTEST_SKIP() << "no test drive: KERBWICK_TEST_DRIVE is not set (CTest maps R: and sets it)";
  ASSERT_TRUE(FileExists(std::string(drive) + "\\")) << "the test drive " << drive << " is not mapped";
  std::string root = std::string(drive) + "\\";
  // A drive's root is no fresh scratch folder, so a log from an earlier run is removed before the
  // log is compared.
  DeleteFileW(Wide(root + "KerbwickSetup.log").c_str());
  ASSERT_TRUE(CopyInto(SetupProgram(), root));
  // A fatal failure in the helper returns only from the helper, so the two deletions below still
  // tidy the root.
  ExpectRelaunch(root);
  DeleteFileW(Wide(root + "KerbwickSetup.exe").c_str());
  DeleteFileW(Wide(root + "KerbwickSetup.log").c_str());
}

TEST(UninstallRelaunch, AFailedCopyStartsNothing) {
  std::string folder = SetupFolder("uninstall-fails");
  std::string temporary = ScratchFolder("uninstall-fails-temp");
  // A folder where the copy would go: the copy fails.
  MakeFolders(temporary + "\\KerbwickUninstall.exe");
  ScopedVariable tmp(L"TMP", temporary.c_str()), temp(L"TEMP", temporary.c_str());
  ChildResult result = RunChild(folder + "\\KerbwickSetup.exe", "--uninstall", folder, 30000);
  ASSERT_TRUE(result.started);
  // The setup ends with 0 even though the copy failed, so the exit code does not tell the two
  // outcomes apart; the process searches below do.
  EXPECT_EQ(result.exitCode, 0u);
  // Gives a process started by mistake half a second to show up before its absence is taken as
  // proof.
  Sleep(500);
  EXPECT_EQ(FindProcessOf(temporary + "\\KerbwickUninstall.exe"), 0u);
  EXPECT_EQ(FindProcessOf(folder + "\\KerbwickSetup.exe"), 0u);
}

// ---- The window

TEST(SetupWindow, OpensWithItsClassTitleStylesPlaceAndIcons) {
  std::string folder = SetupFolder("window");
  MakeFolders(folder + "\\setup");
  ASSERT_TRUE(WriteWholeFile(folder + "\\setup\\kwsetup.py", "#\n"));
  ASSERT_TRUE(WriteWholeFile(folder + "\\KerbwickSetup.exe.old", "left by an icon update"));
  Started setup = Start(folder + "\\KerbwickSetup.exe", "", folder);
  ASSERT_NE(setup.process, nullptr);
  HWND window = FindSetupWindow(setup.id, 30000);
  ASSERT_NE(window, nullptr);

  wchar_t title[128] = {};
  GetWindowTextW(window, title, 128);
  EXPECT_STREQ(title, L"The Quimbles Kerbwick - PC Setup");
  LONG style = GetWindowLongW(window, GWL_STYLE);
  // Masking first leaves other style bits free to vary; the next check demands that the window can
  // be neither resized nor maximized.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  // At 96 DPI the UI scale is 1.3: a client of 1040 x 728, the window centred in the work area.
  RECT client = {}, rect = {}, work = {};
  GetClientRect(window, &client);
  // 1040 x 728 is 800 x 560 times 1.3, so the expected numbers hold only at 96 DPI.
  EXPECT_EQ(client.right, 1040);
  EXPECT_EQ(client.bottom, 728);
  GetWindowRect(window, &rect);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Centring compares the margins on opposite sides. An odd remainder cannot be split evenly: 321
  // spare pixels give 160 and 161, hence the tolerance of 1.
  EXPECT_LE(std::abs((rect.left - work.left) - (work.right - rect.right)), 1);
  EXPECT_LE(std::abs((rect.top - work.top) - (work.bottom - rect.bottom)), 1);
  // The leftover must be gone by the time the window is visible, since it is checked before
  // closing.
  EXPECT_FALSE(FileExists(folder + "\\KerbwickSetup.exe.old"));
  CloseAndExpectZero(window, setup.process);
  CloseHandle(setup.process);
}

TEST(SetupWindow, ChoosesTheFirstPageByWhatLiesBesideIt) {
  struct Case {
    const char* name;
    bool script;
    bool game;
    const char* arguments;
    std::vector<std::string> log;
  };
  const std::string alone =
      "This KerbwickSetup.exe is on its own: its setup folder is not next to it. Run Kerbwick-1.0-Setup.exe from the "
      "download page, or unzip the whole Kerbwick-1.0-Windows.zip and start Kerbwick.exe.";
  // Shows what outranks what: a source named on the command line leads to page 0 even with the
  // game installed, and a missing script leads to page 7 even with the game there. With
  // --uninstall-from beside --uninstall, the started process shows the window itself instead of
  // relaunching. An empty log list means that no log file may exist.
  const Case cases[] = {
      {"page-choose", true, false, "", {"mode: window", "first page: 0 (Choose your copy)"}},
      {"page-installed", true, true, "--first-run", {"mode: window", "first page: 1 (Installed)"}},
      {"page-source", true, true, "\"D:\\not a copy\"", {"mode: window", "first page: 0 (Choose your copy)"}},
      {"page-alone", false, true, "", {"mode: window", alone, "first page: 7 (Setup folder missing)"}},
      {"page-remove", true, true, "--uninstall --uninstall-from \"C:\\Games\\The Quimbles Kerbwick\"", {}},
  };
  for (const Case& c : cases) {
    std::string folder = SetupFolder(c.name);
    if (c.script) {
      MakeFolders(folder + "\\setup");
      ASSERT_TRUE(WriteWholeFile(folder + "\\setup\\kwsetup.py", "#\n"));
    }
    if (c.game) {
      MakeFolders(folder + "\\Game Data");
      ASSERT_TRUE(WriteWholeFile(folder + "\\Game Data\\default.xbe", "XBEH"));
    }
    Started setup = Start(folder + "\\KerbwickSetup.exe", c.arguments, folder);
    ASSERT_NE(setup.process, nullptr);
    // Searched by the id of the process just started, so a window opened by some other copy would
    // not satisfy the case.
    HWND window = FindSetupWindow(setup.id, 30000);
    ASSERT_NE(window, nullptr) << c.name;
    CloseAndExpectZero(window, setup.process);
    CloseHandle(setup.process);
    std::string log = ReadWholeFile(folder + "\\KerbwickSetup.log");
    EXPECT_EQ(Lines(log), c.log) << c.name;
    // An empty log file would also split into no lines, so its absence needs a check of its own.
    if (c.log.empty()) EXPECT_FALSE(FileExists(folder + "\\KerbwickSetup.log")) << c.name;
  }
}

// ---- The installer build

// A setup whose own file carries the program's payload opens the install-folder page; one with the
// host only in a sub-folder of its payload, or none, is a plain setup (here without its setup folder).
TEST(InstallerBuild, OpensTheInstallFolderPageOnlyWithTheHostAtThePayloadsTop) {
  std::string fixtures = KERBWICK_COPY_FIXTURES;
  // The build passes these paths with forward slashes; they are turned round before file names are
  // joined on with backslashes.
  std::replace(fixtures.begin(), fixtures.end(), '/', '\\');
  std::string installer = KERBWICK_INSTALLER_BUILD;
  std::replace(installer.begin(), installer.end(), '/', '\\');
  const std::vector<std::string> installPage = {"mode: window", "first page: 5 (Install into a folder)"};
  const std::vector<std::string> plain = {
      "mode: window",
      "This KerbwickSetup.exe is on its own: its setup folder is not next to it. Run Kerbwick-1.0-Setup.exe from the "
      "download page, or unzip the whole Kerbwick-1.0-Windows.zip and start Kerbwick.exe.",
      "first page: 7 (Setup folder missing)"};
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> log;
  };
  std::vector<Case> cases = {
      {"installer-small", fixtures + "\\small.exe", installPage},
      {"installer-zip-a", fixtures + "\\infozip.exe", installPage},
      {"installer-host-in-folder", fixtures + "\\host-in-folder.exe", plain},
      {"installer-plain", SetupProgram(), plain},
  };
  // A missing build counts as a failure but does not stop the test, so the fixture cases still
  // run.
  if (FileExists(installer)) {
    cases.push_back({"installer-build", installer, installPage});
  } else {
    ADD_FAILURE() << "no installer build at " << installer << ": scripts/build.sh makes it after both Windows builds";
  }
  for (const Case& c : cases) {
    std::string folder = ScratchFolder(c.name);
    // Every case runs under the same installer name, so only the contents of the file can account
    // for a different first page.
    std::string program = folder + "\\Kerbwick-1.0-Setup.exe";
    ASSERT_TRUE(WriteWholeFile(program, ReadWholeFile(c.program))) << c.name;
    Started setup = Start(program, "", folder);
    ASSERT_NE(setup.process, nullptr) << c.name;
    HWND window = FindSetupWindow(setup.id, 30000);
    ASSERT_NE(window, nullptr) << c.name;
    CloseAndExpectZero(window, setup.process);
    CloseHandle(setup.process);
    EXPECT_EQ(Lines(ReadWholeFile(folder + "\\KerbwickSetup.log")), c.log) << c.name;
  }
}

// ---- The host's first run

TEST(HostFirstRun, TheHostWithoutTheGameStartsTheSetupsWindow) {
  std::string host = KERBWICK_HOST_PROGRAM;
  if (!FileExists(host)) {
    GTEST_SKIP() << "no Kerbwick.exe at " << host << ": build the windows-x86 preset (scripts/build.sh builds both)";
  }
  std::string folder = SetupFolder("first-run");
  ASSERT_TRUE(CopyInto(host, folder));
  // Started without pipes: the setup it starts keeps copies of the host's standard handles under Wine.
  Started started = Start(folder + "\\Kerbwick.exe", "", folder);
  ASSERT_NE(started.process, nullptr);
  // The host must end by itself with 0 after handing over; nothing here closes it.
  EXPECT_EQ(WaitForExit(started.process, 60000), 0);
  CloseHandle(started.process);
  std::string hostLog = ReadWholeFile(folder + "\\Kerbwick.log");
  EXPECT_NE(hostLog.find("the game's files are not installed yet: KerbwickSetup.exe started"), std::string::npos)
      << hostLog;

  DWORD id = WaitForProcessOf(folder + "\\KerbwickSetup.exe", 20000);
  ASSERT_NE(id, 0u) << "the setup is not running";
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, id);
  ASSERT_NE(process, nullptr);
  // Exactly two words are expected, so the host passes --first-run and no further argument.
  EXPECT_EQ(Argv(CommandLineOf(process)),
            (std::vector<std::wstring>{Wide(folder + "\\KerbwickSetup.exe"), L"--first-run"}));
  HWND window = FindSetupWindow(id, 30000);
  ASSERT_NE(window, nullptr) << "the setup's window did not open";
  CloseAndExpectZero(window, process);
  CloseHandle(process);
  std::vector<std::string> log = Lines(ReadWholeFile(folder + "\\KerbwickSetup.log"));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "mode: window");
  // The folder holds the two programs but no setup script, so even a first run opens the page for
  // the missing setup folder.
  EXPECT_EQ(log[2], "first page: 7 (Setup folder missing)");
}
