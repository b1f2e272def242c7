// A stand-in for the few platform calls that the frame recording and the draw-state snapshot make,
// for tests that must refuse memory or read the log lines. Memory is real (below 4 GB natively,
// reserved and committed as the system would), the global lock a real mutex and condition
// variable, threads real threads.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct TestPlatformSwitches {
  int refuseReserve;         // VmReserve returns null
  int refuseCommit;          // VmCommit returns 0
  uint32_t refusePagesFrom;  // PageAlloc of at least this many bytes returns null (0: never)
};
extern TestPlatformSwitches gTestSwitches;

// Log lines as "ERR  text", "WARN text", "INFO text"; memory reports as "report: tag".
std::vector<std::string> TakeTestLog();
size_t CountLogLines(const std::vector<std::string>& lines, const std::string& line);

uint32_t TestFileOpenCount();
// YieldThread calls so far, and how many of them came while the calling thread held the global lock.
uint32_t TestYieldCount();
uint32_t TestYieldsUnderGlobalLock();
// Whether an address lies in memory from PageAlloc that has not been freed.
bool TestPageIsAllocated(const void* address);
uint32_t TestMemoryFigure(uint32_t which);
