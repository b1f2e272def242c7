#include "child_process.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace {

struct BoxSearch {
  DWORD processId;
  std::vector<HWND> boxes;
};

}  // namespace

static BOOL CALLBACK CollectBox(HWND window, LPARAM parameter) {
  BoxSearch* search = (BoxSearch*)parameter;
  wchar_t className[64];
  if (!GetClassNameW(window, className, 64) || lstrcmpW(className, L"#32770") != 0) return TRUE;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (search->processId == 0 || owner == search->processId) search->boxes.push_back(window);
  return TRUE;
}

// The message boxes of the process (0: of any) not yet in alreadySeen, which they are added to.
static std::vector<HWND> NewMessageBoxes(unsigned processId, std::vector<void*>* alreadySeen) {
  BoxSearch search{processId, {}};
  EnumWindows(CollectBox, (LPARAM)&search);
  std::vector<HWND> boxes;
  for (HWND box : search.boxes) {
    // A box is shown only once its text and buttons exist: until then, look again later.
    if (!IsWindowVisible(box)) continue;
    // OK is posted: the box may still be there at the next look.
    if (alreadySeen != nullptr) {
      bool seen = false;
      for (void* window : *alreadySeen) seen |= window == (void*)box;
      if (seen) continue;
      alreadySeen->push_back(box);
    }
    boxes.push_back(box);
  }
  return boxes;
}

// Posts OK to the box and returns its text.
static std::string AnswerMessageBox(HWND box) {
  wchar_t text[4096];
  text[0] = 0;
  GetDlgItemTextW(box, 0xFFFF, text, 4096);  // the message box's static text
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return Narrow(text);
}

std::vector<std::string> DismissMessageBoxes(unsigned processId, std::vector<void*>* alreadySeen) {
  std::vector<std::string> texts;
  for (HWND box : NewMessageBoxes(processId, alreadySeen)) texts.push_back(AnswerMessageBox(box));
  return texts;
}

bool ReadChildMemory(void* process, unsigned address, void* out, size_t size) {
  SIZE_T read = 0;
  return ReadProcessMemory((HANDLE)process, (const void*)(uintptr_t)address, out, size, &read) && read == size;
}

ChildResult RunChild(const std::string& program, const std::string& arguments, const std::string& folder,
                     unsigned timeoutMs, const ChildWatcher& watch) {
  ChildResult result;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  std::wstring line = Wide("\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments));
  std::wstring workFolder = Wide(folder);
  BOOL started = CreateProcessW(Wide(program).c_str(),
                                line.data(),
                                nullptr,
                                nullptr,
                                TRUE,
                                0,
                                nullptr,
                                workFolder.empty() ? nullptr : workFolder.c_str(),
                                &startup,
                                &process);
  CloseHandle(writeEnd);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    CloseHandle(readEnd);
    return result;
  }
  result.started = true;

  std::string output;
  std::thread reader([&] {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0) output.append(buffer, read);
  });

  DWORD waited = 0;
  std::vector<void*> boxesSeen;
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    std::vector<HWND> boxes = NewMessageBoxes(process.dwProcessId, &boxesSeen);
    if (watch && watch(process.hProcess)) {
      result.stoppedByWatcher = true;
      TerminateProcess(process.hProcess, 0xDEAD);
      WaitForSingleObject(process.hProcess, 5000);
      break;
    }
    for (HWND box : boxes) result.boxTexts.push_back(AnswerMessageBox(box));
    waited += 50;
    if (waited >= timeoutMs) {
      result.timedOut = true;
      TerminateProcess(process.hProcess, 0xDEAD);
      WaitForSingleObject(process.hProcess, 5000);
      break;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  result.exitCode = code;
  reader.join();
  CloseHandle(readEnd);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.output = output;
  return result;
}

std::string FolderOfThisProgram() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::string text = Narrow(std::wstring(path, length).c_str());
  size_t slash = text.find_last_of("\\/");
  return slash == std::string::npos ? "." : text.substr(0, slash);
}

bool CopyInto(const std::string& file, const std::string& folder) {
  size_t slash = file.find_last_of("\\/");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  return CopyFileW(Wide(file).c_str(), Wide(folder + "\\" + name).c_str(), FALSE) != 0;
}

std::string ReadWholeFile(const std::string& path) {
  HANDLE file = CreateFileW(Wide(path).c_str(),
                            GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr,
                            OPEN_EXISTING,
                            0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string content;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) content.append(buffer, read);
  CloseHandle(file);
  return content;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, content.data(), (DWORD)content.size(), &written, nullptr) && written == content.size();
  CloseHandle(file);
  return ok;
}

bool FileExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }
