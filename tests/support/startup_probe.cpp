// A program built like Kerbwick.exe whose main routine runs one piece of the host's start that the
// host itself cannot show yet, so the tests can watch it from outside:
//   read-key KEY          prints "result R value [V]" for SettingsReadKey
//   write-key KEY VALUE   prints "result R" for SettingsWriteKey
//   write-threads N T     N threads each write their own key T times at once, then "done"
//   test-run N [F]        the --seconds timer of N seconds on an otherwise idle host, after F
//                         pictures counted as the render thread counts them
#include "graphics/software/render_statistics.h"
#include "probe_number.h"
#include "runtime/host_options.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/process_frame.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "start/game_start.h"

static void Print(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
static void Print(const char* format, ...) {
  char text[1400];
  va_list args;
  va_start(args, format);
  uint32_t length = StrFormatV(text, sizeof(text), format, args);
  va_end(args);
  WriteStandardOutput(text, length < sizeof(text) ? length : sizeof(text) - 1);
}

static std::atomic<uint32_t> gWritesPerThread;
static std::atomic<uint32_t> gThreadsDone;
static std::atomic<uint32_t> gWriteFailures;

static void WriteOwnKey(void* argument) {
  char key[32];
  StrFormat(key, sizeof(key), "thread_%u", (uint32_t)(uintptr_t)argument);
  uint32_t writes = gWritesPerThread.load();
  for (uint32_t i = 1; i <= writes; i++) {
    char value[16];
    StrFormat(value, sizeof(value), "%u", i);
    if (SettingsWriteKey(key, value) != kFileOk) gWriteFailures.fetch_add(1);
  }
  GlobalLockEnter();
  gThreadsDone.fetch_add(1);
  GlobalCondWakeAll();
  GlobalLockLeave();
}

int HostMain(int count, char** words) {
  if (count < 3) return 10;
  const char* action = words[1];
  if (StrCompare(action, "read-key") == 0) {
    char value[256];
    FileResult result = SettingsReadKey(words[2], value, sizeof(value));
    Print("result %u value [%s]\n", (uint32_t)result, value);
    return 0;
  }
  if (StrCompare(action, "write-key") == 0 && count > 3) {
    Print("result %u\n", (uint32_t)SettingsWriteKey(words[2], words[3]));
    return 0;
  }
  if (StrCompare(action, "write-threads") == 0 && count > 3) {
    uint32_t threads = ParseNumber(words[2]);
    gWritesPerThread.store(ParseNumber(words[3]));
    for (uint32_t i = 0; i < threads; i++) StartThread(WriteOwnKey, (void*)(uintptr_t)i, 65536);
    GlobalLockEnter();
    while (gThreadsDone.load() < threads) GlobalCondWait(-1);
    GlobalLockLeave();
    Print("done, %u failed\n", gWriteFailures.load());
    return 0;
  }
  if (StrCompare(action, "test-run") == 0) {
    char path[kHostPathBufferChars];
    StrFormat(path, sizeof(path), "%s/Kerbwick.log", ProgramFolder());
    OpenLog(path);
    gHostOptions.testRunSeconds = ParseNumber(words[2]);
    uint32_t frames = count > 3 ? ParseNumber(words[3]) : 0;
    for (uint32_t i = 0; i < frames; i++) gRenderStatistics.picturesPresented.fetch_add(1);
    StartTestRunTimerIfAsked();
    // As the game's first thread would, after its entry point: the timer ends the process.
    GlobalLockEnter();
    while (true) GlobalCondWait(-1);
  }
  return 12;
}
