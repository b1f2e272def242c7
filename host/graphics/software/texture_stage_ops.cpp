/*
 * Evaluates one texture stage for one four-channel value. Each operation number picks a table row,
 * the argument codes pick and modify the inputs, and the row's formula combines them. Colour and
 * alpha go through the same path separately and are joined at the end. Formulas may leave the
 * range 0 to 1 on the way; only their finished results are clamped.
 */
#include "texture_stage_ops.h"

// Indexed by the operation number; 0, 1 (disable, which ends the stages before they get here), 4
// and 17 modulate.
constexpr TextureOperationRow kTextureOperations[] = {
    {0, kStageModulate, kSourceNone},
    {1, kStageModulate, kSourceNone},
    {2, kStageSelect1, kSourceNone},
    {3, kStageSelect2, kSourceNone},
    {4, kStageModulate, kSourceNone},
    {5, kStageModulate2x, kSourceNone},
    {6, kStageModulate4x, kSourceNone},
    {7, kStageAdd, kSourceNone},
    {8, kStageAddSigned, kSourceNone},
    {9, kStageAddSigned2x, kSourceNone},
    {10, kStageSubtract, kSourceNone},
    {11, kStageAddSmooth, kSourceNone},
    {12, kStageBlendByAlpha, kSourceDiffuse},
    {13, kStageBlendByAlpha, kSourceCurrent},
    {14, kStageBlendByAlpha, kSourceTexture},
    {15, kStageBlendByAlpha, kSourceFactor},
    {16, kStageBlendTexturePremultiplied, kSourceTexture},
    {17, kStageModulate, kSourceNone},
    {18, kStageModulateAlphaAddColour, kSourceNone},
    {19, kStageModulateColourAddAlpha, kSourceNone},
    {20, kStageModulateInverseAlphaAddColour, kSourceNone},
    {21, kStageModulateInverseColourAddAlpha, kSourceNone},
    {22, kStageDotProduct, kSourceNone},
    {23, kStageMultiplyAdd, kSourceNone},
    {24, kStageLerp, kSourceNone},
};
constexpr uint32_t kTextureOperationCount = sizeof(kTextureOperations) / sizeof(kTextureOperations[0]);
static_assert(kTextureOperationCount == 25);

// The lookup indexes by number without searching, so a row out of its place must stop the build.
static constexpr bool RowsInOrder() {
  for (uint32_t i = 0; i < kTextureOperationCount; i++) {
    if (kTextureOperations[i].number != i) return false;
  }
  return true;
}
static_assert(RowsInOrder());

// Never null: 25 and above get row 4.
const TextureOperationRow* TextureOperation(uint32_t number) {
  return &kTextureOperations[number < kTextureOperationCount ? number : 4];
}

static Float4 StageArgument(const StageInputs* inputs, uint32_t argument) {
  // The low bits reach 15 but there are only eight sources. Everything from 5 up reads the
  // kSourceNone entry, so the caller must fill that one too.
  uint32_t source = argument & 15;
  // Results always go to current, so the temporary register is never written: it reads 0.
  Float4 value = inputs->sources[source < kSourceTemporary ? source : (uint32_t)kSourceNone];
  if ((argument & 0x20) != 0) value = SplatAlpha(value);
  // Argument 0x32 on a texture alpha of 0.25 first spreads 0.25 over all channels, then gives 0.75
  // in each.
  if ((argument & 0x10) != 0) value = Splat(1.0f) - value;
  return value;
}

// Works on all four channels whichever operation is asked for; the caller keeps those it needs.
static Float4 Apply(const TextureOperationRow* row, const StageInputs* inputs, Float4 a0, Float4 a1, Float4 a2) {
  Float4 one = Splat(1.0f), half = Splat(0.5f);
  switch (row->formula) {
    case kStageSelect1: return a1;
    case kStageSelect2: return a2;
    case kStageModulate2x: return a1 * a2 * 2.0f;
    case kStageModulate4x: return a1 * a2 * 4.0f;
    case kStageAdd: return a1 + a2;
    // 0.5 acts as zero: 0.75 and 0.25 give 0.5, and an a2 of 0.5 leaves a1 as it is.
    case kStageAddSigned: return a1 + a2 - half;
    case kStageAddSigned2x: return (a1 + a2 - half) * 2.0f;
    case kStageSubtract: return a1 - a2;
    // Inputs in 0 to 1 cannot exceed 1 here: 0.5 and 0.5 give 0.75.
    case kStageAddSmooth: return a1 + a2 - a1 * a2;
    case kStageBlendByAlpha: {
      // The weight comes straight from the source, so complement or replicate bits on the
      // arguments do not touch it.
      Float4 alpha = SplatAlpha(inputs->sources[row->blendBy]);
      return a1 * alpha + a2 * (one - alpha);
    }
    // a1 is not weighted, as it counts as multiplied already: 0.3 over 0.8 with texture alpha 0.75
    // gives 0.3 + 0.2 = 0.5.
    case kStageBlendTexturePremultiplied: return a1 + a2 * (one - SplatAlpha(inputs->sources[kSourceTexture]));
    case kStageModulateAlphaAddColour: return a1 + SplatAlpha(a1) * a2;
    case kStageModulateColourAddAlpha: return a1 * a2 + SplatAlpha(a1);
    case kStageModulateInverseAlphaAddColour: return (one - SplatAlpha(a1)) * a2 + a1;
    case kStageModulateInverseColourAddAlpha: return (one - a1) * a2 + SplatAlpha(a1);
    case kStageDotProduct: {
      // 0.5 stands for zero, and the factor 4 undoes the halving of both vectors: (1, 0.5, 0.5)
      // with itself gives 4 × 0.25 = 1. Opposed vectors go negative and are clamped to 0 by the
      // caller.
      Float4 p = (a1 - half) * (a2 - half);
      return Splat(4.0f * (p[0] + p[1] + p[2]));
    }
    // Only this formula and the lerp read a0.
    case kStageMultiplyAdd: return a0 + a1 * a2;
    case kStageLerp: return a0 * a1 + (one - a0) * a2;
    case kStageModulate:
    default: return a1 * a2;
  }
}

void ApplyTextureStage(const StageInputs* inputs, uint32_t colourOp, uint32_t colourArg0, uint32_t colourArg1,
                       uint32_t colourArg2, uint32_t alphaOp, uint32_t alphaArg0, uint32_t alphaArg1,
                       uint32_t alphaArg2, Float4* result) {
  const TextureOperationRow* colourRow = TextureOperation(colourOp);
  Float4 colour = Clamp01(Apply(colourRow,
                                inputs,
                                StageArgument(inputs, colourArg0),
                                StageArgument(inputs, colourArg1),
                                StageArgument(inputs, colourArg2)));
  // A dot product fills alpha as well, so the stage's alpha operation is not evaluated.
  if (colourRow->formula == kStageDotProduct) {
    *result = colour;
    return;
  }
  Float4 alpha = Clamp01(Apply(TextureOperation(alphaOp),
                               inputs,
                               StageArgument(inputs, alphaArg0),
                               StageArgument(inputs, alphaArg1),
                               StageArgument(inputs, alphaArg2)));
  colour[3] = alpha[3];
  *result = colour;
}
