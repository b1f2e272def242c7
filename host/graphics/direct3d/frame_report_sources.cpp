// The statistics lines' sources in the host: the power status, the memory note, the guest clock's
// stalls and the kernel's sleep and wait counters, which exist only in the Windows build.
#include "frame_pacing.h"
#include "kernel/guest_clock.h"
#include "kernel/kernel_objects.h"
#include "runtime/window.h"

static uint32_t Note(char* buffer, uint32_t size) {
  uint32_t pageFaults = 0;
  return MemoryNote(buffer, size, &pageFaults);
}

static void Stalls(uint32_t* count, uint64_t* removed) {
  GuestClockStalls stalls = GuestClockStallCounts();
  *count = stalls.count;
  *removed = stalls.removed;
}

static void SleepsAndWaits(uint32_t sleeps[4], uint32_t waits[4]) {
  WaitStatistics statistics = {};
  ReadWaitStatistics(&statistics);
  sleeps[0] = statistics.yields;
  sleeps[1] = statistics.sleeps[kWaitUnderOneMs];
  sleeps[2] = statistics.sleeps[kWaitOneToTenMs];
  sleeps[3] = statistics.sleeps[kWaitTenMsOrMore];
  waits[0] = statistics.waits[kWaitWithoutLimit];
  waits[1] = statistics.waits[kWaitUnderOneMs];
  waits[2] = statistics.waits[kWaitOneToTenMs];
  waits[3] = statistics.waits[kWaitTenMsOrMore];
}

void InstallFrameReportSources() { gFrameReportSources = {LogPowerStatus, Note, Stalls, SleepsAndWaits}; }
