// Holds a file open with no sharing, as a running game holds its program, until it is ended (at most
// a minute): file_holder PATH READY_PATH. READY_PATH is written once the file is held.
#include <windows.h>

int wmain(int count, wchar_t** words) {
  if (count != 3) return 2;
  HANDLE held = CreateFileW(words[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = CreateFileW(words[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  Sleep(60000);
  CloseHandle(held);
  return 0;
}
