// The game's frame end: the per-frame test and debug options, the logo skip, the textures of a
// finished load, the choice of who paces the frame rate, the present and hand-over, the limiter's
// wait, the frame counter that every part of the host means by the current frame, and the
// statistics lines every five seconds. Game thread only, but for the sums other threads add to.
#pragma once

#include <stdint.h>

#include <atomic>

#include "runtime/platform.h"

extern std::atomic<uint32_t> gFrameNumber;
extern uint32_t gDrawCallsThisFrame;  // raised by the draws, cleared by the frame end; game thread only

inline uint32_t CurrentFrameNumber() { return gFrameNumber.load(std::memory_order_relaxed); }
inline void CountDrawCall() { gDrawCallsThisFrame++; }

// The sums of the statistics lines since the last report (100-ns units), which the parts that time
// their work add to; the report clears them.
struct FrameStatistics {
  std::atomic<uint64_t> recordingTime;  // game thread: recording draws
  std::atomic<uint64_t> vertexJobTime;  // vertex workers
  std::atomic<uint64_t> renderFinishingJobs, renderTotal, renderPresenting, renderHeadset;
  std::atomic<uint32_t> listsDrawn;
  std::atomic<uint64_t> vertices, shaderVertices, triangles;
};
extern FrameStatistics gFrameStatistics;

// A texture was decoded (the hitch line and the statistics count them).
void CountTextureDecode();

// What the statistics lines read from the kernel and the system, where they exist: the Windows
// build points these at the kernel's counters, the power status and the memory note.
struct FrameReportSources {
  void (*logPowerStatus)();
  uint32_t (*memoryNote)(char* buffer, uint32_t size);
  void (*clockStalls)(uint32_t* count, uint64_t* removed);
  // yields, sleeps and waits by length: {yield, <1ms, 1-10ms, >=10ms}, {infinite, <1ms, 1-10ms, >=10ms}
  void (*sleepsAndWaits)(uint32_t sleeps[4], uint32_t waits[4]);
};
extern FrameReportSources gFrameReportSources;
void InstallFrameReportSources();  // the Windows build's sources

// The display's refresh rate for the pacing decision: set by the graphics-card renderer, 0 unknown.
extern std::atomic<uint32_t> gDisplayRefreshRate;
// Display refreshes per presented frame, for the graphics-card renderer (1 by default).
extern std::atomic<uint32_t> gPresentInterval;

// Set while the start-up logos are being skipped; game thread only.
extern uint8_t gLogosSkipped;
// The frame end's logo skip: in the start-up logos' state the logos setting, or a press when they are
// skippable, skips them by pushing the game's logo timer past each logo's end.
void SkipStartUpLogos();

// Returns when the next frame deadline at fps frames a second has come (fps 0 at once).
void WaitFrameDeadline(uint32_t fps);

// Direct3D row 79; the argument is not used. Returns 0.
uint32_t KW_STDCALL Swap(uint32_t flags);

// Forgets the frame end's clocks, sums and options' origins (the frame number stays), for tests.
void ResetFramePacingForTest();
