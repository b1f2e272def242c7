// The host's frame end, which Swap calls once per game frame on the game's thread: the graphics
// duties around the host's drawing over the game's picture (its pages, signs, notices and labels as
// overlay quads in the 640 x 480 page space), the click regions published for the mouse, and the
// present and hand-over. The pages' state is only read here, but for the new-game detector, which
// opens the Difficulty page or the save-location sign once per run.
#pragma once

#include <stdint.h>

#include "new_game_detector.h"

struct HostResource;

enum : uint32_t {
  kPromptButtonTag = 0x50000000,
  kPromptLabelTag = 0x50000010,  // the prompt's second picture
  kFlyByPromptFrames = 11,       // since the game's own prompt was last hidden
  kMainMenuOverlayFrames = 3,
  kNoticeMostSlotsUsed = 92,
};

// What the frame end reads from the kernel, where it exists: the Windows build points it at the
// file system's saved-game flag.
struct FrameEndSources {
  uint32_t (*savedGameLoaded)();
};
extern FrameEndSources gFrameEndSources;
void InstallFrameEndSources();  // the Windows build's sources

struct FrameEnd {
  NewGameDetector newGame;
  uint32_t titleScreenOn;
};
extern FrameEnd gFrameEnd;

// allowDrop: the frame may be dropped when the renderer is still busy.
void EndFrameAtPresent(HostResource* target, uint32_t frameNumber, uint32_t allowDrop);
