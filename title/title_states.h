/* The Direct3D library's state words as the game's inline setters write them: the render and stage
   states the drawing scenarios set, and the stage setup of an untextured draw. */
#ifndef KW_TITLE_STATES_H
#define KW_TITLE_STATES_H

#include <stdint.h>

#include "address_map.h"

enum {
  /* Render states, words of the game's own array. */
  kStateFog = 82,
  kStateFogMode = 83,
  kStateFogStart = 84,
  kStateFogEnd = 85,
  kStateLighting = 92,
  kStateSpecular = 93,
  kStateColourVertex = 95,
  kStateSpecularSource = 100,
  kStateDiffuseSource = 101,
  kStateAmbientSource = 102,
  kStateEmissiveSource = 103,
  kStateAmbient = 105,
  kStateFogColour = 119,
  kFogLinear = 3,
  /* Stage states, 32 words a stage, and their values. */
  kStageColourOp = 12,
  kStageColourArg1 = 14,
  kStageAlphaOp = 16,
  kStageAlphaArg1 = 18,
  kOpDisable = 1,
  kOpSelectArg1 = 2,
  kArgDiffuse = 0,
};

/* Stage 0 passes the diffuse colour on and stage 1 ends the stages, as the game sets them before an
   untextured draw (the words start at 0, which the stages would take for a modulate): stage, state,
   value, for SetTextureStageState. */
static const uint32_t kUntexturedStages[6][3] = {
    {0, kStageColourOp, kOpSelectArg1},
    {0, kStageColourArg1, kArgDiffuse},
    {0, kStageAlphaOp, kOpSelectArg1},
    {0, kStageAlphaArg1, kArgDiffuse},
    {1, kStageColourOp, kOpDisable},
    {1, kStageAlphaOp, kOpDisable},
};

static inline void SetRenderState(uint32_t state, uint32_t value) {
  ((volatile uint32_t*)(uintptr_t)KW_D3D_RENDER_STATES)[state] = value;
}

static inline void SetStageState(uint32_t stage, uint32_t state, uint32_t value) {
  ((volatile uint32_t*)(uintptr_t)KW_D3D_STAGE_STATES)[32 * stage + state] = value;
}

#endif
