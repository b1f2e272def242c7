// The screen rules of vertex processing, over records filled as the recorder fills them: the flat and
// full-target tests at their thresholds, the edge snap, the layout classes, the squeeze, the five
// steps of the HUD-drop test, each row of the decision table, the trace lines, and whole draws
// through ProcessDrawVertices (a 2D quad in a 4:3 frame: kept in the middle, dropped at the side).
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "graphics/draw_storage.h"
#include "graphics/host_address.h"
#include "graphics/vertex/primitive_assembly.h"
#include "graphics/vertex/vertex_jobs.h"
#include "graphics/vertex/widescreen_rules.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"
#include "test_platform.h"

namespace {

// The thresholds below follow from this size: the left third ends at 0.34 x 640 = 217.6 and the
// right third starts at 0.66 x 640 = 422.4.
const float kW = 640.0f, kH = 480.0f;

// What the recorder's classification gives a draw.
struct Flags {
  float factor;  // the widescreen factor it wrote into the draw state
  // The cases fill these by position. widescreen is the flag that makes a draw count as 3D,
  // whatever the factor says: a 4:3 frame can have it set with factor 0.
  uint32_t widescreen, racing, hudDrop, hudWide, vrPose, frontEnd, depthTest;
};
// A 4:3 frame is written as factor 0, not 4/3.
const Flags k43 = {0, 0, 0, 0, 1, 0, 0, 0};
const Flags k169 = {16.0f / 9.0f, 0, 0, 0, 1, 0, 0, 0};

struct Point {
  float sx, sy, w;
};

// Holds one context and one record that the helpers share. Record has to run before Vertices or
// Quad: it clears the record, vertex count included, and sets the viewport by which they turn
// screen points into clip form.
class WidescreenRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
    record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
    // Vertices does not check this capacity, so a case may give at most 64 points.
    context->outputCapacity = 64;
    context->output = (ScreenVertex*)PageAlloc(64 * sizeof(ScreenVertex));
    context->record = record;
    ResetStatistics();
    // Options and log are global to the process: without a clean start, a trace switch or a line
    // left by an earlier test would upset the exact log comparisons.
    gHostOptions = {};
    TakeTestLog();
  }
  void TearDown() override {
    ResetDrawStorage(&gDrawStorageArenas[0]);
    PageFree(context->output, 64 * sizeof(ScreenVertex));
    PageFree(context, sizeof(VertexWorkerContext));
    PageFree(record, sizeof(DrawRecord));
    gHostOptions = {};
    gVertexPlacement.gpu = 0, gVertexPlacement.rebuild = 0;
  }
  static void ResetStatistics() {
    // The switch goes off before the report clears the counts, so a case starts from zero; a
    // widened draw turns it on again. The log is emptied afterwards so that no report line reaches
    // a later comparison.
    gWideStatistics.on.store(0);
    ReportWideStatistics();
    TakeTestLog();
  }
  // A record as the recorder leaves it: the whole 640 x 480 back buffer, its viewport and the flags.
  void Record(const Flags& f, float viewportX = 0, float viewportWidth = kW) {
    // Clearing the whole record also resets layoutSlot and the claim, so nothing carries over from
    // the previous case.
    MemFill(record, 0, sizeof(DrawRecord));
    DrawState& s = record->state;
    s.targetWidth = (uint32_t)kW, s.targetHeight = (uint32_t)kH;
    // viewport holds a position and a size, viewportRect holds edges: x 440 with width 200 becomes
    // a rectangle from 440 to 640.
    s.viewport[0] = viewportX, s.viewport[2] = viewportWidth, s.viewport[3] = kH;
    s.viewportRect[0] = (int32_t)viewportX, s.viewportRect[2] = (int32_t)(viewportX + viewportWidth);
    s.viewportRect[3] = (int32_t)kH;
    s.viewportMaxZ = 1;
    s.depthTest = f.depthTest;
    // The slot takes the bits of the float unchanged; an assignment could convert the value
    // instead of keeping its pattern.
    memcpy(&s.widescreenSlot, &f.factor, 4);
    s.stages[0].texture = 1, s.stages[0].width = 64, s.stages[0].height = 32;
    record->widescreen = f.widescreen, record->racing = f.racing, record->hudDrop = f.hudDrop;
    // A VR pose overrides the wide HUD, so a case that sets both gets the centred layout.
    record->hudWide = f.hudWide && !f.vrPose, record->vrPose = f.vrPose, record->frontEnd = f.frontEnd;
    // 40 is a multiple of the dump interval of 20 used by the trace test, which makes this a
    // traced frame there.
    record->frameNumber = 40;
    // The same flags again as bits of one byte, derived from the same source so that the two forms
    // cannot disagree.
    record->classification = (uint8_t)((f.racing ? kDrawClassRacing : 0) | (f.frontEnd ? kDrawClassFrontEnd : 0) |
                                       (f.widescreen ? kDrawClassWidescreen : 0) | (f.hudDrop ? kDrawClassHudDrop : 0));
    record->arena = 1;
    record->attributeCount = 12;
    record->primitive = kPrimitiveQuadList;
  }
  // Clip-form vertices at the given screen points.
  void Vertices(const std::vector<Point>& points) {
    const DrawState& s = record->state;
    record->vertexCount = record->primitiveCount = (uint32_t)points.size();
    for (uint32_t i = 0; i < points.size(); i++) {
      float* v = context->output[i].values;
      MemFill(v, 0, sizeof(ScreenVertex));
      float w = points[i].w;
      // The inverse of ScreenX. Screen x 480 in a 640 viewport is 2 x 480 / 640 - 1 = 0.5, stored
      // as 1.0 at w 2; dividing by w again gives 480.
      v[0] = (2.0f * (points[i].sx - s.viewport[0]) / s.viewport[2] - 1.0f) * w;
      // Screen y grows downwards and clip y upwards, hence the reversed sign. The viewport's top
      // is left out because Record keeps it at 0.
      v[1] = (1.0f - 2.0f * points[i].sy / s.viewport[3]) * w;
      v[2] = 0.5f * w, v[3] = w;
      v[4] = v[5] = v[6] = v[7] = 1.0f;
    }
  }
  // A rectangle of four vertices at depth w.
  void Quad(float left, float right, float top = 100, float bottom = 140, float w = 1) {
    // Starts at the top left and goes clockwise on the screen. The tests rely on this order:
    // vertices 0 and 1 give the left and right edges, 0 and 2 the top and bottom.
    Vertices({{left, top, w}, {right, top, w}, {right, bottom, w}, {left, bottom, w}});
  }
  // Screen x of vertex i as assembly will place it (double precision).
  double ScreenX(uint32_t i) const {
    const float* v = context->output[i].values;
    // Divides by w, so it is meaningful only for vertices whose w is not zero.
    return ((double)v[0] / v[3] + 1.0) * 0.5 * record->state.viewport[2] + record->state.viewport[0];
  }
  double ScreenY(uint32_t i) const {
    const float* v = context->output[i].values;
    return (1.0 - (double)v[1] / v[3]) * 0.5 * record->state.viewport[3] + record->state.viewport[1];
  }
  std::vector<float> Saved() const {
    // A vertex is 28 floats, of which the first four are the clip position. Copying them all lets
    // a test demand that nothing changed, not just the position.
    std::vector<float> out(record->vertexCount * 28);
    memcpy(out.data(), context->output, out.size() * 4);
    return out;
  }
  VertexWorkerContext* context = nullptr;
  DrawRecord* record = nullptr;
};

}  // namespace

TEST_F(WidescreenRulesTest, TheFlatAndFullTargetTestsAtTheirThresholds) {
  struct Case {
    const char* what;
    std::vector<float> ws;
    int flat;
  };
  // The tolerance is 0.0001 times the first w. At w 2 that is 0.0002, so 2.00019 passes and
  // 2.00025 does not; at w 1000 it is 0.1, so a difference of 0.09 still passes. A positive w and
  // at least two vertices are needed as well.
  const Case flats[] = {
      {"equal depths", {2, 2, 2, 2}, 1},
      {"within 0.0001 of the first", {2, 2.00019f, 1.99981f}, 1},
      {"just beyond", {2, 2.00025f}, 0},
      {"relative to the first, not absolute", {1000, 1000.09f}, 1},
      {"one vertex is not a flat draw", {1}, 0},
      {"behind the eye", {-1, -1, -1}, 0},
      {"at w 0", {0, 0}, 0},
  };
  for (const Case& c : flats) {
    SCOPED_TRACE(c.what);
    std::vector<ScreenVertex> v(c.ws.size());
    for (uint32_t i = 0; i < v.size(); i++) v[i].values[3] = c.ws[i];
    EXPECT_EQ(IsFlatDraw(v.data(), (uint32_t)v.size()), c.flat);
  }
  struct Full {
    const char* what;
    float viewportWidth, viewportHeight;
    float left, right, top, bottom;
    int full;
  };
  // The box must cover more than 0.9 of the target both ways, that is over 576 by 432, while the
  // viewport needs at least 0.95 of the width, 608. The second row just passes with 576.5 by
  // 432.5.
  const Full fulls[] = {
      {"the whole target", 640, 480, 0, 640, 0, 480, 1},
      {"just over 0.9 across and down", 640, 480, 10, 586.5f, 10, 442.5f, 1},
      {"exactly 0.9 across is not more", 640, 480, 0, 576, 0, 480, 0},
      {"exactly 0.9 down is not more", 640, 480, 0, 640, 0, 432, 0},
      {"a viewport of 0.95 of the width", 608, 480, 0, 640, 0, 480, 1},
      {"a narrower viewport", 607.9f, 480, 0, 640, 0, 480, 0},
      {"a viewport without height", 640, 0, 0, 640, 0, 480, 0},
  };
  for (const Full& c : fulls) {
    SCOPED_TRACE(c.what);
    Record(k169);
    // Set after Record, which would otherwise put back the full-size viewport.
    record->state.viewport[2] = c.viewportWidth, record->state.viewport[3] = c.viewportHeight;
    // ScreenBox takes left, top, right, bottom, whereas the case lists left, right, top, bottom.
    ScreenBox box = {c.left, c.top, c.right, c.bottom, 0};
    EXPECT_EQ(IsFullTargetDraw(record->state, box), c.full);
  }
}

TEST_F(WidescreenRulesTest, TheEdgeSnapEndsAFullScreenQuadOnThePixelEdgesAndLeavesOthers) {
  struct Case {
    const char* what;
    float left, right, top, bottom;
    float behindW;  // the last vertex's w (negative: behind the eye)
    double expectLeft, expectRight, expectTop, expectBottom;
  };
  // Pixel centres lie on whole numbers, so the target's edges are at -0.5, 639.5 and 479.5. An
  // edge snaps within 1 % of the size, 6.4 pixels across and 4.8 down: 5.8 is 6.3 away and snaps,
  // 646 is 6.5 away and stays. Each edge is judged by itself, as the last row shows.
  const Case cases[] = {
      {"0.1 inside every edge", -0.4f, 639.6f, -0.4f, 479.6f, 1, -0.5, 639.5, -0.5, 479.5},
      {"already on the edges", -0.5f, 639.5f, -0.5f, 479.5f, 1, -0.5, 639.5, -0.5, 479.5},
      {"6.3 pixels, within 1 %, off is still snapped", 5.8f, 645.8f, 4.2f, 484.2f, 1, -0.5, 639.5, -0.5, 479.5},
      {"further off is left alone", -8.0f, 646.0f, -6.0f, 486.0f, 1, -8.0, 646.0, -6.0, 486.0},
      {"only the near edges move", 20.0f, 639.0f, -1.0f, 400.0f, 1, 20.0, 639.5, -0.5, 400.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record(k169);
    // With w 2 the new x and y must be scaled by w again; at w 1 a missing factor would go
    // unnoticed.
    Quad(c.left, c.right, c.top, c.bottom, 2.0f);
    RemapVerticesScreenRange(context, 4);
    EXPECT_NEAR(ScreenX(0), c.expectLeft, 1e-4);
    EXPECT_NEAR(ScreenX(1), c.expectRight, 1e-4);
    EXPECT_NEAR(ScreenY(0), c.expectTop, 1e-4);
    EXPECT_NEAR(ScreenY(2), c.expectBottom, 1e-4);
    EXPECT_EQ(context->output[0].values[3], 2.0f) << "w stays";
  }
  // A vertex behind the eye: nothing moves, not even the others.
  Record(k169);
  // The first four points are the quad that snaps in the first case, so the fifth, at w -1, is the
  // sole reason for nothing to move.
  Vertices({{-0.4f, -0.4f, 1}, {639.6f, -0.4f, 1}, {639.6f, 479.6f, 1}, {-0.4f, 479.6f, 1}, {320, 240, -1}});
  std::vector<float> before = Saved();
  RemapVerticesScreenRange(context, 5);
  EXPECT_EQ(Saved(), before);
  // A box without width or height is not mapped across it.
  Record(k169);
  // All four corners coincide, so a scale taken from the box would divide by zero.
  Quad(-0.4f, -0.4f, -0.4f, -0.4f);
  before = Saved();
  RemapVerticesScreenRange(context, 4);
  EXPECT_EQ(Saved(), before);
}

TEST_F(WidescreenRulesTest, TheScreenRangeCountsOnlyVerticesInFrontOfTheEye) {
  Record(k169);
  // The points at 50 and 600 would widen the range if w were ignored; the one at 300 has w 2 and
  // comes out right only after the division.
  Vertices({{100, 10, 1}, {300, 10, 2}, {50, 10, -1}, {600, 10, 0}});
  float low, high;
  ScreenXRangeOfVertices(4, context, &low, &high);
  EXPECT_NEAR(low, 100, 1e-3);
  EXPECT_NEAR(high, 300, 1e-3);
  ScreenXRangeOfVertices(1, context, &low, &high);
  EXPECT_NEAR(high, 100, 1e-3) << "only the first count vertices";
  Vertices({{100, 10, -1}, {300, 10, 0}});
  // With no vertex in front of the eye the range stays inverted, low above high, which a caller
  // can tell from a real one.
  ScreenXRangeOfVertices(2, context, &low, &high);
  EXPECT_EQ(low, 1e30f);
  EXPECT_EQ(high, -1e30f);
}

TEST_F(WidescreenRulesTest, TheLayoutClassByTheHudSettingThePoseAndTheViewport) {
  struct Case {
    const char* what;
    uint32_t hudWide, vrPose;
    float viewportX, viewportWidth;
    float left, right;
    uint32_t expected;
  };
  // Class 3 is the left, 4 the right, 2 the middle. The limits 217.6 and 422.4 belong to the
  // sides, so 218 and 422 already fall in the middle. A viewport narrower than 608 is judged by
  // its own span: 440 to 640 begins beyond 422.4 and gives 4, while 220 to 420 reaches neither
  // side.
  const Case cases[] = {
      {"right edge at 0.30 W, hud wide", 1, 0, 0, 640, 10, 0.30f * 640, 3},
      {"the same, hud centred", 0, 0, 0, 640, 10, 0.30f * 640, 2},
      {"the same, with a VR pose", 1, 1, 0, 640, 10, 0.30f * 640, 2},
      {"right edge exactly at 0.34 W", 1, 0, 0, 640, 10, 0.34f * 640, 3},
      {"just beyond 0.34 W", 1, 0, 0, 640, 10, 218, 2},
      {"left edge exactly at 0.66 W", 1, 0, 0, 640, 0.66f * 640, 630, 4},
      {"just before 0.66 W", 1, 0, 0, 640, 422, 630, 2},
      {"across the middle", 1, 0, 0, 640, 100, 540, 2},
      {"a narrow viewport at the right decides by its own range", 1, 0, 440, 200, 450, 470, 4},
      {"a narrow viewport in the middle, vertices at the left", 1, 0, 220, 200, 225, 230, 2},
      {"a viewport of 0.95 W goes by the vertices", 1, 0, 0, 608, 10, 100, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The factor is 0 throughout: the class depends on the HUD setting, the pose and the ranges,
    // not on the frame being widened.
    Record({0, 0, 0, 0, c.hudWide, c.vrPose, 0, 0}, c.viewportX, c.viewportWidth);
    EXPECT_EQ(LayoutClassOfDraw(record, c.left, c.right), c.expected);
  }
}

TEST_F(WidescreenRulesTest, TheSqueezeKeepsAFourByThreePieceAtItsProportionsAroundItsCentre) {
  struct Case {
    float factor;
    float left, right;
    double expectLeft, expectRight;  // the width times (4/3) / factor, about the same centre
  };
  // For 16:9 the scale is (4/3) / (16/9) = 0.75, so a width of 100 about 450 becomes 75, from
  // 412.5 to 487.5. For 21:9 it is 4/7, which leaves about 57.1.
  const Case cases[] = {
      {16.0f / 9.0f, 400, 500, 412.5, 487.5},
      {21.0f / 9.0f, 400, 500, 450 - 50.0 * 4 / 7, 450 + 50.0 * 4 / 7},
      {16.0f / 9.0f, 0, 640, 80, 560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    Record(k169);
    // At w 3 the centre and the scaling must be worked out in divided coordinates for the expected
    // edges to come out.
    Quad(c.left, c.right, 100, 140, 3.0f);
    std::vector<float> before = Saved();
    SqueezeHorizontally(context->output, 4, c.factor);
    EXPECT_NEAR(ScreenX(0), c.expectLeft, 1e-3);
    EXPECT_NEAR(ScreenX(1), c.expectRight, 1e-3);
    std::vector<float> after = Saved();
    for (uint32_t i = 0; i < 4; i++) {
      // Starts at 1 because value 0 is x; the other 27 values of a vertex must be exactly as
      // before.
      for (uint32_t k = 1; k < 28; k++) EXPECT_EQ(after[28 * i + k], before[28 * i + k]) << "only x moves";
    }
  }
}

TEST_F(WidescreenRulesTest, EachStepOfTheHudDropTest) {
  struct Case {
    const char* what;
    Flags flags;
    float viewportX, viewportWidth;
    uint32_t vertices;
    float left, right;
    int dropped;
  };
  // The five flag sets that follow differ in factor, 3D flag, HUD setting and depth test, each of
  // which steers a draw to another step.
  Flags drop43 = {0, 0, 0, 1, 1, 0, 0, 0};
  Flags drop169 = {16.0f / 9.0f, 0, 0, 1, 1, 0, 0, 0};
  Flags drop169Centred = {16.0f / 9.0f, 0, 0, 1, 0, 0, 0, 0};
  Flags drop3D = {0, 1, 0, 1, 1, 0, 0, 0};
  Flags drop3DCentred = {0, 1, 0, 1, 0, 0, 0, 0};
  Flags drop3DDepth = {0, 1, 0, 1, 1, 0, 0, 1};
  Flags drop3DDepthCentred = {0, 1, 0, 1, 0, 0, 0, 1};
  Flags plain = {0, 0, 0, 0, 1, 0, 0, 0};
  // The number in a name is the step that settles the case. Steps 2 and 4 go by the layout class,
  // so a centred HUD keeps the draw. Step 5 goes by the x range alone: the 3D draw of 4 vertices
  // from 500 to 600 has class 2 under a centred HUD, yet is dropped because 500 lies beyond 422.4.
  const Case cases[] = {
      {"1: no drop flag goes on, even at the side", plain, 0, 640, 4, 500, 600, 0},
      {"2: widened, in the middle", drop169, 0, 640, 4, 200, 440, 0},
      {"2: widened, at the right with a wide hud", drop169, 0, 640, 4, 500, 600, 1},
      {"2: widened, at the right with a centred hud", drop169Centred, 0, 640, 4, 500, 600, 0},
      {"3: a narrow viewport in the right third", drop43, 440, 200, 4, 450, 460, 1},
      {"3: a narrow viewport across the middle", drop43, 220, 200, 4, 500, 600, 0},
      {"4: a 3D draw of 12 vertices at the right", drop3D, 0, 640, 12, 500, 600, 1},
      {"4: the same with a centred hud goes on", drop3DCentred, 0, 640, 12, 500, 600, 0},
      {"4: 4 vertices with depth test at the right", drop3DDepth, 0, 640, 4, 500, 600, 1},
      {"4: depth test with a centred hud goes on", drop3DDepthCentred, 0, 640, 4, 500, 600, 0},
      {"5: 4 vertices of a 3D draw without depth test at the right", drop3DCentred, 0, 640, 4, 500, 600, 1},
      {"5: in the right third", drop43, 0, 640, 4, 0.66f * 640, 600, 1},
      {"5: in the left third", drop43, 0, 640, 4, 10, 0.34f * 640, 1},
      {"5: just past the left third", drop43, 0, 640, 4, 10, 218, 0},
      {"5: across the middle", drop43, 0, 640, 4, 100, 540, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record(c.flags, c.viewportX, c.viewportWidth);
    // The count is set without writing vertices, since the x range is passed in. It matters in
    // itself: 12 vertices send a 3D draw to step 4, 4 without depth test to step 5.
    record->vertexCount = c.vertices;
    uint32_t layoutClass = LayoutClassOfDraw(record, c.left, c.right);
    EXPECT_EQ(DropsHudDraw(record, c.flags.factor, layoutClass, c.left, c.right), c.dropped);
  }
}

TEST_F(WidescreenRulesTest, EachRowOfTheDecisionTable) {
  // What may happen to the vertices; treatments that only choose a layout slot leave them
  // untouched.
  enum Effect { kUnchanged, kSnapped, kSqueezed };
  struct Case {
    const char* what;
    Flags flags;
    float viewportX, viewportWidth;
    float left, right, top, bottom, w2;  // w2: the depth of the second pair of vertices
    WideTreatment treatment;
    uint32_t slot;
    Effect effect;
  };
  // In the flags below the 3D sets have widescreen 1. The race is told by racing and the intro by
  // hudDrop; the menu has neither, which is why its flat scenery is not squeezed.
  Flags racing3D = {16.0f / 9.0f, 1, 1, 0, 1, 0, 0, 1};
  Flags menu3D = {16.0f / 9.0f, 1, 0, 0, 1, 0, 1, 1};
  Flags intro3D = {16.0f / 9.0f, 1, 0, 1, 1, 0, 0, 0};
  Flags racing2D = {16.0f / 9.0f, 0, 1, 0, 1, 0, 0, 0};
  Flags posed2D = {16.0f / 9.0f, 0, 1, 0, 1, 1, 0, 0};
  // Near pairs show what decides. The menu viewport from 0 to 200 lies in the left third like the
  // racing one, yet gets slot 2 instead of 3. The flat piece from 500 to 600 is squeezed in the
  // race but keeps its projection in a menu.
  const Case cases[] = {
      {"a racing viewport at the left", racing3D, 0, 200, 10, 190, 10, 190, 2, kWideOwnViewport, 3, kUnchanged},
      {"a racing viewport at the right", racing2D, 440, 200, 450, 630, 10, 190, 1, kWideOwnViewport, 4, kUnchanged},
      {"a menu viewport at the left stays centred",
       menu3D,
       0,
       200,
       10,
       190,
       10,
       190,
       2,
       kWideOwnViewport,
       2,
       kUnchanged},
      {"a 2D backdrop", k169, 0, 640, -0.4f, 639.6f, -0.4f, 479.6f, 1, kWideBackdrop, 0, kSnapped},
      {"a flat 3D backdrop", menu3D, 0, 640, -0.4f, 639.6f, -0.4f, 479.6f, 1, kWideBackdrop, 0, kSnapped},
      {"the 3D scene", racing3D, 0, 640, 100, 500, 100, 300, 2, kWideKeepProjection, 0, kUnchanged},
      {"a flat 3D piece of the race", racing3D, 0, 640, 500, 600, 20, 60, 1, kWideSqueezed, 0, kSqueezed},
      {"a flat 3D piece of the intro", intro3D, 0, 640, 250, 390, 20, 60, 1, kWideSqueezed, 0, kSqueezed},
      {"flat scenery of a menu", menu3D, 0, 640, 500, 600, 20, 60, 1, kWideKeepProjection, 0, kUnchanged},
      {"a 2D HUD piece at the right", racing2D, 0, 640, 500, 600, 20, 60, 1, kWideHudPiece, 4, kUnchanged},
      {"a 2D HUD piece at the left", racing2D, 0, 640, 10, 100, 20, 60, 1, kWideHudPiece, 3, kUnchanged},
      {"a 2D piece in the middle", k169, 0, 640, 250, 390, 20, 60, 1, kWideHudPiece, 2, kUnchanged},
      {"a 2D piece at the right with a VR pose", posed2D, 0, 640, 500, 600, 20, 60, 1, kWideHudPiece, 2, kUnchanged},
      {"a 2D piece not flat", racing2D, 0, 640, 500, 600, 20, 60, 3, kWideHudPiece, 4, kUnchanged},
  };
  // Indexed by row of kWideRules, so the table may grow to 16 rows before this array has to grow
  // too.
  bool rowSeen[16] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetStatistics();
    Record(c.flags, c.viewportX, c.viewportWidth);
    // The two pairs differ in depth when w2 is not 1, which is what makes a case not flat.
    Vertices({{c.left, c.top, 1}, {c.right, c.top, 1}, {c.right, c.bottom, c.w2}, {c.left, c.bottom, c.w2}});
    std::vector<float> before = Saved();
    // The conditions are worked out here as well: a viewport under 608, flat, wider than 576, 3D,
    // and race or intro. A mismatch thus shows whether the table's choice or its application is
    // wrong.
    const WideRuleRow& row =
        WideRuleFor(c.viewportWidth<0.95f * kW, IsFlatDraw(context->output, 4), c.right - c.left> 0.9f * kW,
                    c.flags.widescreen,
                    c.flags.racing || c.flags.hudDrop);
    EXPECT_EQ(row.treatment, c.treatment) << row.reason;
    // The subtraction gives a row number only because WideRuleFor returns a reference into
    // kWideRules; a returned copy would break it.
    rowSeen[&row - kWideRules] = true;
    EXPECT_EQ(ApplyScreenRules(context, record), 0);
    // Slot 0 leaves the draw without a layout class; 2 to 4 are the middle, left and right.
    EXPECT_EQ(record->state.layoutSlot, c.slot);
    if (c.effect == kUnchanged) EXPECT_EQ(Saved(), before);
    if (c.effect == kSnapped) {
      EXPECT_NEAR(ScreenX(0), -0.5, 1e-4);
      EXPECT_NEAR(ScreenX(1), 639.5, 1e-4);
    }
    if (c.effect == kSqueezed) {
      // The cases share the 16:9 factor, so the scale is 0.75 here: 500 to 600 becomes 512.5 to
      // 587.5.
      double centre = (c.left + c.right) / 2.0, half = (c.right - c.left) / 2.0 * 0.75;
      EXPECT_NEAR(ScreenX(0), centre - half, 1e-3);
      EXPECT_NEAR(ScreenX(1), centre + half, 1e-3);
    }
    bool stretched = c.treatment == kWideKeepProjection || c.treatment == kWideBackdrop;
    EXPECT_EQ(gWideStatistics.stretched.load(), stretched ? 1u : 0u);
    EXPECT_EQ(gWideStatistics.squeezed.load(), c.treatment == kWideSqueezed ? 1u : 0u);
    // Entry k counts slot k + 2. Slot 0 matches none of them, so stretched and squeezed draws must
    // leave all three at zero.
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(gWideStatistics.classes[k].load(), c.slot == k + 2 ? 1u : 0u);
  }
  // A row added to the table fails here until a case reaches it.
  for (uint32_t i = 0; i < kWideRuleCount; i++) EXPECT_TRUE(rowSeen[i]) << "row " << i << ": " << kWideRules[i].reason;
}

TEST_F(WidescreenRulesTest, AFourByThreeFrameIsLeftAsItWasUnlessAHudDropDrawFallsAtTheSide) {
  struct Case {
    const char* what;
    Flags flags;
    float left, right, top, bottom;
  };
  // Race flags as in the decision table, but with factor 0, so a difference in outcome is due to
  // the frame alone.
  Flags racing3D = {0, 1, 1, 0, 1, 0, 0, 1};
  Flags racing2D = {0, 0, 1, 0, 1, 0, 0, 0};
  const Case cases[] = {
      {"a backdrop 0.1 inside the edges", k43, -0.4f, 639.6f, -0.4f, 479.6f},
      {"a HUD piece at the right", racing2D, 500, 600, 20, 60},
      {"a flat 3D piece of the race", racing3D, 500, 600, 20, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetStatistics();
    Record(c.flags);
    Quad(c.left, c.right, c.top, c.bottom);
    std::vector<float> before = Saved();
    EXPECT_EQ(ApplyScreenRules(context, record), 0);
    EXPECT_EQ(Saved(), before);
    // The HUD piece at the right would get slot 4 in a widened frame; here even the class is not
    // written.
    EXPECT_EQ(record->state.layoutSlot, 0u);
    EXPECT_EQ(gWideStatistics.on.load(), 0u);
  }
}

TEST_F(WidescreenRulesTest, TheTraceLinesAndTheStatisticsLine) {
  gHostOptions.traceWide = 1;
  // Frame 40 is a multiple of 20 and gets traced, the second draw's frame 41 is not.
  gHostOptions.dumpEvery = 20;
  Flags menu3D = {16.0f / 9.0f, 1, 0, 0, 1, 0, 1, 1};
  Record(menu3D);
  record->state.stages[0].width = 256, record->state.stages[0].height = 128;
  Quad(-0.4f, 639.6f, -0.4f, 479.6f, 1.0f);
  ApplyScreenRules(context, record);
  Record(k169);
  record->frameNumber = 41;  // not a frame --dump writes
  Quad(500, 600, 20, 60);
  ApplyScreenRules(context, record);
  // The decision line gives the range before the snap (-0.4), the trace line the range after it
  // (-0.5). The values after persp and z follow the 3D and depth-test flags, and the closing fe
  // the front-end flag.
  std::vector<std::string> expected = {
      "INFO wide: nv 4 x -0.4..639.6 w 1.000..1.000 tex 256x128 -> BACKDROP",
      "INFO wtrace f40 mode 0 x -0.5 639.5 y -0.5 479.5 sc 0 0 640 480 vp 0 640 persp 1 z 1 nv 4 tex 256x128 fe",
  };
  EXPECT_EQ(TakeTestLog(), expected);
  // In the --dump-frames window only.
  gHostOptions.dumpFrames = 1, gHostOptions.dumpFramesFirst = 60, gHostOptions.dumpFramesLast = 80;
  // Record puts the frame back to 40, which fits the interval but lies outside the window from 60
  // to 80.
  Record(k169);
  Quad(500, 600, 20, 60);
  ApplyScreenRules(context, record);
  EXPECT_EQ(TakeTestLog().size(), 0u);
  record->frameNumber = 60;
  // The same vertices can go through again because a HUD piece only gets a slot and is not moved.
  ApplyScreenRules(context, record);
  expected = {"INFO wtrace f60 mode 4 x 500.0 600.0 y 20.0 60.0 sc 0 0 640 480 vp 0 640 persp 0 z 0 nv 4 tex 64x32"};
  EXPECT_EQ(TakeTestLog(), expected);
  // Without --trace-wide nothing is traced.
  gHostOptions.traceWide = 0;
  ApplyScreenRules(context, record);
  EXPECT_EQ(TakeTestLog().size(), 0u);

  ReportWideStatistics();
  // The one stretched draw is the backdrop. The four HUD pieces were all placed at the right, and
  // the line has no figure for that class, so the next check looks at its counter directly.
  expected = {"INFO     wide: 1 3D/stretched, 0 4:3-centred (0 flat 3D overlays, 0 HUD draws hidden in the intro)"};
  EXPECT_EQ(TakeTestLog(), expected);
  EXPECT_EQ(gWideStatistics.classes[2].load(), 0u) << "cleared by the report";
}

// Workers count while the frame end reports: every draw counted shows in one report or the next.
TEST_F(WidescreenRulesTest, ACountMadeWhileTheLineIsReportedIsNotLost) {
  // Four threads of 20,000 draws must add up to 80,000 dropped draws over all the reports.
  const uint32_t kThreads = 4, kDraws = 20000;
  Flags drop169 = {16.0f / 9.0f, 0, 0, 1, 1, 0, 0, 0};
  Record(drop169);
  // In a widened frame with the drop flag, 500 to 600 is class 4, so every call adds exactly one
  // to the dropped count.
  Quad(500, 600);
  std::vector<DrawRecord*> records;
  std::vector<VertexWorkerContext*> contexts;
  for (uint32_t t = 0; t < kThreads; t++) {
    auto* r = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
    auto* c = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
    // ApplyScreenRules writes to the record and may write to the vertices, so each thread gets
    // copies and shares nothing but the counters.
    MemCopy(r, record, sizeof(DrawRecord));
    MemCopy(c, context, sizeof(VertexWorkerContext));
    // The copied context still points at the fixture's vertices. It needs its own buffer, or the
    // threads would share that one and the clean-up would free it several times.
    c->output = (ScreenVertex*)PageAlloc(64 * sizeof(ScreenVertex));
    MemCopy(c->output, context->output, 4 * sizeof(ScreenVertex));
    c->record = r;
    records.push_back(r), contexts.push_back(c);
  }
  std::atomic<uint32_t> running{kThreads};
  std::vector<std::thread> workers;
  for (uint32_t t = 0; t < kThreads; t++) {
    // t is captured by value because the loop changes it while the thread runs.
    workers.emplace_back([&, t] {
      for (uint32_t k = 0; k < kDraws; k++) ApplyScreenRules(contexts[t], records[t]);
      running.fetch_sub(1);
    });
  }
  std::thread frameEnd([&] {
    while (running.load() != 0) ReportWideStatistics();
  });
  // The reporter stops once running reaches zero, which each worker brings closer only after its
  // last draw, so the second join cannot hang.
  for (std::thread& worker : workers) worker.join();
  frameEnd.join();
  // Collects what was counted after the reporter's last pass; without it the sum could fall short.
  ReportWideStatistics();
  uint64_t dropped = 0;
  for (const std::string& line : TakeTestLog()) {
    unsigned a, b, c, d;
    // Only lines that yield all four numbers are summed, and only the last number is the dropped
    // count.
    if (sscanf(line.c_str(),
               "INFO     wide: %u 3D/stretched, %u 4:3-centred (%u flat 3D overlays, %u HUD draws hidden in the intro)",
               &a,
               &b,
               &c,
               &d) == 4) {
      dropped += d;
    }
  }
  // Equality catches a count reported twice as well as one lost between reading and clearing.
  EXPECT_EQ(dropped, (uint64_t)kThreads * kDraws);
  for (uint32_t t = 0; t < kThreads; t++) {
    PageFree(contexts[t]->output, 64 * sizeof(ScreenVertex));
    PageFree(contexts[t], sizeof(VertexWorkerContext));
    PageFree(records[t], sizeof(DrawRecord));
  }
}

// A pre-transformed 2D quad with a white diffuse colour, through the fixed-function stage, the rules
// and assembly, as a vertex worker processes it.
TEST_F(WidescreenRulesTest, AWholeDrawIsDroppedAtTheSideOfAFourByThreeFrameAndDrawnAcrossTheMiddle) {
  struct Case {
    const char* what;
    Flags flags;
    float left, right;
    uint32_t triangles;
    uint32_t dropped;
  };
  Flags drop43 = {0, 0, 0, 1, 1, 0, 0, 0};
  Flags drop169 = {16.0f / 9.0f, 0, 0, 1, 1, 0, 0, 0};
  // Both dropped ranges start at 430, beyond 422.4. The 4:3 draw goes by that range, the widened
  // one by its class 4. The last row has the same range without the flag and keeps both triangles
  // of its quad.
  const Case cases[] = {
      {"across the middle", drop43, 200, 440, 2, 0},
      {"wholly right of 0.66 W", drop43, 430, 600, 0, 1},
      {"widened: right of 0.66 W", drop169, 430, 600, 0, 1},
      {"without the drop flag", k43, 430, 600, 2, 0},
  };
  auto* stream = (float*)PageAlloc(4096);
  // No output buffer is set up here: processing provides one and notes its capacity, by which it
  // is freed after the last case.
  auto* processing = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetStatistics();
    Record(c.flags);
    record->layout.pretransformed = 1;
    record->layout.inputCount = 1;
    record->layout.inputs[0] = {0, 0, 0x42, 16, 0};
    const float corners[4][2] = {{c.left, 100}, {c.right, 100}, {c.right, 140}, {c.left, 140}};
    // Four floats a vertex make 16 bytes, which must match the stride given below; four vertices
    // make the 64 bytes of the stream.
    for (uint32_t i = 0; i < 4; i++) {
      stream[4 * i] = corners[i][0], stream[4 * i + 1] = corners[i][1], stream[4 * i + 2] = 0.5f;
      stream[4 * i + 3] = 1.0f;
    }
    record->streamData[0] = AddressOf(stream), record->streamStride[0] = 16, record->streamBytes[0] = 64;
    record->vertexCount = record->primitiveCount = 4;
    // The record is handed over as already claimed, the state in which a worker processes it.
    // Record clears the claim, so it is set again for each case.
    record->claim.store(kDrawClaimed);
    ProcessDrawVertices(processing, record);
    // A dropped draw must reach done too, with no triangles, so that its outcome can be told from
    // one still in progress.
    EXPECT_EQ(record->claim.load(), (uint32_t)kDrawDone);
    EXPECT_EQ(record->triangleCount, c.triangles);
    EXPECT_EQ(gWideStatistics.dropped.load(), c.dropped);
    if (c.triangles != 0) {
      // The record holds an address, not a pointer. The triangles are lists of separate vertices,
      // so two of them mean six entries.
      const ScreenVertex* t = AtAddress<ScreenVertex>(record->triangles);
      float low = 1e9f, high = -1e9f;
      for (uint32_t k = 0; k < 3 * c.triangles; k++) {
        // After assembly value 0 is a screen x and no longer a clip x, so it is compared with the
        // edges directly.
        low = t[k].values[0] < low ? t[k].values[0] : low;
        high = t[k].values[0] > high ? t[k].values[0] : high;
      }
      EXPECT_NEAR(low, c.left, 1e-3);
      EXPECT_NEAR(high, c.right, 1e-3);
    }
  }
  PageFree(processing->output, processing->outputCapacity * sizeof(ScreenVertex));
  PageFree(processing, sizeof(VertexWorkerContext));
  PageFree(stream, 4096);
}
