// Stands in for the embeddable Python's python.exe in the fixture archive. It records how it was
// started into python_record.txt in its current folder (the command line, argv as the runtime parses
// it, the folder, the two variables, its standard handles), fails as Python would when its ._pth
// file does not name Lib\site-packages or a library's files are missing, and then plays the script
// file (the word after "-u -X utf8") as a scenario, one command a line:
//   write TEXT        one write of TEXT (\r, \n, \\ and \xHH read as bytes)
//   split N TEXT      TEXT in writes of N bytes
//   long N C          a line of N bytes C, then CR LF
//   sleep MS
//   grandchild MS     starts itself with --grandchild MS (inheriting its handles, as a subprocess
//                     would), whose id goes to grandchild_pid.txt; its own id to child_pid.txt
//   exit CODE
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), out.data(), bytes, nullptr, nullptr);
  return out;
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

std::wstring OwnPath() {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::wstring(self, length);
}

std::string Variable(const wchar_t* name) {
  wchar_t value[512];
  DWORD length = GetEnvironmentVariableW(name, value, 512);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return "(none)";
  return Utf8(std::wstring(value, length < 512 ? length : 0));
}

std::string HandleKind(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return "none";
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: return "pipe";
    case FILE_TYPE_DISK: return "file";
    case FILE_TYPE_CHAR: return "console";
  }
  return "other";
}

void WriteFileText(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
  CloseHandle(file);
}

std::string ReadFileText(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string text(1 << 20, '\0');
  DWORD read = 0;
  ReadFile(file, text.data(), (DWORD)text.size(), &read, nullptr);
  CloseHandle(file);
  text.resize(read);
  return text;
}

void Out(const std::string& bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), (DWORD)bytes.size(), &written, nullptr);
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    if (next == 'r')
      out += '\r';
    else if (next == 'n')
      out += '\n';
    else if (next == 'x' && i + 2 < text.size()) {
      out += (char)strtol(text.substr(i + 1, 2).c_str(), nullptr, 16);
      i += 2;
    } else
      out += next;
  }
  return out;
}

// Python's own refusal when its path file or a library is missing.
bool EnvironmentComplete(const std::wstring& home) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((home + L"\\python3*._pth").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  if (ReadFileText(home + L"\\" + found.cFileName).find("Lib\\site-packages\r\n") == std::string::npos) return false;
  for (const wchar_t* library : {L"numpy", L"PIL", L"scipy"}) {
    if (GetFileAttributesW((home + L"\\Lib\\site-packages\\" + library + L"\\__init__.py").c_str()) ==
        INVALID_FILE_ATTRIBUTES) {
      return false;
    }
  }
  return true;
}

}  // namespace

int wmain(int count, wchar_t** words) {
  if (count == 3 && std::wstring(words[1]) == L"--grandchild") {
    WriteFileText(L"grandchild_pid.txt", std::to_string(GetCurrentProcessId()));
    Sleep((DWORD)_wtoi(words[2]));
    return 0;
  }
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::string record = "command line: " + Utf8(GetCommandLineW()) + "\n";
  for (int i = 0; i < count; i++) record += "argv: " + Utf8(words[i]) + "\n";
  record += "current folder: " + Utf8(folder) + "\n";
  record += "PYTHONIOENCODING: " + Variable(L"PYTHONIOENCODING") + "\n";
  record += "PYTHONUNBUFFERED: " + Variable(L"PYTHONUNBUFFERED") + "\n";
  record += "stdin: " + HandleKind(STD_INPUT_HANDLE) + "\n";
  record += "stdout: " + HandleKind(STD_OUTPUT_HANDLE) + "\n";
  record += "stderr: " + HandleKind(STD_ERROR_HANDLE) + "\n";
  WriteFileText(L"python_record.partial", record);
  MoveFileExW(L"python_record.partial", L"python_record.txt", MOVEFILE_REPLACE_EXISTING);
  WriteFileText(L"child_pid.txt", std::to_string(GetCurrentProcessId()));

  if (!EnvironmentComplete(Folder(OwnPath()))) {
    std::string refusal = "ModuleNotFoundError: No module named 'numpy'\r\n";
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), refusal.data(), (DWORD)refusal.size(), nullptr, nullptr);
    return 1;
  }
  // The script: the word after "-u -X utf8".
  std::wstring script;
  for (int i = 1; i + 3 < count; i++) {
    if (std::wstring(words[i]) == L"-u" && std::wstring(words[i + 1]) == L"-X" &&
        std::wstring(words[i + 2]) == L"utf8") {
      script = words[i + 3];
    }
  }
  std::string scenario = ReadFileText(script);
  size_t at = 0;
  while (at < scenario.size()) {
    size_t end = scenario.find('\n', at);
    if (end == std::string::npos) end = scenario.size();
    std::string line = scenario.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t blank = line.find(' ');
    std::string command = line.substr(0, blank), rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (command == "write") {
      Out(Unescape(rest));
    } else if (command == "split") {
      size_t piece = strtoul(rest.c_str(), nullptr, 10);
      std::string text = Unescape(rest.substr(rest.find(' ') + 1));
      for (size_t i = 0; i < text.size(); i += piece) {
        Out(text.substr(i, piece));
        Sleep(2);
      }
    } else if (command == "long") {
      size_t length = strtoul(rest.c_str(), nullptr, 10);
      Out(std::string(length, rest[rest.find(' ') + 1]) + "\r\n");
    } else if (command == "sleep") {
      Sleep((DWORD)strtoul(rest.c_str(), nullptr, 10));
    } else if (command == "grandchild") {
      std::wstring line = L"\"" + OwnPath() + L"\" --grandchild " + std::wstring(rest.begin(), rest.end());
      STARTUPINFOW startup = {};
      startup.cb = sizeof(startup);
      PROCESS_INFORMATION process = {};
      if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
      }
    } else if (command == "exit") {
      return atoi(rest.c_str());
    }
  }
  return 0;
}
