// The graphics duties of the frame end that the game's frame end calls in its order: the test
// stall, the discard of a frame that must not be seen, the overlay's reset, the HD textures' eviction,
// rescan and summary, the recent-menu-draw flag, the present and hand-over with its dump window and
// drop rule. Game thread only, but for the words other threads read.
#pragma once

#include <stdint.h>

#include <atomic>

struct HostResource;
struct HdTextureIndex;

enum : uint32_t {
  kHdEvictAbove = 0xC000000,   // evict once more than 192 MiB is held...
  kHdEvictDownTo = 0xA000000,  // ...down to 160 MiB
  kHdIdleFrames = 600,         // an entry must be idle longer than this to go
  kTestStallUnits = 20000000,  // 2 s
};

struct FrameDuties {
  uint64_t stallStart;                    // the clock at the first frame end that saw --test-stall
  uint32_t previousState;                 // the game's state word at the last frame end
  std::atomic<uint32_t> rescanRequested;  // raised when the HD job reports new textures
  uint32_t menuDrawPrevious;              // the last frame's menu-draw flag
  std::atomic<uint32_t> menuDrawRecent;   // this frame's or the last one's: the controllers read it
};
extern FrameDuties gFrameDuties;

// Once per run, --test-stall seconds after the first frame end, the game thread stops for 2 s.
void RunTestStall();

// Discards the frame being recorded when a press sequence plays into the game's menus or the
// save-location question asks to overwrite: it is recorded over as a dropped frame is, with the
// frees and uploads kept, and counts as dropped. 1 when it was discarded (the frame end stops).
int DiscardFrameWhenHidden(uint32_t pressSequencePlaying);

// The pending picture, then the overlay counters of a new frame: slot 2, no click regions, and the
// layout mode of the page drawing's own quads.
void ResetOverlayForFrame();

// Frees the texel data of entries idle for over 600 frames, in table order, while more than 192 MiB
// is held, until 160 MiB or less is.
void EvictHdTextures(HdTextureIndex* index, uint32_t frameNumber);
// On entering state 16 after a rescan was asked for: the HD folder's new loose files join the index.
void RescanHdTexturesOnEntering(uint32_t state);
// On entering state 32: how many HD textures were read and how much they hold. Then the state
// becomes the previous one.
void SummariseHdTexturesOnEntering(uint32_t state);
// The menu-draw flag of the frame joins the last frame's in the flag the controllers read.
void ShiftRecentMenuDraw();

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
