// The Xbox's texture-stage operations (its own numbering, which differs from Direct3D 9's from 12
// on) and the arguments they combine.
#pragma once

#include <stdint.h>

#include "raster_vector.h"

enum StageFormula : uint8_t {
  kStageModulate,
  kStageSelect1,
  kStageSelect2,
  kStageModulate2x,
  kStageModulate4x,
  kStageAdd,
  kStageAddSigned,
  kStageAddSigned2x,
  kStageSubtract,
  kStageAddSmooth,
  kStageBlendByAlpha,  // arg1 × a + arg2 × (1 − a), a the row's blend source alpha
  kStageBlendTexturePremultiplied,
  kStageModulateAlphaAddColour,
  kStageModulateColourAddAlpha,
  kStageModulateInverseAlphaAddColour,
  kStageModulateInverseColourAddAlpha,
  kStageDotProduct,
  kStageMultiplyAdd,
  kStageLerp,
};

// Argument sources by their low four bits; 0x10 takes the complement, 0x20 replicates alpha.
enum StageSource : uint8_t {
  kSourceDiffuse = 0,
  kSourceCurrent = 1,
  kSourceTexture = 2,
  kSourceFactor = 3,
  kSourceSpecular = 4,
  kSourceTemporary = 5,
  kSourceNone = 6,
};

struct TextureOperationRow {
  uint32_t number;
  StageFormula formula;
  StageSource blendBy;  // whose alpha the blend rows take
};

// The row of an operation number; unknown numbers modulate.
const TextureOperationRow* TextureOperation(uint32_t number);

// The values a stage's arguments choose from, indexed by StageSource; the temporary reads 0.
struct StageInputs {
  Float4 sources[8];
};

// One stage: the colour operation on red, green and blue, the alpha operation on alpha (the dot
// product fills all four), each result clamped to 0..1. The result becomes the current colour.
// Vectors cross the call through memory: callers built without SSE pass them otherwise.
void ApplyTextureStage(const StageInputs* inputs, uint32_t colourOp, uint32_t colourArg0, uint32_t colourArg1,
                       uint32_t colourArg2, uint32_t alphaOp, uint32_t alphaArg0, uint32_t alphaArg1,
                       uint32_t alphaArg2, Float4* result);
