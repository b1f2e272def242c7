// A program built exactly like Kerbwick.exe whose main routine does one kernel thing a test asks for,
// for what stops the whole program.
//   handles   allocate event handles until the table is full: the next one is fatal
#include "guest_thread.h"
#include "kernel_object_exports.h"
#include "log.h"
#include "platform.h"
#include "process_frame.h"
#include "string_routines.h"

int HostMain(int count, char** words) {
  if (count < 2) return 10;
  char path[1100];
  StrFormat(path, sizeof(path), "%s/Kerbwick.log", ProgramFolder());
  OpenLog(path);
  InitMainGuestThread();
  if (StrCompare(words[1], "handles") == 0) {
    uint32_t handle = 0;
    uint32_t made = 0;
    while (made < 4095 && NtCreateEvent(&handle, nullptr, 0, 0) == 0) made++;
    LogMessage(kLogInfo, "probe: %u handles, the last %x", made, handle);
    NtCreateEvent(&handle, nullptr, 0, 0);
    LogMessage(kLogInfo, "probe: the table did not fill");
    return 0;
  }
  return 10;
}
