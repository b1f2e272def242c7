/*
 * Settles, one draw at a time, where clip-form vertices land in a widened picture and whether the
 * draw is shown at all. ApplyScreenRules drives it: it boxes the vertices on screen, lets the menu
 * drawings act first, works out flatness, coverage and layout class, then takes a row of the rule
 * table and either rewrites clip positions in the context's output or stores a class in the draw
 * state. The HUD-drop test comes last and works from the range measured before the rule moved
 * anything. The counters are relaxed atomics, which ReportWideStatistics takes and clears.
 */
#include "widescreen_rules.h"

#include <string.h>

#include "menu_drawings.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "vertex_jobs.h"

WideStatistics gWideStatistics;

// Seeds an empty box inside out, so that the first vertex in front of the eye replaces all four
// edges.
static const float kFarAway = 1e30f;
// Relative to the first vertex's w: at w = 100 the others may differ by 0.01.
static const float kFlatTolerance = 0.0001f;
static const float kWholeWidth = 0.95f;  // a viewport at least this share of the target is full width
static const float kSpanShare = 0.9f;
// On a 640-wide target an edge snaps from up to 6.4 pixels away.
static const float kSnapShare = 0.01f;
static const float kLeftThird = 0.34f;
static const float kRightThird = 0.66f;
static const float kFourByThree = 1.3333334f;
static const float kPixelEdge = 0.5f;  // pixel centres lie on whole numbers: a target ends half a pixel out

// Decided from the recorder's flags: the 3D scene keeps the projection the renderers widen, flat
// pieces are 4:3 art that must not be stretched unless they cover the whole picture.
const WideRuleRow kWideRules[] = {
    {1,
     kWideAny,
     kWideAny,
     kWideAny,
     kWideAny,
     kWideOwnViewport,
     "a mirror, the race map or a split screen in a viewport of its own keeps its proportions"},
    {0,
     1,
     1,
     kWideAny,
     kWideAny,
     kWideBackdrop,
     "a flat draw over the whole target is a backdrop: stretched to the wide picture with no seam at its edges"},
    {0, 0, kWideAny, 1, kWideAny, kWideKeepProjection, "the 3D scene widens with the picture"},
    {0,
     1,
     0,
     1,
     1,
     kWideSqueezed,
     "a flat piece of the race or the intro drawn through the projection keeps its 4:3 shape where it is"},
    {0, 1, 0, 1, 0, kWideKeepProjection, "flat scenery of the menus' 3D scenes widens with them"},
    {0,
     kWideAny,
     kWideAny,
     0,
     kWideAny,
     kWideHudPiece,
     "a 2D piece of the HUD or the menus keeps its 4:3 shape at the edge it belongs to, or in the middle"},
};
// The header declares the table without a bound, so other files need this count to walk it.
const uint32_t kWideRuleCount = sizeof(kWideRules) / sizeof(kWideRules[0]);

// The value is reduced to 0 or 1 before the comparison, so any non-zero flag meets a condition of
// 1.
static bool Meets(uint8_t condition, uint32_t value) { return condition == kWideAny || condition == (value != 0); }

// Order decides where rows overlap: a flat, full-target draw without the widescreen flag fits both
// the backdrop row and the HUD row, and must reach the backdrop first. Example: narrow 0, flat 1,
// full 0, widescreen 1, racing 1 passes the first three rows and is squeezed by the fourth.
const WideRuleRow& WideRuleFor(uint32_t narrowViewport, uint32_t flat, uint32_t fullTarget, uint32_t widescreen,
                               uint32_t racingOrHudDrop) {
  for (uint32_t i = 0; i < kWideRuleCount; i++) {
    const WideRuleRow& row = kWideRules[i];
    if (Meets(row.narrowViewport, narrowViewport) && Meets(row.flat, flat) && Meets(row.fullTarget, fullTarget) &&
        Meets(row.widescreen, widescreen) && Meets(row.racingOrHudDrop, racingOrHudDrop)) {
      return row;
    }
  }
  return kWideRules[kWideRuleCount - 1];  // the rows cover every case; never reached
}

// The divide by w is unguarded, so callers filter on w first. With a viewport at x 0 and 640 wide,
// x/w of -1, 0 and 1 give 0, 320 and 640. Clip y points up and screen y down, hence the reversed
// sign.
void ScreenPosition(const DrawState& state, const float* clip, float* sx, float* sy) {
  float w = clip[3];
  *sx = (clip[0] / w + 1.0f) * 0.5f * state.viewport[2] + state.viewport[0];
  *sy = (1.0f - clip[1] / w) * 0.5f * state.viewport[3] + state.viewport[1];
}

ScreenBox ScreenBoxOfVertices(const DrawState& state, const ScreenVertex* vertices, uint32_t count) {
  ScreenBox box = {kFarAway, kFarAway, -kFarAway, -kFarAway, 0};
  for (uint32_t i = 0; i < count; i++) {
    const float* v = vertices[i].values;
    // Written as a negated test so that a NaN w also counts as behind and never reaches the
    // divide.
    if (!(v[3] > 0.0f)) {
      box.behind++;
      continue;
    }
    float sx, sy;
    ScreenPosition(state, v, &sx, &sy);
    if (sx < box.left) box.left = sx;
    if (sx > box.right) box.right = sx;
    if (sy < box.top) box.top = sy;
    if (sy > box.bottom) box.bottom = sy;
  }
  return box;
}

// A single vertex has nothing to compare with and is not flat. A draw that passes has w above 0
// throughout, which the squeeze relies on when it divides.
int IsFlatDraw(const ScreenVertex* vertices, uint32_t count) {
  if (count < 2) return 0;
  float first = vertices[0].values[3];
  if (!(first > 0.0f)) return 0;
  for (uint32_t i = 1; i < count; i++) {
    float apart = vertices[i].values[3] - first;
    if (apart < 0.0f) apart = -apart;
    // The negated comparison makes a NaN w fail the test as well.
    if (!(apart <= kFlatTolerance * first)) return 0;
  }
  return 1;
}

// On a 640 x 480 target the viewport must be at least 608 wide, and the box more than 576 wide and
// 432 high. Flatness is not tested here; ApplyScreenRules does that first. An empty box has a
// negative span and fails.
int IsFullTargetDraw(const DrawState& state, const ScreenBox& box) {
  float width = (float)state.targetWidth, height = (float)state.targetHeight;
  if (!(state.viewport[2] >= kWholeWidth * width) || !(state.viewport[3] > 0.0f)) return 0;
  return box.right - box.left > kSpanShare * width && box.bottom - box.top > kSpanShare * height;
}

void ScreenXRangeOfVertices(uint32_t count, const VertexWorkerContext* context, float* outMin, float* outMax) {
  ScreenBox box = ScreenBoxOfVertices(context->record->state, context->output, count);
  *outMin = box.left;
  *outMax = box.right;
}

// The edge the box's edge snaps to, or the edge itself when it lies further off.
static float SnappedEdge(float edge, float target, float tolerance) {
  float apart = edge - target;
  if (apart < 0.0f) apart = -apart;
  // Returns the target itself, not a sum near it, so the caller can tell by plain inequality
  // whether an edge moved.
  return apart <= tolerance ? target : edge;
}

// t in [0, 1] across the box, so that both ends land exactly on their targets.
static float MapAcross(float value, float from0, float from1, float to0, float to1) {
  // The two ends must differ, or this divides by zero; the caller's mapX and mapY see to that.
  // Weighting both targets gives exactly to0 at t = 0 and exactly to1 at t = 1.
  double t = ((double)value - from0) / ((double)from1 - from0);
  return (float)(to0 * (1.0 - t) + to1 * t);
}

// Vertices between the edges move in proportion, so the piece stays whole. On a 640-wide target a
// box from 0 to 640 becomes -0.5 to 639.5. When only one edge snaps, the other maps onto itself.
void RemapVerticesScreenRange(VertexWorkerContext* context, uint32_t count) {
  const DrawState& state = context->record->state;
  ScreenVertex* vertices = context->output;
  ScreenBox box = ScreenBoxOfVertices(state, vertices, count);
  // A vertex behind the eye has no usable screen position, and moving just the others would tear
  // the shape.
  if (box.behind != 0 || count == 0) return;
  float width = (float)state.targetWidth, height = (float)state.targetHeight;
  float left = SnappedEdge(box.left, -kPixelEdge, kSnapShare * width);
  float right = SnappedEdge(box.right, width - kPixelEdge, kSnapShare * width);
  float top = SnappedEdge(box.top, -kPixelEdge, kSnapShare * height);
  float bottom = SnappedEdge(box.bottom, height - kPixelEdge, kSnapShare * height);
  // An axis with no extent or no moved edge is skipped, which leaves its clip values bit for bit
  // as they were.
  bool mapX = box.right > box.left && (left != box.left || right != box.right);
  bool mapY = box.bottom > box.top && (top != box.top || bottom != box.bottom);
  if (!mapX && !mapY) return;
  for (uint32_t i = 0; i < count; i++) {
    float* v = vertices[i].values;
    float w = v[3];
    float sx, sy;
    ScreenPosition(state, v, &sx, &sy);
    if (mapX) {
      sx = MapAcross(sx, box.left, box.right, left, right);
      // The inverse of ScreenPosition, multiplied by w again so that the later perspective divide
      // lands on sx; z and w stay untouched.
      v[0] = (float)((2.0 * ((double)sx - state.viewport[0]) / state.viewport[2] - 1.0) * w);
    }
    if (mapY) {
      sy = MapAcross(sy, box.top, box.bottom, top, bottom);
      v[1] = (float)((1.0 - 2.0 * ((double)sy - state.viewport[1]) / state.viewport[3]) * w);
    }
  }
}

// At width 640 the limits are 217.6 and 422.4: 20 to 200 is left, 430 to 620 is right, 100 to 500
// is centred. The whole range must lie within an outer third; a piece that reaches past it is
// centred.
uint32_t LayoutClassOfRange(float left, float right, float width) {
  if (right <= kLeftThird * width) return kLayoutLeft;
  if (left >= kRightThird * width) return kLayoutRight;
  return kLayoutCentred;
}

static bool NarrowViewport(const DrawState& state) {
  return state.viewport[2] < kWholeWidth * (float)state.targetWidth;
}

// A narrow viewport replaces the vertices' range because the piece's place is set by the viewport.
// One at x 440 and 160 wide on a 640 target spans 440 to 600 and is classed right.
uint32_t LayoutClassOfDraw(const DrawRecord* record, float left, float right) {
  if (record->hudWide == 0 || record->vrPose != 0) return kLayoutCentred;
  const DrawState& state = record->state;
  if (NarrowViewport(state)) {
    left = state.viewport[0];
    right = state.viewport[0] + state.viewport[2];
  }
  return LayoutClassOfRange(left, right, (float)state.targetWidth);
}

// Works on x/w, so w must not be 0; the squeezed rule row takes only flat draws, whose w is
// positive. With a factor of 16/9, s is 0.75: around a centre of 0.5, a vertex at 0.7 moves to
// 0.65.
void SqueezeHorizontally(ScreenVertex* vertices, uint32_t count, float factor) {
  if (count == 0 || !(factor > 0.0f)) return;
  double sum = 0.0;
  for (uint32_t i = 0; i < count; i++) sum += (double)vertices[i].values[0] / vertices[i].values[3];
  // This is the mean of the vertices, not the middle of their box, so a position repeated in the
  // list weighs more.
  float centre = (float)(sum / count);
  float s = kFourByThree / factor;
  for (uint32_t i = 0; i < count; i++) {
    float* v = vertices[i].values;
    v[0] = ((v[0] / v[3] - centre) * s + centre) * v[3];
  }
}

// The same limits as LayoutClassOfRange, but independent of the hud setting and the VR pose.
static bool InOuterThirds(float left, float right, float width) {
  return right <= kLeftThird * width || left >= kRightThird * width;
}

int DropsHudDraw(const DrawRecord* record, float factor, uint32_t layoutClass, float left, float right) {
  if (record->hudDrop == 0) return 0;
  // While widening, the class alone decides. It is centred when the hud setting is not wide or a
  // VR pose is set, and then nothing is dropped here.
  if (factor > 0.0f) return layoutClass != kLayoutCentred;
  const DrawState& state = record->state;
  float width = (float)state.targetWidth;
  if (NarrowViewport(state)) return InOuterThirds(state.viewport[0], state.viewport[0] + state.viewport[2], width);
  // Projected draws with more than 8 vertices or with depth testing also go by their class; the
  // rest fall through to their own screen range.
  if (record->widescreen != 0 && (record->vertexCount > 8 || state.depthTest != 0)) {
    return layoutClass != kLayoutCentred;
  }
  return InOuterThirds(left, right, width);
}

static float FactorOf(const DrawState& state) {
  float factor;
  // The slot carries a float's bit pattern, so the bytes are copied; a cast would convert the
  // number instead.
  memcpy(&factor, &state.widescreenSlot, sizeof(factor));
  return factor;
}

// A frame that --dump writes: a multiple of its interval, inside the --dump-frames window. A window
// counted from the frame end's origin selects nothing until that origin is known.
static bool DumpSelects(uint32_t frame) {
  const HostOptions& o = gHostOptions;
  // The zero test must come first, since it guards the modulus. With an interval of 10 and a
  // window of 100 to 120, frames 100, 110 and 120 are selected.
  if (o.dumpEvery == 0 || frame % o.dumpEvery != 0) return false;
  if (o.dumpFrames == 0) return true;
  return o.dumpFramesRelative == 0 && frame >= o.dumpFramesFirst && frame <= o.dumpFramesLast;
}

// Needs at least one vertex, which the caller's flat test guarantees. The box was measured before
// the rule ran, so the x range shown for a backdrop is the one before snapping.
static void TraceFlatDraw(const DrawRecord* record, const ScreenVertex* vertices, const ScreenBox& box, bool backdrop) {
  float low = vertices[0].values[3], high = low;
  for (uint32_t i = 1; i < record->vertexCount; i++) {
    float w = vertices[i].values[3];
    if (w < low) low = w;
    if (w > high) high = w;
  }
  const TextureStage& stage = record->state.stages[0];
  LogMessage(kLogInfo,
             "wide: nv %u x %.1f..%.1f w %.3f..%.3f tex %ux%u -> %s",
             record->vertexCount,
             (double)box.left,
             (double)box.right,
             (double)low,
             (double)high,
             stage.width,
             stage.height,
             backdrop ? "BACKDROP" : "3d");
}

static void TraceWidenedDraw(const DrawRecord* record, uint32_t layoutClass, const ScreenBox& box) {
  const DrawState& state = record->state;
  LogMessage(kLogInfo,
             "wtrace f%u mode %u x %.1f %.1f y %.1f %.1f sc %d %d %d %d vp %.0f %.0f persp %u z %u nv %u tex %ux%u%s",
             record->frameNumber,
             layoutClass,
             (double)box.left,
             (double)box.right,
             (double)box.top,
             (double)box.bottom,
             state.viewportRect[0],
             state.viewportRect[1],
             state.viewportRect[2],
             state.viewportRect[3],
             (double)state.viewport[0],
             (double)state.viewport[2],
             record->widescreen,
             state.depthTest,
             record->vertexCount,
             state.stages[0].width,
             state.stages[0].height,
             record->frontEnd != 0 ? " fe" : "");
}

static void CountClass(uint32_t layoutClass) {
  // Classes 2 to 4 index entries 0 to 2. Slot 0 would fall outside the array, so the caller skips
  // it.
  gWideStatistics.classes[layoutClass - kLayoutCentred].fetch_add(1, std::memory_order_relaxed);
}

int ApplyScreenRules(VertexWorkerContext* context, DrawRecord* record) {
  uint32_t count = record->vertexCount;
  ScreenVertex* vertices = context->output;
  DrawState& state = record->state;
  float factor = FactorOf(state);
  // The 3D and race draws of a 4:3 frame are what most frames hold: nothing here looks at them.
  bool menus = record->widescreen == 0 && record->racing == 0;
  if (!menus && !(factor > 0.0f) && record->hudDrop == 0) return 0;

  ScreenBox box = ScreenBoxOfVertices(state, vertices, count);
  if (menus) {
    // Runs before anything is measured for the rules, because it can move vertices or drop the
    // draw; a moved draw gets a new box, so that its flatness, coverage and class describe its new
    // place.
    MenuDrawingResult menu = RecogniseMenuDrawings(context, record, box);
    if (menu == kMenuDrawingDropped) return 1;
    if (menu == kMenuDrawingMoved) box = ScreenBoxOfVertices(state, vertices, count);
  }
  uint32_t flat = IsFlatDraw(vertices, count);
  uint32_t fullTarget = flat && IsFullTargetDraw(state, box);
  // The box's x range is ScreenXRangeOfVertices over the same vertices.
  float left = box.left, right = box.right;
  uint32_t layoutClass = LayoutClassOfDraw(record, left, right);

  if (factor > 0.0f) {
    gWideStatistics.on.store(1, std::memory_order_relaxed);
    uint32_t narrow = NarrowViewport(state);
    const WideRuleRow& rule =
        WideRuleFor(narrow, flat, fullTarget, record->widescreen, record->racing != 0 || record->hudDrop != 0);
    // Layout classes start at 2, so 0 is free to mean that the rule gave none, and the draw's
    // layout slot then stays as it was.
    uint32_t slot = 0;
    switch (rule.treatment) {
      case kWideKeepProjection: gWideStatistics.stretched.fetch_add(1, std::memory_order_relaxed); break;
      case kWideBackdrop:
        RemapVerticesScreenRange(context, count);
        gWideStatistics.stretched.fetch_add(1, std::memory_order_relaxed);
        break;
      case kWideSqueezed:
        SqueezeHorizontally(vertices, count, factor);
        gWideStatistics.squeezed.fetch_add(1, std::memory_order_relaxed);
        break;
      case kWideHudPiece: slot = layoutClass; break;
      case kWideOwnViewport:
        // Only the race's HUD goes to the edges by its viewport; anything else stays in the middle.
        if (record->racing == 0) layoutClass = kLayoutCentred;
        slot = layoutClass;
        break;
    }
    if (slot != 0) {
      state.layoutSlot = slot;
      CountClass(slot);
    }
    if (gHostOptions.traceWide != 0) {
      if (flat && (record->widescreen != 0 || fullTarget)) {
        TraceFlatDraw(record, vertices, box, rule.treatment == kWideBackdrop);
      }
      // Where the draw lands once the rules are through with it.
      if (DumpSelects(record->frameNumber)) TraceWidenedDraw(record, slot, ScreenBoxOfVertices(state, vertices, count));
    }
  }

  // Also reached when the picture is not widened. The own-viewport rule may have reset the class
  // to centred above, and that reset counts here.
  if (DropsHudDraw(record, factor, layoutClass, left, right)) {
    gWideStatistics.dropped.fetch_add(1, std::memory_order_relaxed);
    return 1;
  }
  return 0;
}

void ReportWideStatistics() {
  WideStatistics& s = gWideStatistics;
  // Taken and cleared in one step each: a worker counting meanwhile lands in the next report.
  uint32_t stretched = s.stretched.exchange(0, std::memory_order_relaxed);
  uint32_t centred = s.classes[0].exchange(0, std::memory_order_relaxed);
  uint32_t squeezed = s.squeezed.exchange(0, std::memory_order_relaxed);
  uint32_t dropped = s.dropped.exchange(0, std::memory_order_relaxed);
  // The edge classes do not appear in the line but are cleared along with the rest.
  for (uint32_t k = 1; k < 3; k++) s.classes[k].store(0, std::memory_order_relaxed);
  if (s.on.load(std::memory_order_relaxed) != 0) {
    LogMessage(kLogInfo,
               "    wide: %u 3D/stretched, %u 4:3-centred (%u flat 3D overlays, %u HUD draws hidden in the intro)",
               stretched,
               centred,
               squeezed,
               dropped);
  }
}
