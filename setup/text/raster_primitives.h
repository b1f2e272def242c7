// The setup's anti-aliased shapes on its 32-bit frame buffer. Every primitive takes page units,
// multiplies them by the target's UI scale, keeps to the target's clip rectangle and blends with
// an opacity.
#pragma once

#include <stdint.h>

struct DrawTarget {
  uint32_t* pixels;  // 0x00RRGGBB, top-down rows of width pixels
  int32_t width, height;
  float scale;                             // UI scale: pixels per page unit
  int32_t clipX0, clipY0, clipX1, clipY1;  // pixels, x1 and y1 exclusive
};

// Coverage at or below this leaves a pixel; at or above kOpaqueCoverage replaces it.
constexpr float kClearCoverage = 0.002f;
constexpr float kOpaqueCoverage = 0.998f;

void InitDrawTarget(DrawTarget* target, uint32_t* pixels, int32_t width, int32_t height, float scale);
// Each channel moves toward colour by coverage, the result rounded toward zero.
void BlendPixel(uint32_t* pixel, uint32_t colour, float coverage);
// Blends at (x, y) in pixels when inside the clip.
void BlendAt(DrawTarget* target, int32_t x, int32_t y, uint32_t colour, float coverage);

void SetClip(DrawTarget* target, float x, float y, float width, float height);  // negative width: whole target
uint32_t MixColour(uint32_t a, uint32_t b, float t);
void FillRect(DrawTarget* target, float x, float y, float width, float height, uint32_t colour, float opacity);
void FillGradientRect(DrawTarget* target, float x, float y, float width, float height, uint32_t top, uint32_t bottom);
void FillRoundedRect(DrawTarget* target, float x, float y, float width, float height, float radius, uint32_t top,
                     uint32_t bottom, float opacity);
void StrokeRoundedRect(DrawTarget* target, float x, float y, float width, float height, float radius, float lineWidth,
                       uint32_t colour, float opacity);
void FillCircle(DrawTarget* target, float centreX, float centreY, float radius, uint32_t colour, float opacity);
void DrawThickLine(DrawTarget* target, float x0, float y0, float x1, float y1, float width, uint32_t colour,
                   float opacity);
void DrawCloud(DrawTarget* target, float x, float y, float size);
