// Stands in for python\python.exe beside the setup: records how it was started (its command line,
// its current folder, the Python variables of its environment) in recorder_record.txt beside
// itself (whole, by a rename), adds a line to recorder_starts.txt, then sleeps and ends with the
// code that recorder_plan.txt ("milliseconds code") asks for.
#include <windows.h>

#include <string>

// The folder is taken from the program's own module path, not from the current folder, so the
// files land beside the program wherever it was started. Both slash kinds count as the separator:
// C:\a\python.exe with x.txt gives C:\a\x.txt.
static std::wstring Beside(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self, length);
  return folder.substr(0, folder.find_last_of(L"\\/")) + L"\\" + name;
}

// Converts in two calls: the first, without a buffer, returns the byte count, the second fills a
// string of that size. The length is passed explicitly, so no terminator is counted.
static std::string Utf8(const std::wstring& text) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), out.data(), bytes, nullptr, nullptr);
  return out;
}

// A value of 512 or more characters is recorded as empty, because the call then returns the size
// it needs instead of the count it copied.
static std::wstring Variable(const wchar_t* name) {
  wchar_t value[512];
  DWORD length = GetEnvironmentVariableW(name, value, 512);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return L"(none)";
  return std::wstring(value, length < 512 ? length : 0);
}

// Appending opens or creates the file and adds at its end, otherwise an old file is emptied first.
// If the file can't be opened the text is dropped, and the program still goes on to its sleep and
// exit code.
static void Write(const std::wstring& path, const std::string& text, bool append) {
  HANDLE file = CreateFileW(path.c_str(),
                            append ? FILE_APPEND_DATA : GENERIC_WRITE,
                            FILE_SHARE_READ,
                            nullptr,
                            append ? OPEN_ALWAYS : CREATE_ALWAYS,
                            0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
  CloseHandle(file);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::string record = "command line: " + Utf8(GetCommandLineW()) + "\n" + "current folder: " + Utf8(folder) + "\n" +
                       "PYTHONIOENCODING: " + Utf8(Variable(L"PYTHONIOENCODING")) + "\n" +
                       "PYTHONUNBUFFERED: " + Utf8(Variable(L"PYTHONUNBUFFERED")) + "\n";
  Write(Beside(L"recorder_record.partial"), record, false);
  MoveFileExW(
      Beside(L"recorder_record.partial").c_str(), Beside(L"recorder_record.txt").c_str(), MOVEFILE_REPLACE_EXISTING);
  // Adds one line per start, so the lines count the starts while the record describes the latest
  // one.
  Write(Beside(L"recorder_starts.txt"), "start\n", true);

  // Without a plan file both stay 0: no sleep, and exit code 0.
  unsigned sleepMs = 0, code = 0;
  HANDLE plan = CreateFileW(
      Beside(L"recorder_plan.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (plan != INVALID_HANDLE_VALUE) {
    // Reading one byte less than the zeroed buffer holds keeps a final zero, which stops the digit
    // loops below. "1500 3" gives 1500 ms and code 3, "1500" alone gives code 0.
    char text[64] = {};
    DWORD read = 0;
    ReadFile(plan, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(plan);
    const char* at = text;
    while (*at >= '0' && *at <= '9') sleepMs = sleepMs * 10 + (unsigned)(*at++ - '0');
    while (*at == ' ') at++;
    while (*at >= '0' && *at <= '9') code = code * 10 + (unsigned)(*at++ - '0');
  }
  Sleep(sleepMs);
  return (int)code;
}
