// The test run of --seconds: the process ends by itself, as a normal end, after that many seconds.
#include "game_start.h"
#include "graphics/software/render_statistics.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"

enum : uint32_t { kTestRunTimerStackBytes = 64 * 1024 };

static void TestRunTimer(void* argument) {
  uint32_t seconds = gHostOptions.testRunSeconds;
  HostSleep((uint64_t)seconds * 10000000);
  // The pictures the renderer showed, not the frames the game ended: dropped ones never show.
  uint32_t presented = gRenderStatistics.picturesPresented.load(std::memory_order_relaxed);
  LogMessage(kLogInfo, "test run finished after %u seconds: the game presented %u frames.", seconds, presented);
  LogMessage(kLogInfo, "Please send Kerbwick.log (next to Kerbwick.exe) to Orvik.");
  ExitHost(0);
}

void StartTestRunTimerIfAsked() {
  if (gHostOptions.testRunSeconds == 0) return;
  LogMessage(kLogInfo, "test mode: the run stops by itself after %u seconds", gHostOptions.testRunSeconds);
  StartThread(TestRunTimer, nullptr, kTestRunTimerStackBytes);
}
