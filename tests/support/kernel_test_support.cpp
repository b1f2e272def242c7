/*
 * Sets up the process once, then lets tests start guest threads, wait on handles and read the log.
 * KernelReady comes first because it sets the path LogMark and LogSince read. A test takes a mark,
 * acts, then reads what was appended.
 */
#include "kernel_test_support.h"

#include <mutex>

#include "child_process.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

static std::string gLogPath;

// Passed as the system routine, it receives the test's routine and context and makes the plain
// call.
static void KW_STDCALL RunTestRoutine(void* startRoutine, void* startContext) {
  ((TestRoutine)startRoutine)(startContext);
}

void KernelReady() {
  static std::once_flag once;
  std::call_once(once, [] {
    GlobalLockInit();
    TlsSlotAllocate();
    InitMainGuestThread();
    std::string folder = ScratchFolderForProgram("kernel");  // the log stays open
    gLogPath = folder + "\\Kerbwick.log";
    std::string slashed = gLogPath;
    for (char& c : slashed) c = c == '\\' ? '/' : c;
    OpenLog(slashed.c_str());
  });
}

size_t LogMark() { return ReadWholeFile(gLogPath).size(); }

std::string LogSince(size_t mark) {
  std::string log = ReadWholeFile(gLogPath);
  // A mark at or past the end gives an empty string; substr would throw beyond it.
  return mark < log.size() ? log.substr(mark) : std::string();
}

uint32_t StartTestThread(TestRoutine routine, void* context, bool suspended, uint32_t tlsSize, uint32_t* threadId,
                         uint32_t stackSize) {
  uint32_t handle = 0;
  PsCreateSystemThreadEx(
      &handle, 0, stackSize, tlsSize, threadId, (void*)routine, context, suspended ? 1 : 0, 0, RunTestRoutine);
  return handle;
}

// Negative means relative, in 100 ns units: 50 ms gives -500000. Widening before negating avoids
// unsigned wrap.
int64_t RelativeMs(uint32_t milliseconds) { return -(int64_t)milliseconds * 10000; }

uint32_t WaitHandle(uint32_t handle, uint32_t milliseconds) {
  int64_t timeout = RelativeMs(milliseconds);
  return NtWaitForSingleObject(handle, 0, &timeout);
}

void* ExecutableCopy(const uint8_t* code, uint32_t length) {
  // The code must fit in these 4096 bytes; a failed reservation returns null.
  uint8_t* page = (uint8_t*)VmReserve(nullptr, 4096, kVmExecuteReadWrite);
  if (page != nullptr) MemCopy(page, code, length);
  return page;
}
