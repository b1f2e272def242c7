// Stands in for Kerbwick.exe when the setup's Play starts it: writes its command line and current
// folder to started.txt beside itself, and ends.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  wchar_t* slash = wcsrchr(path, L'\\');
  if (slash != nullptr) wcscpy(slash + 1, L"started.txt");
  wchar_t current[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, current);
  FILE* out = _wfopen(path, L"w");
  if (out == nullptr) return 1;
  fwprintf(out, L"%ls\n%ls\n", GetCommandLineW(), current);
  fclose(out);
  return 0;
}
