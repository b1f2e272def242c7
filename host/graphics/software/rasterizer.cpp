/*
 * Turns a triangle and its draw state into pixels in two steps: SetUpTriangle works out what stays
 * constant across the triangle, and DrawSetUpRows passes that to DrawSpans for a window of rows.
 * The squeezed entry points first remap horizontal positions and then take the same path. Texture
 * levels come from a separate pass, PrepareFrameStagePictures, which walks a recorded frame's
 * commands; set-up only looks its results up and falls back to level 0 where it finds none. The
 * statistics and the record of refused formats are atomics shared between calls.
 */
#include "rasterizer.h"

#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/resource_pixels.h"
#include "graphics/vertex/vertex_fetch.h"
#include "raster_span.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"
#include "stage_levels.h"
#include "texture_stage_ops.h"

RasterizerStatistics gRasterizerStatistics;

static uint32_t RasterizeRows(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1,
                              const ScreenVertex* v2, uint32_t attributeCount, uint32_t band, uint32_t bandCount,
                              RowWindow rows);

static constexpr RowWindow kAllRows = {INT32_MIN, INT32_MAX};

// The slot carries a float's bits in an integer. A factor that is zero, negative or not a number
// fails the comparison, so DrawTriangleSqueezedRows can divide by it.
bool PlacementSqueezes(const DrawState* state) {
  float factor = BitsFloat(state->widescreenSlot);
  uint32_t layout = state->layoutSlot;
  return gHostOptions.testPlacement != 0 && factor > 0.0f && layout >= 2 && layout <= 4;
}

// Scales x by c about an anchor the layout picks: 3 holds the left edge, 2 the centre, 4 the right
// edge. With a width of 1920 and a factor of 16/9, c is 0.75, so 0..1920 becomes 0..1440,
// 240..1680 or 480..1920. Only the pixel count is returned; the statistics are left to the caller.
uint32_t DrawTriangleSqueezedRows(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1,
                                  const ScreenVertex* v2, uint32_t attributeCount, uint32_t band, uint32_t bandCount,
                                  RowWindow rows) {
  if (!PlacementSqueezes(state)) return RasterizeRows(v0, state, v1, v2, attributeCount, band, bandCount, rows);
  float factor = BitsFloat(state->widescreenSlot);
  uint32_t layout = state->layoutSlot;
  float c = (4.0f / 3.0f) / factor, width = (float)state->targetWidth;
  auto map = [&](float x) {
    if (layout == 3) return x * c;
    if (layout == 2) return (x - width / 2) * c + width / 2;
    return width - (width - x) * c;
  };
  ScreenVertex a = *v0, b = *v1, d = *v2;
  a.values[0] = map(a.values[0]);
  b.values[0] = map(b.values[0]);
  d.values[0] = map(d.values[0]);
  // The caller's state is const and may serve other triangles, so the viewport is changed in a
  // copy. SetUpTriangle keeps a pointer to that copy, which holds good because its setup ends
  // inside RasterizeRows, before this frame does.
  DrawState squeezed = *state;
  // The left edge is truncated and the right edge pushed up before truncation, so pixels the
  // squeezed viewport partly covers stay in: 240.7 becomes 240, and 1440.5 becomes 1441.
  squeezed.viewportRect[0] = (int32_t)map((float)state->viewportRect[0]);
  squeezed.viewportRect[2] = (int32_t)(map((float)state->viewportRect[2]) + 0.99f);
  return RasterizeRows(&a, &squeezed, &b, &d, attributeCount, band, bandCount, rows);
}

void DrawTriangleSqueezed(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1,
                          const ScreenVertex* v2, uint32_t attributeCount, uint32_t band, uint32_t bandCount) {
  // Counted on each call, before any rejection, so a triangle drawn band by band counts once per
  // band. Relaxed order is enough, since no other data is published through these counters.
  gRasterizerStatistics.trianglesEntered.fetch_add(1, std::memory_order_relaxed);
  uint32_t pixels = DrawTriangleSqueezedRows(v0, state, v1, v2, attributeCount, band, bandCount, kAllRows);
  if (pixels != 0) gRasterizerStatistics.pixelsWritten.fetch_add(pixels, std::memory_order_relaxed);
}

// ---- Target formats ----

TargetKind TargetKindOf(uint32_t format) {
  // The kind steers SetUpTriangle: a refused format draws nothing, and kTargetOther16 stays in the
  // general stage mode, without the flat and modulated shortcuts.
  switch (format) {
    case 6:
    case 7:
    case 18:
    case 30: return kTarget32;
    case 5:
    case 17: return kTarget565;
    case 2:
    case 3:
    case 4:
    case 16:
    case 28:
    case 29: return kTargetOther16;
    default: return kTargetRefused;
  }
}

// One bit per format already warned about; formats from 63 up share the top bit.
static std::atomic<uint64_t> gRefusedFormats;

void WarnRefusedFormat(uint32_t format) {
  uint64_t bit = 1ull << (format < 63 ? format : 63);
  // fetch_or returns the bits from before, so when several threads meet the same format just one
  // sees its bit clear and logs. Formats 70 and 99 share bit 63, so only the first of them is
  // reported.
  if ((gRefusedFormats.fetch_or(bit, std::memory_order_relaxed) & bit) != 0) return;
  LogMessage(kLogWarning, "render: the software renderer does not draw into targets of format %u", format);
}

// ---- Level of detail ----

static float TriangleLevel(const float* x, const float* y, const ScreenVertex* const* v, const TextureStage* stage,
                           uint32_t attributeCount, double area) {
  // The texture coordinates are attributes 8 and 9, stored at values[12] and values[13] after the
  // four position components. With fewer than ten attributes they are absent and level 0 is used.
  if (attributeCount < 10) return 0.0f;
  float u[3], t[3];
  for (int i = 0; i < 3; i++) {
    // The coordinates arrive multiplied by q, so dividing by it recovers them. A q of zero gives
    // coordinates of 0 instead of an infinity.
    float q = v[i]->values[3];
    float inverse = q != 0.0f ? 1.0f / q : 0.0f;
    u[i] = v[i]->values[12] * inverse;
    t[i] = v[i]->values[13] * inverse;
    // Coordinates of a non-linear stage span 0..1 over the picture and need its size to become
    // texels; linear ones already count texels.
    if (stage->linear == 0) {
      u[i] *= (float)stage->width;
      t[i] *= (float)stage->height;
    }
  }
  // Like the area passed in, this is twice the triangle's area, so the factor of two cancels in
  // the ratio.
  double textureArea = ((double)u[1] - u[0]) * ((double)t[2] - t[0]) - ((double)u[2] - u[0]) * ((double)t[1] - t[0]);
  double ratio = (textureArea < 0 ? -textureArea : textureArea) / area;
  // Written as a negated test so that a ratio that is not a number also ends at level 0, along
  // with magnified textures. Huge ratios give 64, which PrepareSampler cuts down to the last level
  // it has.
  if (!(ratio > 1.0) || ratio > 1e30) return ratio > 1e30 ? 64.0f : 0.0f;
  // Each level halves both sides and so quarters the area, hence half the logarithm: 16 texels per
  // pixel give about level 2.
  return 0.5f * ApproximateLog2((float)ratio);
}

// ---- Set-up ----

static void PrepareSampler(StageSampler* sampler, const TextureStage* stage, float level) {
  // Zeroing first means an early return leaves present at 0, which also keeps SetUpTriangle from
  // choosing the modulated mode.
  __builtin_memset(sampler, 0, sizeof *sampler);
  if (stage->picture == 0 || stage->width == 0 || stage->height == 0) return;
  sampler->present = 1;
  uint32_t used = 0;
  const StageLevelChain* chain = nullptr;
  if (stage->levels >= 2 && level > 0.0f && stage->cube == 0) {
    // Rounds to the nearest level, 1.5 to 2 and 0.4 to 0, then limits it to the stage's last
    // level. The chain may hold fewer levels than the stage claims, so its own count limits it
    // again below.
    used = (uint32_t)(level + 0.5f);
    if (used > stage->levels - 1) used = stage->levels - 1;
    chain = used > 0 ? FindStageLevels(stage) : nullptr;
    if (chain == nullptr) used = 0;
    if (chain != nullptr && used > chain->levelCount - 1) used = chain->levelCount - 1;
  }
  // The chain may be null here, but only when used is 0, so each choice tests used before touching
  // it.
  uint32_t width = used > 0 ? chain->levelWidth[used] : stage->width;
  uint32_t height = used > 0 ? chain->levelHeight[used] : stage->height;
  sampler->texels = used > 0 ? chain->levels[used] : AtAddress<const uint32_t>(stage->picture);
  sampler->width = (int32_t)width;
  sampler->height = (int32_t)height;
  // Texel coordinates count level-0 texels.
  sampler->scaleU = stage->linear != 0 ? (float)width / (float)stage->width : (float)width;
  sampler->scaleV = stage->linear != 0 ? (float)height / (float)stage->height : (float)height;
  sampler->addressU = stage->addressU;
  sampler->addressV = stage->addressV;
  sampler->border = UnpackArgb(stage->borderColour);
  sampler->filtered = stage->filtered;
  sampler->cube = stage->cube;
  // The picture holds level 0 of each face, one after another.
  sampler->faceStride = width * height;
  // For a power of two the mask is the size less one, 256 giving 255. Other sizes get -1 as a
  // marker: 100 & 99 is 96, not zero.
  sampler->wrapMaskU = (width & (width - 1)) == 0 ? (int32_t)width - 1 : -1;
  sampler->wrapMaskV = (height & (height - 1)) == 0 ? (int32_t)height - 1 : -1;
}

// Source alpha and its complement, added: the usual blend, which the lane routines draw themselves.
static bool BlendsByAlpha(const DrawState* state) {
  // An equation outside these four counts as addition, matching the default case of PrepareBlend;
  // the two lists must change together.
  uint32_t equation = state->blendEquation;
  bool added = equation != 0x8007 && equation != 0x8008 && equation != 0x800A && equation != 0x800B;
  return added && state->sourceBlend == 0x302 && state->destinationBlend == 0x303;
}

static void PrepareBlend(BlendSetup* blend, const DrawState* state) {
  __builtin_memset(blend, 0, sizeof *blend);
  MakeBlendFactor(&blend->source, state->sourceBlend, state->blendColour, 1);
  MakeBlendFactor(&blend->destination, state->destinationBlend, state->blendColour, 0);
  // Minimum and maximum leave both signs at the zero set above, since they add nothing. The other
  // equations are a signed sum of the two weighted terms, and byAlpha can be set only for the
  // plain addition.
  switch (state->blendEquation) {
    case 0x8007: blend->minMax = 1; break;
    case 0x8008: blend->minMax = 2; break;
    case 0x800A:
      blend->sourceSign = Splat(1.0f);
      blend->destinationSign = Splat(-1.0f);
      break;
    case 0x800B:
      blend->sourceSign = Splat(-1.0f);
      blend->destinationSign = Splat(1.0f);
      break;
    default:
      blend->sourceSign = Splat(1.0f);
      blend->destinationSign = Splat(1.0f);
      blend->byAlpha = BlendsByAlpha(state);
      break;
  }
}

static uint32_t CompareMask(uint32_t enabled, uint32_t function) {
  // 7 stands for no test at all, and SetUpTriangle compares against it to leave out depth and
  // alpha work. A disabled test or an unknown function therefore passes pixels; 0x203 with the
  // test enabled gives 3.
  if (enabled == 0 || function < 0x200 || function > 0x206) return 7;
  return function - 0x200;
}

// The one modulated texture: texture × diffuse in colour and alpha, in either argument order.
static bool IsModulatedTexture(const TextureStage* stage) {
  auto modulates = [](uint32_t op, uint32_t a, uint32_t b) {
    return op == 4 && ((a == kSourceTexture && b == kSourceDiffuse) || (a == kSourceDiffuse && b == kSourceTexture));
  };
  return modulates(stage->colourOp, stage->colourArg1, stage->colourArg2) &&
         modulates(stage->alphaOp, stage->alphaArg1, stage->alphaArg2);
}

// The counterpart of DrawTriangleSqueezed that uses positions as they stand, whatever the
// placement slots say.
void RasterizeTriangle(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1, const ScreenVertex* v2,
                       uint32_t attributeCount, uint32_t band, uint32_t bandCount) {
  gRasterizerStatistics.trianglesEntered.fetch_add(1, std::memory_order_relaxed);
  uint32_t pixels = RasterizeRows(v0, state, v1, v2, attributeCount, band, bandCount, kAllRows);
  if (pixels != 0) gRasterizerStatistics.pixelsWritten.fetch_add(pixels, std::memory_order_relaxed);
}

static uint32_t RasterizeRows(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1,
                              const ScreenVertex* v2, uint32_t attributeCount, uint32_t band, uint32_t bandCount,
                              RowWindow rows) {
  TriangleSetup setup;
  // Each rejection happens before anything is written to setup, so after a false return its
  // contents are indeterminate and must not be drawn.
  if (!SetUpTriangle(v0, state, v1, v2, attributeCount, band, bandCount, &setup)) return 0;
  return DrawSetUpRows(&setup, rows);
}

// The setup is taken as const, so one SetUpTriangle can serve several row windows. It holds a
// pointer to the DrawState, not a copy, so the state must outlive the last of these calls.
uint32_t DrawSetUpRows(const TriangleSetup* setup, RowWindow rows) { return DrawSpans(setup, rows.begin, rows.end); }

// x × 256 + 0.5 rounded down: within ±2^28 for the positions drawn, so an int32 holds it, and the
// floor needs neither the library's nor the x87's rounding modes.
static inline int32_t SnapToGrid(float x) {
  double d = (double)x * 256.0 + 0.5;
  // The cast truncates towards zero, which is one too high for negative fractions. For x = -0.3, d
  // is -76.3 and t is -76; t > d, so the result is -77.
  int32_t t = (int32_t)d;
  return t - ((double)t > d);
}

bool SetUpTriangle(const ScreenVertex* v0, const DrawState* state, const ScreenVertex* v1, const ScreenVertex* v2,
                   uint32_t attributeCount, uint32_t band, uint32_t bandCount, TriangleSetup* out) {
  TriangleSetup& setup = *out;
  const ScreenVertex* v[3] = {v0, v1, v2};
  // Positions snap to 1/256 pixel; outside a generous range (or not numbers) nothing is drawn. Snapped,
  // they lie within ±2^28 and their differences within ±2^29: 32-bit words, whose products the
  // processor makes 64 bits wide in one multiplication.
  int32_t X[3], Y[3];
  for (int i = 0; i < 3; i++) {
    float x = v[i]->values[0], y = v[i]->values[1];
    if (!(x > -kSnapRange && x < kSnapRange && y > -kSnapRange && y < kSnapRange)) return false;
    X[i] = SnapToGrid(x);
    Y[i] = SnapToGrid(y);
  }
  // Twice the signed area in 1/256-pixel units squared, so 65536 stands for one square pixel. Zero
  // is turned away because the area is divided by later.
  int64_t area = (int64_t)(X[1] - X[0]) * (Y[2] - Y[0]) - (int64_t)(X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return false;
  // Culling reads the winding from the sign, so it has to come before the swap below makes the
  // area positive.
  if ((state->renderState128 == 0x900 && area > 0) || (state->renderState128 == 0x901 && area < 0)) return false;
  if (area < 0) {
    // Swapping the last two makes the inside positive.
    const ScreenVertex* t = v[1];
    // Vertices and snapped positions are swapped together, so each position keeps its own
    // attributes. Vertex 0 stays in place.
    v[1] = v[2];
    v[2] = t;
    int32_t tx = X[1], ty = Y[1];
    X[1] = X[2];
    Y[1] = Y[2];
    X[2] = tx;
    Y[2] = ty;
    area = -area;
  }

  TargetKind kind = TargetKindOf(state->targetFormat);
  if (kind == kTargetRefused) {
    WarnRefusedFormat(state->targetFormat);
    return false;
  }
  if (state->targetData == 0) return false;

  int64_t minX = X[0] < X[1] ? (X[0] < X[2] ? X[0] : X[2]) : (X[1] < X[2] ? X[1] : X[2]);
  int64_t maxX = X[0] > X[1] ? (X[0] > X[2] ? X[0] : X[2]) : (X[1] > X[2] ? X[1] : X[2]);
  int64_t minY = Y[0] < Y[1] ? (Y[0] < Y[2] ? Y[0] : Y[2]) : (Y[1] < Y[2] ? Y[1] : Y[2]);
  int64_t maxY = Y[0] > Y[1] ? (Y[0] > Y[2] ? Y[0] : Y[2]) : (Y[1] > Y[2] ? Y[1] : Y[2]);
  // The shift rounds down for negative positions too, and the ends are exclusive. Snapped x from
  // 640 to 1100, or 2.5 to about 4.3 pixels, gives columns 2 to 4 with an end of 5.
  int64_t boxX0 = minX >> 8, boxX1 = (maxX >> 8) + 1, boxY0 = minY >> 8, boxY1 = (maxY >> 8) + 1;
  int64_t clipX0 = state->viewportRect[0] > 0 ? state->viewportRect[0] : 0;
  int64_t clipY0 = state->viewportRect[1] > 0 ? state->viewportRect[1] : 0;
  int64_t clipX1 = state->viewportRect[2] < (int64_t)state->targetWidth ? state->viewportRect[2] : state->targetWidth;
  int64_t clipY1 = state->viewportRect[3] < (int64_t)state->targetHeight ? state->viewportRect[3] : state->targetHeight;
  if (boxX0 < clipX0) boxX0 = clipX0;
  if (boxY0 < clipY0) boxY0 = clipY0;
  if (boxX1 > clipX1) boxX1 = clipX1;
  if (boxY1 > clipY1) boxY1 = clipY1;
  if (boxX0 >= boxX1 || boxY0 >= boxY1) return false;

  setup.state = state;
  setup.boxX0 = (int32_t)boxX0;
  setup.boxX1 = (int32_t)boxX1;
  setup.boxY0 = (int32_t)boxY0;
  setup.boxY1 = (int32_t)boxY1;
  setup.band = band;
  setup.bandCount = bandCount;
  // Edge k runs from vertex k + 1 to vertex k + 2, so it weighs vertex k. On an edge (function 0)
  // only top and left edges keep the pixel: the neighbour on the far side gets the rest.
  for (int k = 0; k < 3; k++) {
    // For vertices (0,0), (4,0), (0,4) in pixels, edge 0 has dx = -1024 and dy = 1024, so its
    // origin is 1048576, the whole area: vertex 0 has full weight there. Both its steps are
    // -262144 per pixel, reaching 0 at (4,0). It is neither top nor left and gets bias 1; the
    // other two get 0.
    int a = (k + 1) % 3, b = (k + 2) % 3;
    int32_t dx = X[b] - X[a], dy = Y[b] - Y[a];
    bool topLeft = (dy == 0 && dx > 0) || dy < 0;
    setup.edges[k].stepX = (int64_t)-dy * 256;
    setup.edges[k].stepY = (int64_t)dx * 256;
    setup.edges[k].origin = (int64_t)dy * X[a] - (int64_t)dx * Y[a];
    setup.edges[k].bias = topLeft ? 0 : 1;
    SetEdgeRowSteps(&setup.edges[k]);
  }
  setup.area = area;
  // Within the box (rows and columns below 2^16) every value of the edges is then below 2^52.
  const int64_t wide = (int64_t)1 << 50, steep = (int64_t)1 << 34;
  // A double holds integers exactly up to 2^53. An origin below 2^50 plus two steps below 2^34
  // taken at most 2^16 times stays under 3 × 2^50, so no edge value is rounded. Larger triangles
  // clear the flag.
  setup.edgesInDoubles = boxX1 <= 65536 && boxY1 <= 65536;
  for (int k = 0; k < 3; k++) {
    const RasterEdge* e = &setup.edges[k];
    if (!(e->origin > -wide && e->origin < wide && e->stepX > -steep && e->stepX < steep && e->stepY > -steep &&
          e->stepY < steep)) {
      setup.edgesInDoubles = 0;
    }
  }

  uint32_t n = attributeCount < kRasterAttributeLimit ? attributeCount : kRasterAttributeLimit;
  // Group 0 carries depth and q, the others the attributes four at a time.
  // Only the groups in use are filled, the last one's unused components with 0.
  float values[3][kRasterGroupLimit * 4];
  // Ten attributes give 1 + 13 / 4 = 4 groups, with values[14] and values[15] filled with 0.
  setup.groupCount = 1 + (n + 3) / 4;
  for (int i = 0; i < 3; i++) {
    values[i][0] = v[i]->values[2];
    values[i][1] = v[i]->values[3];
    values[i][2] = values[i][3] = 0.0f;
    for (uint32_t j = 0; j < n; j++) values[i][4 + j] = v[i]->values[4 + j];
    for (uint32_t j = 4 + n; j < setup.groupCount * 4; j++) values[i][j] = 0.0f;
  }
  double inverseArea = 1.0 / ExactDouble(area);
  for (uint32_t g = 0; g < setup.groupCount; g++) {
    for (int c = 0; c < 4; c++) {
      uint32_t j = g * 4 + c;
      // Since the three weights sum to 1, a value is base + delta1 × w1 + delta2 × w2, where each
      // weight is its edge function times inverseArea. The weight of vertex 0 need not be
      // computed.
      setup.base[g][c] = values[0][j];
      setup.delta1[g][c] = values[1][j] - values[0][j];
      setup.delta2[g][c] = values[2][j] - values[0][j];
    }
  }
  setup.inverseArea = inverseArea;

  uint32_t stages = state->activeStages < 4 ? state->activeStages : 4;
  setup.stageCount = stages;
  // One level, measured on stage 0, serves the samplers of the other stages too; each limits it to
  // its own chain.
  float level = 0.0f;
  if (stages > 0 && state->stages[0].picture != 0 && state->stages[0].levels > 1) {
    const float xs[3] = {v[0]->values[0], v[1]->values[0], v[2]->values[0]};
    const float ys[3] = {v[0]->values[1], v[1]->values[1], v[2]->values[1]};
    // Dividing by 65536 turns the snapped area into square pixels, the unit TriangleLevel compares
    // texels with. The area is positive by now.
    level = TriangleLevel(xs, ys, v, &state->stages[0], attributeCount, ExactDouble(area) / 65536.0);
  }
  for (uint32_t s = 0; s < stages; s++) PrepareSampler(&setup.samplers[s], &state->stages[s], level);

  setup.depth = state->depthBuffer != 0 ? AtAddress<float>(state->depthBuffer) : nullptr;
  // Without a depth buffer the comparison becomes 7 and writing is off, so depthSpans stays 0 and
  // the null pointer is not needed.
  setup.depthCompare = setup.depth != nullptr ? CompareMask(state->depthTest, state->depthFunction) : 7;
  setup.depthWrite = setup.depth != nullptr && state->depthWrite != 0;
  setup.alphaCompare = CompareMask(state->alphaTest, state->alphaFunction);
  float reference = state->alphaReference;
  // Limited to 0..1 before the conversion, with a reference that is not a number going to 0. A
  // reference of 0.5 becomes 128.
  reference = reference > 0.0f ? (reference < 1.0f ? reference : 1.0f) : 0.0f;
  setup.alphaReference = (int32_t)(reference * 255.0f + 0.5f);
  setup.specular = state->renderState93 != 0;
  setup.fog = state->fog != 0;
  setup.fogColour = Float4{state->fogColour[0], state->fogColour[1], state->fogColour[2], 0.0f};
  setup.textureFactor = Load4(state->textureFactor);
  uint32_t mask = state->colourWriteMask;
  // The lanes follow the red, green, blue, alpha order of UnpackArgb, and the low bit of each mask
  // byte decides its channel. A mask of 0x00010101 keeps alpha unwritten and sets partialMask.
  setup.writeMask = Int4{(mask & 0x00010000) ? -1 : 0,
                         (mask & 0x00000100) ? -1 : 0,
                         (mask & 0x00000001) ? -1 : 0,
                         (mask & 0x01000000) ? -1 : 0};
  setup.partialMask = (mask & 0x01010101) != 0x01010101;
  setup.blending = state->blending != 0;
  setup.blendsByAlpha = setup.blending != 0 && BlendsByAlpha(state);
  setup.target = AtAddress<uint8_t>(state->targetData);
  setup.pitch = state->targetPitch;
  setup.rowLength = state->targetWidth;
  setup.format = state->targetFormat;

  // General is the fallback that the shortcuts must earn: no stages for flat, or a single present,
  // non-cube texture with plain modulation and a simple sampler for modulated.
  StageMode mode = kStagesGeneral;
  if (kind != kTargetOther16) {
    if (stages == 0) mode = kStagesFlat;
    if (stages == 1 && setup.samplers[0].present && setup.samplers[0].cube == 0 &&
        IsModulatedTexture(&state->stages[0]) && SamplerIsSimple(&setup.samplers[0])) {
      mode = kStagesModulated;
    }
  }
  setup.mode = mode;
  setup.kind = kind;
  setup.extrasSpans = mode == kStagesGeneral || setup.specular || setup.fog || setup.alphaCompare != 7;
  setup.depthSpans = setup.depthCompare != 7 || setup.depthWrite;
  setup.wideLanes = RasterWideLanes();
  // The texture coordinates sit in group 3, hence at least four groups. Specular, fog, an alpha
  // test, a partial mask or another blend rules these lanes out, and a blending triangle then
  // needs the blend terms filled below.
  setup.modulatedLanes = mode == kStagesModulated && kind == kTarget32 && !setup.extrasSpans && setup.groupCount >= 4 &&
                         !setup.partialMask && (!setup.blending || setup.blendsByAlpha);
  // The lane routines blend by alpha themselves: only the general one reads the blend's terms.
  if (setup.blending && !setup.modulatedLanes) PrepareBlend(&setup.blend, state);
  return true;
}

// ---- Frame preparation ----

static void PrepareStatePictures(const DrawState* state) {
  // The same limit of four stages as in SetUpTriangle, so the stages that can be drawn are the
  // ones prepared.
  uint32_t stages = state->activeStages < 4 ? state->activeStages : 4;
  for (uint32_t s = 0; s < stages; s++) PrepareStageLevels(&state->stages[s]);
}

void PrepareFrameStagePictures(RecordedFrame* frame) {
  // Begins the new frame for the stage levels even when the frame has no commands.
  BeginStageLevelFrame();
  if (frame->commands == nullptr) return;
  for (uint32_t offset = 0; offset + sizeof(RenderCommand) <= frame->used;) {
    const RenderCommand* command = (const RenderCommand*)(frame->commands + offset);
    // A size below the header's, zero included, could keep the loop from advancing, and one beyond
    // the bytes left would read past the recording. Either ends the walk. The loop condition keeps
    // offset within used, so the subtraction cannot wrap.
    if (command->size < sizeof(RenderCommand) || command->size > frame->used - offset) break;
    uint32_t payload = command->size - sizeof(RenderCommand);
    // This kind carries the DrawState itself right after the header, so the payload must be large
    // enough before it is read.
    if (command->kind == kCmdDrawState && payload >= sizeof(DrawState)) {
      PrepareStatePictures((const DrawState*)(command + 1));
    } else if (command->kind == kCmdDraw && payload >= sizeof(CmdDrawPayload)) {
      // A draw command carries only the address of its record, where the state lives. Records
      // without triangles are passed over, as they need no levels.
      const DrawRecord* record = AtAddress<const DrawRecord>(((const CmdDrawPayload*)(command + 1))->record);
      if (record != nullptr && record->triangleCount != 0) PrepareStatePictures(&record->state);
    }
    // Advancing by the recorded size steps over kinds this pass does not handle.
    offset += command->size;
  }
}
