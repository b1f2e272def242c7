// What the rasterizer settles once per triangle, and the span routines that draw its rows: one per
// kind of state (flat, one modulated texture, or the general pipeline; blended or not; depth or not;
// with specular, fog or alpha test or without; the target's pixel layout), chosen once per triangle.
#pragma once

#include <stdint.h>

#include "graphics/draw_state.h"
#include "raster_vector.h"

enum : uint32_t { kRasterAttributeLimit = 24, kRasterGroupLimit = 1 + kRasterAttributeLimit / 4 };
constexpr float kSnapRange = 1048576.0f;  // positions beyond ±2^20 pixels are not drawn

enum TargetKind : uint8_t { kTarget32, kTarget565, kTargetOther16, kTargetRefused };
enum StageMode : uint8_t { kStagesFlat, kStagesModulated, kStagesGeneral };

struct StageSampler {
  const uint32_t* texels;  // the chosen level
  int32_t width, height;
  float scaleU, scaleV;  // coordinate to texel of this level
  uint32_t addressU, addressV;
  Float4 border;
  uint32_t filtered, cube, faceStride;
  int32_t wrapMaskU, wrapMaskV;  // size - 1 for a power-of-two size, else -1
  uint32_t present;
};

// A blend factor as k + a·S + b·As + c·D + d·Ad + e·min(As, 1 − Ad), per channel.
struct BlendFactorTerms {
  Float4 constant, source, sourceAlpha, destination, destinationAlpha, saturate;
};

struct BlendSetup {
  BlendFactorTerms source, destination;
  Float4 sourceSign, destinationSign;  // add, subtract, reverse subtract
  uint32_t minMax;                     // 1 minimum, 2 maximum, 0 neither
  uint32_t byAlpha;                    // source alpha and its complement, added: the usual one
};

void MakeBlendFactor(BlendFactorTerms* terms, uint32_t factor, const float* constant, uint32_t isSource);

// An int64 as the nearest double, without the x87 load the 32-bit build otherwise makes of the
// cast: both halves convert exactly and their sum rounds once, so the result is the cast's.
inline double ExactDouble(int64_t v) {
  int32_t high = (int32_t)(v >> 32);
  uint32_t low = (uint32_t)v;
  return (double)high * 4294967296.0 + ((double)(int32_t)(low ^ 0x80000000u) + 2147483648.0);
}

// floor(n / d) and n - floor(n / d) × d, for d > 0 and |n| up to about 2^62 (edge values are far
// inside that). Where the quotient fits 32 bits it is estimated in doubles (within one of the
// truth) and made exact by the remainder, in place of the library's 64-bit division, which costs
// several times as much in the 32-bit build.
inline int64_t FloorDivide(int64_t n, int64_t d, int64_t* remainder) {
  const int64_t exactLimit = (int64_t)1 << 52;
  if (n > -exactLimit && n < exactLimit && d < exactLimit) {
    double estimate = ExactDouble(n) / ExactDouble(d);
    if (estimate > -2147483520.0 && estimate < 2147483520.0) {
      int64_t q = (int32_t)estimate;
      int64_t r = n - q * d;
      while (r < 0) q--, r += d;
      while (r >= d) q++, r -= d;
      *remainder = r;
      return q;
    }
  }
  int64_t q = n / d;
  if (n % d != 0 && n < 0) q--;
  *remainder = n - q * d;
  return q;
}

// Edge function at pixel (x, y): origin + x × stepX + y × stepY, in 1/65536 pixel²; a pixel is
// inside when every edge reads at least its bias. A row walk steps it down by |stepX| (the divisor,
// 0 on a flat edge) and floor(stepY / divisor) with its remainder, made once at set-up.
struct RasterEdge {
  int64_t origin, stepX, stepY, bias;
  int64_t divisor, stepQuotient, stepRemainder;
};

inline void SetEdgeRowSteps(RasterEdge* e) {
  e->divisor = e->stepX > 0 ? e->stepX : -e->stepX;
  e->stepQuotient = e->stepRemainder = 0;
  if (e->divisor != 0) e->stepQuotient = FloorDivide(e->stepY, e->divisor, &e->stepRemainder);
}

// Ordered for the spans: what every row reads first (the routine's choice, the target, the edges,
// the attribute set-up and stage 0's sampler) lies in the first few cache lines, the rest after.
struct TriangleSetup {
  const DrawState* state;
  // The span routine, chosen once for the triangle.
  StageMode mode;
  TargetKind kind;
  uint8_t depthSpans, extrasSpans;
  uint8_t wideLanes;       // RasterWideLanes() when the triangle was set up
  uint8_t blendsByAlpha;   // blending on, and the usual source alpha / its complement
  uint8_t modulatedLanes;  // drawn by the modulated lane routines; only other routines read blend
  uint8_t edgesInDoubles;  // the edges stay whole numbers below 2^52 over the box: exact in doubles
  uint32_t blending;
  uint32_t partialMask;
  uint32_t depthCompare;  // bit 0 passes less, 1 equal, 2 greater
  uint32_t depthWrite;
  int32_t boxX0, boxX1, boxY0, boxY1;
  uint32_t band, bandCount;
  uint8_t* target;
  uint32_t pitch, rowLength, format;
  float* depth;
  RasterEdge edges[3];
  int64_t area;
  double inverseArea;
  uint32_t groupCount;
  uint32_t stageCount;
  float base[kRasterGroupLimit][4], delta1[kRasterGroupLimit][4], delta2[kRasterGroupLimit][4];
  StageSampler samplers[4];
  uint32_t alphaCompare;
  int32_t alphaReference;
  uint32_t specular, fog;
  Float4 fogColour, textureFactor;
  Int4 writeMask;
  BlendSetup blend;
};

bool SamplerIsSimple(const StageSampler* sampler);
// The texel at (s, t), or (s, t, r) on a cube, into *texel.
void SampleStage(const StageSampler* sampler, float s, float t, float r, Float4* texel);

// Whether the textured spans run eight lanes in AVX2 rather than four in SSE2: chosen once, by the
// processor's cpuid and the system's saving of the wide registers. The setter overrides the choice
// (benchmarks and tests compare both paths; true is honoured only where AVX2 runs).
bool RasterWideLanes();
void SetRasterWideLanes(bool wide);

// Draws the triangle's rows of its band within [rowBegin, rowEnd) by its chosen routine; returns the
// pixels written. Each row is drawn from the set-up alone, so a window gives the same pixels as the
// whole call gives in its rows.
uint32_t DrawSpans(const TriangleSetup* setup, int32_t rowBegin, int32_t rowEnd);
