// The graphics duties of the frame end that the game's frame end calls in its order.
#pragma once

#include <stdint.h>

#include <atomic>

struct HostResource;

// Ends the frame being recorded with its present command (the picture of the game's back buffer)
// and hands it to the render thread; allowDrop is the frame end's argument that lets the hand-over
// drop the frame when the renderer is still busy. A frame that is to be dumped is never dropped.
void PresentAndHandOver(HostResource* backBuffer, uint32_t frameNumber, uint32_t allowDrop);

// The frames --dump writes: every N-th within the --dump-frames window (first to last), and every
// 30th of the 120 from the --debug-frame frame. A relative window is fixed at the first frame end
// in the racing state (0x20) and holds no frame before.
struct FrameDumpWindow {
  std::atomic<uint32_t> first;
  std::atomic<uint32_t> last;
  std::atomic<uint32_t> pending;  // a relative window not fixed yet
  uint32_t taken;                 // the options were read
};
extern FrameDumpWindow gFrameDumpWindow;

// Fixes a pending relative window when the game is in the racing state; game thread only.
void FixFrameDumpWindow(uint32_t frameNumber);
// Any thread.
bool FrameDumpDue(uint32_t frameNumber);
