/*
 * Converts text between UTF-8 and UTF-16 in buffers the caller owns, with host paths first
 * rewritten to Windows form in a narrow buffer.
 */
#include "platform_wide.h"

#include <windows.h>

#include "runtime/host_paths.h"
#include "runtime/platform_rules.h"

int Utf8ToWide(const char* text, wchar_t* out, uint32_t outChars) {
  if (outChars == 0) return 0;
  // A length of -1 includes the terminator, so a successful result is already terminated.
  if (MultiByteToWideChar(CP_UTF8, 0, text, -1, out, (int)outChars) > 0) return 1;
  out[0] = 0;
  return 0;
}

int HostPathToWide(const char* path, wchar_t* out, uint32_t outChars, uint32_t maxBytes) {
  char narrow[kWindowsPathBufferChars];
  HostPathToWindows(narrow, sizeof(narrow), path, maxBytes);
  return Utf8ToWide(narrow, out, outChars);
}

int WideToUtf8(const wchar_t* text, char* out, uint32_t size) {
  if (size == 0) return 0;
  if (WideCharToMultiByte(CP_UTF8, 0, text, -1, out, (int)size, nullptr, nullptr) > 0) return 1;
  out[0] = 0;
  return 0;
}
