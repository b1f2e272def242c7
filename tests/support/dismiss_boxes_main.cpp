// Dismisses message boxes in this Wine prefix as a user would: finds each "#32770" window and posts
// OK to it. Runs until the given number of seconds has passed, printing each box's text.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "child_process.h"

int main(int argc, char** argv) {
  unsigned seconds = argc > 1 ? (unsigned)atoi(argv[1]) : 30;
  std::vector<void*> seen;
  for (unsigned waited = 0; waited < seconds * 1000; waited += 100) {
    for (const std::string& text : DismissMessageBoxes(0, &seen)) {
      printf("dismissed a message box: %s\n", text.c_str());
      fflush(stdout);
    }
    Sleep(100);
  }
  return 0;
}
