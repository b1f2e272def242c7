// The smaller levels of the stage pictures: a picture holds level 0 only, so each one the frame
// samples gets its chain built here by 2 x 2 box averaging, on the render thread before the bands
// draw, and cached by picture, key and size. The bands only read the table.
#pragma once

#include <stdint.h>

#include "graphics/draw_state.h"

enum : uint32_t { kStageLevelLimit = 13, kStageLevelSideLimit = 4096, kStageLevelEntryLimit = 1024 };

struct StageLevelChain {
  uint32_t picture, key, width, height;
  uint32_t levelCount;  // level 0 (the picture itself) included
  uint32_t* levels[kStageLevelLimit];
  uint32_t levelWidth[kStageLevelLimit], levelHeight[kStageLevelLimit];
  uint32_t lastFrame;  // the preparation count that last named it
  uint32_t storageBytes;
};

// Builds the chain of the stage's picture when it has none yet.
void PrepareStageLevels(const TextureStage* stage);
// Marks a new frame's preparation: chains no frame named for a while may then be replaced.
void BeginStageLevelFrame();
// The chain of the stage's picture, or null when it has none.
const StageLevelChain* FindStageLevels(const TextureStage* stage);
// Frees every chain (tests).
void ResetStageLevels();
