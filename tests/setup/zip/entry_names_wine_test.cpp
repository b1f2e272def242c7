// The device part of the name rule against Windows' own answer (Wine's): a name that the rule lets
// through must not turn into a device path when it is made full inside a folder, and one it skips as
// a device must.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "zip/entry_names.h"

TEST(EntryNamesUnderWine, DevicesAreTheOnesWindowsOpens) {
  const char* names[] = {"NUL",       "nul",   "aux.py", "AUX.tar.gz", "Con",         "prn.txt",      "COM1",
                         "com9.log",  "LPT1",  "lpt9.",  "NUL .txt",   "clock$",      "nullable.txt", "console.py",
                         "auxiliary", "COM10", "LPT",    "COMA",       "xnul",        "nul_.txt",     "readme.txt",
                         "COM0",      "LPT0",  "conin$", "CONOUT$",    "conout$.txt", "CONIN",        "com9 .txt"};
  for (const char* name : names) {
    std::wstring path = L"C:\\kerbwick-names\\";
    for (const char* c = name; *c; c++) path += (wchar_t)(unsigned char)*c;
    wchar_t full[MAX_PATH];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    ASSERT_GT(length, 0u) << name;
    bool device = wcsncmp(full, L"\\\\.\\", 4) == 0;
    EXPECT_EQ(!EntryNameWritable(name), device) << name << " is made " << std::string(full, full + wcslen(full));
  }
}
