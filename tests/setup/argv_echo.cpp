// Prints the arguments that the runtime's start-up hands to wmain, in UTF-8, one a line: how a
// program built with the usual runtime reads a command line the setup made.
#include <windows.h>

#include <string>

int wmain(int count, wchar_t** words) {
  std::string out;
  for (int i = 1; i < count; i++) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, words[i], -1, nullptr, 0, nullptr, nullptr);
    std::string word(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, words[i], -1, word.data(), bytes, nullptr, nullptr);
    out += word + "\n";
  }
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), (DWORD)out.size(), &written, nullptr);
  return 0;
}
