// Reads hd_status.txt over and over, as the host does (the first 4095 bytes, read, write and delete
// sharing), while another process rewrites it, until STOP_PATH appears: hd_status_reader FILE STOP_PATH.
// Prints "reads R missing M partial P" and, for the first partial text, the text; a text is whole
// when it ends with a "pid=" line and holds a "state=" line.
#include <windows.h>

#include <stdio.h>

#include <string>

int wmain(int count, wchar_t** words) {
  if (count != 3) return 2;
  unsigned reads = 0, missing = 0, partial = 0;
  std::string firstPartial;
  // Bounded: a writer that never ends the run stops it after two minutes.
  ULONGLONG until = GetTickCount64() + 120000;
  while (GetFileAttributesW(words[2]) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < until) {
    HANDLE file = CreateFileW(words[1],
                              GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr,
                              OPEN_EXISTING,
                              0,
                              nullptr);
    reads++;
    if (file == INVALID_HANDLE_VALUE) {
      missing++;
      continue;
    }
    char text[4096];
    DWORD got = 0, read = 0;
    while (got < 4095 && ReadFile(file, text + got, 4095 - got, &read, nullptr) && read > 0) got += read;
    CloseHandle(file);
    std::string seen(text, got);
    size_t pid = seen.rfind("\npid=");
    bool whole = seen.compare(0, 6, "state=") == 0 || seen.find("\nstate=") != std::string::npos;
    whole = whole && pid != std::string::npos && seen.back() == '\n' && seen.find('\n', pid + 1) == seen.size() - 1;
    if (!whole && partial++ == 0) firstPartial = seen;
  }
  printf("reads %u missing %u partial %u\n%s", reads, missing, partial, firstPartial.c_str());
  return 0;
}
