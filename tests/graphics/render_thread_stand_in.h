// Stands in for the render thread on the platform's global lock: it takes each published frame,
// finishes its draw records as the renderer must, notes the kinds of its commands, and tells the
// hand-over it is done. A test can hold it before it takes the next frame.
#pragma once

#include <stdint.h>

#include <vector>

struct ExecutedFrame {
  uint32_t frameNumber;
  std::vector<uint32_t> kinds;
};

// Starts the render thread through a hand-over when it does not run yet, and waits until it is idle.
void EnsureRenderThreadIdle();
void HoldRenderThread(bool hold);
std::vector<ExecutedFrame> TakeExecutedFrames();
bool RenderThreadBusy();
// Empties both recorded frames and arenas and restarts the frame numbers; the render thread stays.
void ResetRecordingForTest();
