// The full state one recorded draw or clear needs, copied so that the renderer can replay it while
// the game goes on changing its own state: four texture stages, blend, depth, alpha, fog, target,
// viewport and the host's depth buffer.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct TextureStage {
  uint32_t texture;  // HostResource*: for a surface view, its parent texture
  uint32_t picture;  // 32-bit picture to sample
  uint32_t width, height, levels;
  uint32_t linear;  // the format is an unswizzled one
  uint32_t cube;
  uint32_t highDetail;  // HD texture data or a substitute's _hi picture; 0 when none
  uint32_t highDetailWidth, highDetailHeight;
  uint32_t highDetailKind;  // 1 DXT1, 5 DXT5, anything else 32-bit ARGB
  uint32_t highDetailLevels;
  uint32_t addressU, addressV;
  uint32_t filtered;
  uint32_t zero;
  uint32_t borderColour;
  uint32_t magFilter, minFilter, mipFilter;
  uint32_t key;  // content key, or a substitute's key
  uint32_t colourOp, colourArg1, colourArg2, colourArg0;
  uint32_t alphaOp, alphaArg1, alphaArg2, alphaArg0;
  uint32_t resultArg;
  uint32_t texelsPerFace;
};
static_assert(sizeof(TextureStage) == 124);
static_assert(offsetof(TextureStage, highDetail) == 28);
static_assert(offsetof(TextureStage, addressU) == 48);
static_assert(offsetof(TextureStage, borderColour) == 64);
static_assert(offsetof(TextureStage, key) == 80);
static_assert(offsetof(TextureStage, colourOp) == 84);
static_assert(offsetof(TextureStage, alphaOp) == 100);
static_assert(offsetof(TextureStage, resultArg) == 116);
static_assert(offsetof(TextureStage, texelsPerFace) == 120);

struct DrawState {
  TextureStage stages[4];
  uint32_t activeStages;
  uint32_t depthTest, depthWrite, depthFunction;
  uint32_t blending, sourceBlend, destinationBlend, blendEquation;
  float blendColour[4];  // red, green, blue, alpha
  uint32_t alphaTest, alphaFunction;
  float alphaReference;
  uint32_t colourWriteMask;
  float textureFactor[4];
  uint32_t renderState93;
  uint32_t fog;
  float fogColour[3];
  uint8_t fogMode;
  uint8_t padding597[3];
  float fogStart, fogEnd, fogDensity;
  uint32_t targetData;  // render target pixels
  uint32_t targetPitch, targetWidth, targetHeight, targetFormat;
  uint32_t target;          // HostResource*
  uint32_t widescreenSlot;  // left 0 here; filled by the overlay primitives and the draw recorder
  uint32_t layoutSlot;
  uint32_t depthBuffer;     // float*: the host's depth buffer of the render target
  int32_t viewportRect[4];  // left, top, right, bottom, clipped to the target
  float viewport[4];        // x, y, width, height
  float viewportMinZ, viewportMaxZ;
  uint32_t renderState128;
};
static_assert(sizeof(DrawState) == 692);
static_assert(offsetof(DrawState, activeStages) == 496);
static_assert(offsetof(DrawState, depthFunction) == 508);
static_assert(offsetof(DrawState, blendColour) == 528);
static_assert(offsetof(DrawState, alphaTest) == 544);
static_assert(offsetof(DrawState, alphaReference) == 552);
static_assert(offsetof(DrawState, textureFactor) == 560);
static_assert(offsetof(DrawState, renderState93) == 576);
static_assert(offsetof(DrawState, fog) == 580);
static_assert(offsetof(DrawState, fogColour) == 584);
static_assert(offsetof(DrawState, fogMode) == 596);
static_assert(offsetof(DrawState, fogStart) == 600);
static_assert(offsetof(DrawState, fogDensity) == 608);
static_assert(offsetof(DrawState, targetData) == 612);
static_assert(offsetof(DrawState, target) == 632);
static_assert(offsetof(DrawState, widescreenSlot) == 636);
static_assert(offsetof(DrawState, depthBuffer) == 644);
static_assert(offsetof(DrawState, viewportRect) == 648);
static_assert(offsetof(DrawState, viewport) == 664);
static_assert(offsetof(DrawState, viewportMinZ) == 680);
static_assert(offsetof(DrawState, renderState128) == 688);

// The scratch record that SnapshotDrawState fills; the draw and clear recorders copy from it.
extern DrawState gDrawStateSnapshot;

// The host's depth buffer: 32-bit floats, width x height of the current render target.
struct HostDepthBuffer {
  float* values;
  uint32_t width, height;
};
extern HostDepthBuffer gHostDepthBuffer;

// Marks of the frame being recorded, read and cleared by the frame end.
extern uint32_t gPromptPicturesSeenMask;  // bit 0 an A-button prompt, 1 B, 2 X, 3 Y
extern uint32_t gSmallPromptSeen;
extern uint32_t gBigTitlePictureSeen;
extern uint32_t gLastKind3TitleFrame;

// The menu's picture selector (1 to 3) and the game's second selector (1 to 4); 0 when not set.
extern uint32_t gTitleMenuSelector;
extern uint32_t gTitleSecondSelector;

void SnapshotDrawState();

enum : int32_t {
  kPromptStyleGame = -1,
  kPromptStyleXbox = 0,
  kPromptStylePlayStation = 1,
  kPromptStyleKeyboard = 2,
  kPromptStyleNintendo = 3
};
int32_t PromptStyleInForce();
