// A stand-in for the platform layer (runtime/platform.h) and the log, for the tests of the portable
// modules: natively in place of both, and under Wine for the tests that must refuse memory or count
// yields. Memory is real (below 2 GB natively, reserved and committed as the system would), the
// global lock a real mutex and condition variable, threads real threads, files and folders (natively)
// those of the real file system. Log lines are kept in memory, not written.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct TestPlatformSwitches {
  int refuseReserve;         // VmReserve returns null
  int refuseCommit;          // VmCommit returns 0
  uint32_t refusePagesFrom;  // PageAlloc of at least this many bytes returns null (0: never)
  int refuseThreads;         // StartThread returns 0
};
extern TestPlatformSwitches gTestSwitches;

// The lines logged since the last call, as "ERR  text", "WARN text", "INFO text", "TRC  text" (only
// those the verbosity lets through, as in the real log); memory reports as "report: tag".
std::vector<std::string> TakeTestLog();
size_t CountLogLines(const std::vector<std::string>& lines, const std::string& line);

uint32_t TestFileOpenCount();
// Natively HostClockNow answers this clock, which only the test moves (100-ns units; 0 at start).
void SetTestClock(uint64_t now);
// YieldThread calls so far, and how many of them came while the calling thread held the global lock.
uint32_t TestYieldCount();
uint32_t TestYieldsUnderGlobalLock();
// ProcessorCount calls so far (each one asks the system).
uint32_t TestProcessorCountCalls();
// Whether an address lies in memory from PageAlloc that has not been freed.
bool TestPageIsAllocated(const void* address);
uint32_t TestMemoryFigure(uint32_t which);

// FatalError logs "FATAL text" and stops the calling thread for good, as the real one ends the
// process. Runs work on a thread of its own and waits (at most a few seconds) for its fatal error:
// true with the text, or false when work came back without one.
bool RunUntilFatalError(const std::function<void()>& work, std::string* text);

// Natively PresentSoftwareFrame (runtime/window.h) keeps each picture it is given, in order, with a
// copy of its rows as they were then.
struct TestPresentedPicture {
  const void* pixels;
  uint32_t width, height, pitch;
  std::vector<uint8_t> rows;
};
std::vector<TestPresentedPicture> TakeTestPresentedPictures();

// Natively MenuMousePosition (runtime/window.h) gives this pointer: menu-space x and y, the move
// count and whether it lies inside the picture.
struct TestMenuPointer {
  float x, y;
  uint32_t moves;
  uint32_t inside;
};
extern TestMenuPointer gTestMenuPointer;

// SettingsReadKey and SettingsWriteKey keep the keys here (a key never written is not found),
// and ExitHost ends the process with its code.
std::map<std::string, std::string>& TestSettingsKeys();
