// The command executor on hand-built command lists: the clear per rectangle on band rows (against a
// per-pixel reading of the rule), 16-bit targets, depth, and which commands draw with which state;
// the render thread's portable steps: the range selector, hidden draws, blanking and the band count.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "graphics/draw_record.h"
#include "graphics/frame_recording.h"
#include "graphics/software/command_executor.h"
#include "graphics/software/rasterizer.h"
#include "graphics/software/render_frame_steps.h"
#include "raster_fixture.h"
#include "test_platform.h"

namespace {

// A command list of our own, in page memory so that its addresses fit the 32-bit fields.
struct TestList {
  RecordedFrame frame = {};
  std::vector<DrawRecord*> records;
  TestList() {
    frame.capacity = 1 << 20;
    frame.commands = (uint8_t*)PageAlloc(frame.capacity);
    frame.draws = (DrawRecord**)PageAlloc(64 * sizeof(DrawRecord*));
  }
  ~TestList() {
    PageFree(frame.commands, frame.capacity);
    for (DrawRecord* record : records) PageFree(record, sizeof(DrawRecord));
    PageFree(frame.draws, 64 * sizeof(DrawRecord*));
  }
  void* Append(uint32_t kind, uint32_t payloadSize) {
    RenderCommand* entry = (RenderCommand*)(frame.commands + frame.used);
    entry->kind = kind;
    entry->size = RenderCommandEntrySize(payloadSize);
    frame.used += entry->size;
    return entry + 1;
  }
  uint32_t Offset() const { return frame.used; }
  DrawRecord* AddRecord(uint32_t claim) {
    DrawRecord* record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
    record->claim.store(claim);
    records.push_back(record);
    frame.draws[frame.drawCount++] = record;
    return record;
  }
  std::vector<uint32_t> Kinds() const {
    std::vector<uint32_t> kinds;
    for (uint32_t offset = 0; offset < frame.used; offset += ((RenderCommand*)(frame.commands + offset))->size) {
      kinds.push_back(((RenderCommand*)(frame.commands + offset))->kind);
    }
    return kinds;
  }
};

CmdClearPayload Clear(const RasterTarget& target, uint32_t flags, uint32_t colour, float depth) {
  CmdClearPayload clear;
  memset(&clear, 0, sizeof clear);
  clear.targetData = AddressOf(target.pixels);
  clear.targetPitch = target.pitch;
  clear.targetWidth = target.width;
  clear.targetHeight = target.height;
  clear.targetFormat = target.format;
  clear.depthBuffer = AddressOf(target.depth);
  clear.depthRowLength = target.width;
  clear.area[2] = (int32_t)target.width;
  clear.area[3] = (int32_t)target.height;
  clear.flags = flags;
  clear.colour = colour;
  clear.depth = depth;
  return clear;
}

bool InBox(int32_t x, int32_t y, const int32_t box[4]) {
  return x >= box[0] && x < box[2] && y >= box[1] && y < box[3];
}

// The rule read pixel by pixel: inside the area and inside a rectangle (or the area alone), on a
// row of the band.
bool Cleared(const CmdClearPayload& clear, int32_t x, int32_t y, uint32_t band, uint32_t bands) {
  if (bands >= 2 && (y / 16) % bands != band) return false;
  if (!InBox(x, y, clear.area)) return false;
  if (clear.rectangleCount == 0) return true;
  for (uint32_t i = 0; i < clear.rectangleCount && i < 16; i++) {
    const ClearRectangle& r = clear.rectangles[i];
    int32_t box[4] = {r.x1, r.y1, r.x2, r.y2};
    if (InBox(x, y, box)) return true;
  }
  return false;
}

TEST(SoftwareClear, RectanglesCutToTheAreaOnTheBandsRows) {
  struct Case {
    const char* what;
    uint32_t format;
    int32_t area[4];
    std::vector<ClearRectangle> rectangles;
    uint32_t band, bands;
  };
  const Case cases[] = {
      {"the area alone", 18, {0, 0, 37, 29}, {}, 0, 1},
      {"an area inside the target", 18, {3, 5, 30, 21}, {}, 0, 1},
      {"a rectangle outside the area clears nothing", 18, {0, 0, 10, 10}, {{12, 12, 30, 20}}, 0, 1},
      {"rectangles overlapping the area's edges",
       18,
       {2, 2, 35, 27},
       {{-5, -5, 7, 9}, {20, 1, 40, 3}, {9, 9, 9, 20}},
       0,
       1},
      {"a rectangle past the target", 18, {0, 0, 37, 29}, {{30, 25, 100, 100}}, 0, 1},
      {"odd spans at odd starts, 16-bit", 5, {1, 0, 36, 29}, {{1, 1, 18, 4}, {3, 7, 36, 8}}, 0, 1},
      {"format 17 is 16-bit too", 17, {0, 0, 37, 29}, {{5, 5, 6, 29}}, 0, 1},
      {"band 1 of 2", 18, {0, 0, 37, 29}, {}, 1, 2},
      {"band 0 of 3 with a rectangle", 5, {0, 0, 37, 29}, {{4, 10, 33, 29}}, 0, 3},
      {"band 2 of 3", 18, {0, 0, 37, 29}, {}, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RasterTarget target(37, 29, c.format);
    target.FillDepth(-1.0f);
    bool narrow = c.format == 5 || c.format == 17;
    if (!narrow) target.Fill32(0x11111111);
    if (narrow) memset(target.pixels, 0x11, target.pixelBytes);
    CmdClearPayload clear = Clear(target, 0xF1, 0xFF123456, 1234.0f);
    memcpy(clear.area, c.area, sizeof clear.area);
    clear.rectangleCount = (uint32_t)c.rectangles.size();
    for (size_t i = 0; i < c.rectangles.size(); i++) clear.rectangles[i] = c.rectangles[i];
    ExecuteClear(&clear, c.band, c.bands);
    uint32_t wrong = 0;
    for (int32_t y = 0; y < 29; y++) {
      for (int32_t x = 0; x < 37; x++) {
        bool cleared = Cleared(clear, x, y, c.band, c.bands);
        // R5G6B5 of 0x123456 by hand: red 0x12 >> 3 = 2, green 0x34 >> 2 = 13, blue 0x56 >> 3 = 10.
        uint32_t pixel = narrow ? target.Pixel16(x, y) : target.Pixel32(x, y);
        uint32_t expected = cleared ? (narrow ? 0x11AAu : 0xFF123456u) : (narrow ? 0x1111u : 0x11111111u);
        float depth = target.depth[y * 37 + x];
        if (pixel != expected || depth != (cleared ? 1234.0f : -1.0f)) wrong++;
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(SoftwareClear, FlagsChooseColourAndDepth) {
  struct Case {
    uint32_t flags;
    bool colour, depth;
    bool depthBuffer;
  };
  const Case cases[] = {{0x01, false, true, true},
                        {0xF0, true, false, true},
                        {0x10, true, false, true},
                        {0x80, true, false, true},
                        {0xF1, true, true, true},
                        {0x0E, false, false, true},
                        {0xF1, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    RasterTarget target(20, 3);
    target.Fill32(0);
    target.FillDepth(5.0f);
    CmdClearPayload clear = Clear(target, c.flags, 0x80FF0000, 16777215.0f);
    if (!c.depthBuffer) clear.depthBuffer = 0;
    ExecuteClear(&clear, 0, 1);
    EXPECT_EQ(target.Pixel32(19, 2), c.colour ? 0x80FF0000u : 0u);
    EXPECT_EQ(target.depth[59], c.depth ? 16777215.0f : 5.0f);
  }
}

// Each format in its own layout, worked by hand from 0x80FF8040, and never past a row's pixels into
// the slack after them; a format the rasterizer refuses gets no colour and one warning.
TEST(SoftwareClear, EachTargetFormatInItsOwnLayout) {
  struct Case {
    uint32_t format, bytes, word;
  };
  const Case cases[] = {
      {30, 4, 0x80FF8040u},
      {18, 4, 0x80FF8040u},
      {17, 2, 0xFC08u},
      {5, 2, 0xFC08u},
      {16, 2, 0xFE08u},
      {28, 2, 0xFE08u},
      {29, 2, 0x8F84u},
      {4, 2, 0x8F84u},
      {11, 0, 0},
      {12, 0, 0},
  };
  TakeTestLog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const uint32_t width = 5, height = 3, slack = 8;
    RasterTarget target(width, height, c.format, slack);
    memset(target.pixels, 0xAB, target.pixelBytes);
    CmdClearPayload clear = Clear(target, 0xF0, 0x80FF8040u, 0);
    ExecuteClear(&clear, 0, 1);
    size_t wrong = 0;
    for (uint32_t y = 0; y < height; y++) {
      const uint8_t* row = target.pixels + y * target.pitch;
      for (uint32_t i = 0; i < target.pitch; i++) {
        uint32_t pixel = c.bytes != 0 ? i / c.bytes : width;
        uint8_t want = pixel < width ? (uint8_t)(c.word >> (8 * (i % c.bytes))) : 0xAB;
        wrong += row[i] != want;
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
  std::vector<std::string> log = TakeTestLog();
  EXPECT_EQ(CountLogLines(log, "WARN render: the software renderer does not draw into targets of format 11"), 1u);
  EXPECT_EQ(CountLogLines(log, "WARN render: the software renderer does not draw into targets of format 12"), 1u);
  // Once per format, however often.
  RasterTarget again(5, 3, 11, 0);
  CmdClearPayload clear = Clear(again, 0xF0, 0x80FF8040u, 0);
  ExecuteClear(&clear, 0, 1);
  EXPECT_EQ(TakeTestLog().size(), 0u);
}

TEST(SoftwareClear, EveryBandClearsItsOwnRowsAndTogetherTheyClearAll) {
  for (uint32_t bands : {2u, 3u, 8u}) {
    SCOPED_TRACE(bands);
    RasterTarget target(9, 300);
    target.Fill32(0);
    for (uint32_t band = 0; band < bands; band++) {
      CmdClearPayload clear = Clear(target, 0xF0, 0xFF000000 | (band + 1), 0);
      ExecuteClear(&clear, band, bands);
    }
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < 300; y++) wrong += target.Pixel32(8, y) != (0xFF000000 | ((y >> 4) % bands + 1));
    EXPECT_EQ(wrong, 0u);
  }
}

void AppendState(TestList* list, const DrawState& state) {
  CmdDrawStatePayload* payload = (CmdDrawStatePayload*)list->Append(kCmdDrawState, sizeof(CmdDrawStatePayload));
  payload->state = state;
  payload->attributeCount = 8;
}

// A triangle covering the whole target in the given diffuse colour.
void AppendCover(TestList* list, const RasterTarget& target, float r, float g, float b) {
  CmdTrianglePayload* triangle = (CmdTrianglePayload*)list->Append(kCmdTriangle, sizeof(CmdTrianglePayload));
  float w = (float)target.width * 2 + 2, h = (float)target.height * 2 + 2;
  triangle->vertices[0] = Vertex(0, 0, 0.5f, 1, {r, g, b, 1});
  triangle->vertices[1] = Vertex(w, 0, 0.5f, 1, {r, g, b, 1});
  triangle->vertices[2] = Vertex(0, h, 0.5f, 1, {r, g, b, 1});
}

void AppendClear(TestList* list, const RasterTarget& target, uint32_t colour) {
  *(CmdClearPayload*)list->Append(kCmdClear, sizeof(CmdClearPayload)) = Clear(target, 0xF0, colour, 0);
}

TEST(SoftwareExecutor, CommandsDrawWithTheStateInForce) {
  struct Case {
    const char* what;
    void (*build)(TestList*, const RasterTarget&, DrawRecord*);
    uint32_t expected;
  };
  const Case cases[] = {
      {"a triangle before any state draws nothing",
       [](TestList* l, const RasterTarget& t, DrawRecord*) { AppendCover(l, t, 1, 0, 0); },
       0xFF000001},
      {"a triangle with the last state",
       [](TestList* l, const RasterTarget& t, DrawRecord*) {
         AppendState(l, t.State());
         AppendCover(l, t, 1, 0, 0);
       },
       0xFFFF0000},
      {"a clear after a triangle covers it",
       [](TestList* l, const RasterTarget& t, DrawRecord*) {
         AppendState(l, t.State());
         AppendCover(l, t, 1, 0, 0);
         AppendClear(l, t, 0xFF00FF00);
       },
       0xFF00FF00},
      {"a blanked clear is skipped",
       [](TestList* l, const RasterTarget& t, DrawRecord*) {
         AppendClear(l, t, 0xFF00FF00);
         ((RenderCommand*)(l->frame.commands))->kind = kCmdBlank;
       },
       0xFF000001},
      {"kinds 4 to 7, 9 and unknown ones are skipped",
       [](TestList* l, const RasterTarget& t, DrawRecord*) {
         AppendState(l, t.State());
         for (uint32_t kind : {4u, 5u, 6u, 7u, 9u, 77u}) memset(l->Append(kind, 12), 0xFF, 12);
         AppendCover(l, t, 0, 0, 1);
       },
       0xFF0000FF},
      {"a draw record draws with its own state",
       [](TestList* l, const RasterTarget& t, DrawRecord* record) {
         AppendState(l, t.State());
         ((CmdDrawPayload*)l->Append(kCmdDraw, 4))->record = AddressOf(record);
       },
       0xFFFFFF00},
      {"after a draw record no state is in force",
       [](TestList* l, const RasterTarget& t, DrawRecord* record) {
         AppendState(l, t.State());
         ((CmdDrawPayload*)l->Append(kCmdDraw, 4))->record = AddressOf(record);
         AppendCover(l, t, 1, 0, 0);
       },
       0xFFFFFF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RasterTarget target(40, 24);
    target.Fill32(0xFF000001);
    TestList list;
    DrawRecord* record = list.AddRecord(kDrawDone);
    record->state = target.State();
    record->attributeCount = 8;
    ScreenVertex* vertices = (ScreenVertex*)PageAlloc(3 * sizeof(ScreenVertex));
    vertices[0] = Vertex(0, 0, 0.5f, 1, {1, 1, 0, 1});
    vertices[1] = Vertex(82, 0, 0.5f, 1, {1, 1, 0, 1});
    vertices[2] = Vertex(0, 50, 0.5f, 1, {1, 1, 0, 1});
    record->triangles = AddressOf(vertices);
    record->triangleCount = 1;
    c.build(&list, target, record);
    for (uint32_t band = 0; band < 3; band++) ExecuteCommandList(&list.frame, band, 3);
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < 24; y++)
      for (uint32_t x = 0; x < 40; x++) wrong += target.Pixel32(x, y) != c.expected;
    EXPECT_EQ(wrong, 0u) << std::hex << target.Pixel32(0, 0);
    PageFree(vertices, 3 * sizeof(ScreenVertex));
  }
}

TEST(SoftwareExecutor, ADamagedEntrySizeEndsTheWalk) {
  RasterTarget target(8, 8);
  target.Fill32(0);
  TestList list;
  AppendClear(&list, target, 0xFF0000FF);
  RenderCommand* broken = (RenderCommand*)list.Append(kCmdClear, sizeof(CmdClearPayload)) - 1;
  broken->size = 4;
  AppendClear(&list, target, 0xFFFFFFFF);
  ExecuteCommandList(&list.frame, 0, 1);
  EXPECT_EQ(target.Pixel32(7, 7), 0xFF0000FFu);
}

// A band draws its rows strip by strip; every pixel must still meet the list's clears and triangles
// in list order, each once. The reference applies the same list in one pass, a command at a time,
// through the public calls on one band (the textured triangles take the spans that draw several
// pixels a step, the bands in threads of their own as the render thread runs them). Blending shows a pixel drawn twice, the depth test one drawn
// out of order, and a clear between triangles either mistake.
TEST(SoftwareExecutor, StripByStripMatchesOnePassInListOrder) {
  enum : uint32_t { kWidth = 70, kHeight = 150 };
  uint32_t seed = 7;
  auto random = [&seed](float range) {
    seed = seed * 1664525u + 1013904223u;
    return (float)(seed >> 8) / 16777216.0f * range;
  };
  RasterTarget drawn(kWidth, kHeight), expected(kWidth, kHeight);
  DrawState state = drawn.State();
  state.blending = 1, state.sourceBlend = 0x302, state.destinationBlend = 0x303, state.blendEquation = 0x8006;
  state.depthTest = 1, state.depthWrite = 1, state.depthFunction = 0x203;
  state.viewportRect[1] = 3;  // the clip's top row is not a strip's
  // One bilinear texture modulated by the diffuse colour: the spans that run several pixels a step.
  enum : uint32_t { kSide = 16 };
  uint32_t* texels = (uint32_t*)PageAlloc(kSide * kSide * 4);
  for (uint32_t i = 0; i < kSide * kSide; i++) texels[i] = 0x80000000u | (i * 2654435761u >> 8);
  state.activeStages = 1;
  TextureStage& stage = state.stages[0];
  stage.texture = 1, stage.picture = AddressOf(texels), stage.width = stage.height = kSide, stage.levels = 1;
  stage.addressU = stage.addressV = 1, stage.filtered = 1;
  stage.colourOp = stage.alphaOp = 4;
  stage.colourArg1 = stage.alphaArg1 = 2;
  stage.colourArg2 = stage.alphaArg2 = 0;
  auto textured = [&random](float x, float y) {
    return Vertex(x,
                  y,
                  random(1),
                  0.5f + random(1),
                  {random(1), random(1), random(1), 0.3f + random(0.6f), 0, 0, 0, 0, random(3), random(3)});
  };
  // One draw record of big triangles (some reaching above and below the target), then single
  // triangles of every size between clears with rectangles.
  TestList list;
  DrawRecord* record = list.AddRecord(kDrawDone);
  record->state = state;
  record->attributeCount = 12;
  enum : uint32_t { kRecordTriangles = 12 };
  ScreenVertex* vertices = (ScreenVertex*)PageAlloc(3 * kRecordTriangles * sizeof(ScreenVertex));
  for (uint32_t i = 0; i < 3 * kRecordTriangles; i++) {
    vertices[i] = textured(random((float)kWidth * 1.4f) - 10, random((float)kHeight * 1.6f) - 0.3f * (float)kHeight);
  }
  record->triangles = AddressOf(vertices);
  record->triangleCount = kRecordTriangles;
  CmdClearPayload first = Clear(drawn, 0xF1, 0xFF102030, 16777215.0f);
  *(CmdClearPayload*)list.Append(kCmdClear, sizeof(CmdClearPayload)) = first;
  ((CmdDrawPayload*)list.Append(kCmdDraw, sizeof(CmdDrawPayload)))->record = AddressOf(record);
  uint32_t triangles = kRecordTriangles;
  for (uint32_t i = 0; i < 60; i++) {
    if (i % 20 == 10) {
      CmdClearPayload clear = Clear(drawn, i % 40 == 10 ? 0xF0 : 0xF1, 0xFF000000 | i * 0x030507, 8000000.0f);
      clear.rectangleCount = 2;
      clear.rectangles[0] = {5, (int32_t)i, 40, (int32_t)i + 37};
      clear.rectangles[1] = {30, 100, 69, 149};
      *(CmdClearPayload*)list.Append(kCmdClear, sizeof(CmdClearPayload)) = clear;
    }
    if (i % 15 == 0) {
      CmdDrawStatePayload* payload = (CmdDrawStatePayload*)list.Append(kCmdDrawState, sizeof(CmdDrawStatePayload));
      payload->state = state;
      payload->state.activeStages = i % 30 == 0 ? 1 : 0;         // textured, then flat
      payload->state.renderState128 = i % 30 == 15 ? 0x901 : 0;  // the flat ones lose a winding
      payload->attributeCount = 12;
    }
    CmdTrianglePayload* t = (CmdTrianglePayload*)list.Append(kCmdTriangle, sizeof(CmdTrianglePayload));
    float size = i % 3 == 0 ? 3.0f : (i % 3 == 1 ? 25.0f : 90.0f);
    float x = random(kWidth), y = random(kHeight);
    for (ScreenVertex& v : t->vertices) v = textured(x + random(size) - size / 2, y + random(size) - size / 2);
    // Some draw nothing: wholly above the clip's rows, below the target, or with a position that is
    // not a number (what the threads find only as they set the triangles up).
    if (i % 20 == 5) {
      for (ScreenVertex& v : t->vertices) v.values[1] = -3.0f - random(20);
    } else if (i % 20 == 12) {
      for (ScreenVertex& v : t->vertices) v.values[1] += 400.0f;
    } else if (i % 20 == 17) {
      t->vertices[1].values[0] = __builtin_nanf("");
    }
    triangles++;
  }

  // The reference: one pass over the list in order on one band.
  expected.Fill32(0xDEADBEEF);
  expected.FillDepth(0);
  uint64_t pixelsBefore = gRasterizerStatistics.pixelsWritten.load();
  const CmdDrawStatePayload* current = nullptr;
  for (uint32_t offset = 0; offset < list.frame.used;) {
    const RenderCommand* entry = (const RenderCommand*)(list.frame.commands + offset);
    const void* payload = entry + 1;
    CmdClearPayload clear;
    if (entry->kind == kCmdClear) {
      clear = *(const CmdClearPayload*)payload;
      clear.targetData = AddressOf(expected.pixels), clear.depthBuffer = AddressOf(expected.depth);
      ExecuteClear(&clear, 0, 1);
    } else if (entry->kind == kCmdDrawState) {
      current = (const CmdDrawStatePayload*)payload;
    } else if (entry->kind == kCmdTriangle || entry->kind == kCmdDraw) {
      const ScreenVertex* v = entry->kind == kCmdTriangle ? ((const CmdTrianglePayload*)payload)->vertices : vertices;
      uint32_t count = entry->kind == kCmdTriangle ? 1 : kRecordTriangles;
      DrawState s = entry->kind == kCmdTriangle ? current->state : record->state;
      s.targetData = AddressOf(expected.pixels), s.depthBuffer = AddressOf(expected.depth);
      for (uint32_t i = 0; i < count; i++) DrawTriangleSqueezed(&v[3 * i], &s, &v[3 * i + 1], &v[3 * i + 2], 12, 0, 1);
      if (entry->kind == kCmdDraw) current = nullptr;
    }
    offset += entry->size;
  }

  // The bands write each of those pixels once between them, and count it once.
  uint64_t pixels = gRasterizerStatistics.pixelsWritten.load() - pixelsBefore;
  // The same threads again with the strips taken as they come (claimed): each thread as one band.
  struct Way {
    uint32_t bands;
    bool claimed;
  };
  for (Way way : {Way{1, false}, Way{3, false}, Way{8, false}, Way{2, true}, Way{3, true}, Way{8, true}}) {
    uint32_t bands = way.bands;
    SCOPED_TRACE(testing::Message() << bands << (way.claimed ? " threads taking strips" : " bands"));
    drawn.Fill32(0xDEADBEEF);
    drawn.FillDepth(0);
    uint32_t before = gRasterizerStatistics.trianglesEntered.load();
    pixelsBefore = gRasterizerStatistics.pixelsWritten.load();
    // The bands at once, as the render thread and its workers draw.
    StripClaims* claims = way.claimed ? PrepareClaimedStrips(&list.frame, bands) : nullptr;
    if (way.claimed) ASSERT_NE(claims, nullptr);
    std::vector<std::thread> threads;
    for (uint32_t band = 0; band < bands; band++) {
      threads.emplace_back([&list, band, bands, claims] {
        if (claims != nullptr) {
          ExecuteClaimedStrips(claims, band);
        } else {
          ExecuteCommandList(&list.frame, band, bands);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(gRasterizerStatistics.trianglesEntered.load() - before, triangles * bands);
    EXPECT_EQ(gRasterizerStatistics.pixelsWritten.load() - pixelsBefore, pixels);
    uint32_t wrongColour = 0, wrongDepth = 0;
    for (uint32_t y = 0; y < kHeight; y++) {
      for (uint32_t x = 0; x < kWidth; x++) {
        wrongColour += drawn.Pixel32(x, y) != expected.Pixel32(x, y);
        wrongDepth += drawn.depth[y * kWidth + x] != expected.depth[y * kWidth + x];
      }
    }
    EXPECT_EQ(wrongColour, 0u);
    EXPECT_EQ(wrongDepth, 0u);
  }
  // The scene is not trivial: the clears and several triangles show.
  uint32_t distinct = 0;
  for (uint32_t y = 1; y < kHeight; y++) distinct += expected.Pixel32(35, y) != expected.Pixel32(35, y - 1);
  EXPECT_GT(distinct, 20u);
  PageFree(vertices, 3 * kRecordTriangles * sizeof(ScreenVertex));
  PageFree(texels, kSide * kSide * 4);
}

// Ranges over a list of five clears; each record names a variant and is hidden under one or not.
// The threads taking strips find each triangle's rows themselves, as they set it up, and keep them
// for the frame in a word per item. On the tallest target they take (65,535 rows, the rows packed in
// 16 bits each) a frame of triangles that draw nothing (above the target, below it, a y that is not
// a number), then a frame whose triangles at the same places in the list do draw, near the top and
// the bottom rows: the second frame must be drawn as one pass over its list draws it, with nothing
// kept from the first. A target one row taller is left to the fixed bands.
TEST(SoftwareExecutor, ClaimedStripsFindEveryFramesRowsAfresh) {
  enum : uint32_t { kWidth = 8, kHeight = 65535, kTriangles = 40 };
  RasterTarget drawn(kWidth, kHeight), expected(kWidth, kHeight);
  DrawState state = drawn.State();
  auto frame = [&](TestList* list, bool visible, ScreenVertex* vertices) {
    *(CmdClearPayload*)list->Append(kCmdClear, sizeof(CmdClearPayload)) = Clear(drawn, 0xF1, 0xFF000000, 16777215.0f);
    DrawRecord* record = list->AddRecord(kDrawDone);
    record->state = state;
    record->attributeCount = 4;
    for (uint32_t i = 0; i < kTriangles; i++) {
      float top = i % 2 == 0 ? (float)(i * 3) : (float)kHeight - 4.0f - (float)(i * 3);
      float colour = (float)(i + 1) / 64.0f;
      for (uint32_t k = 0; k < 3; k++) {
        float x = k == 1 ? 9.0f : -1.0f, y = k == 2 ? top + 5.0f : top;
        if (!visible)
          y = i % 3 == 0 ? -40.0f + y / 1000.0f : (i % 3 == 1 ? (float)kHeight + 40.0f : __builtin_nanf(""));
        vertices[3 * i + k] = Vertex(x, y, 0.5f, 1.0f, {colour, 1.0f - colour, 0.5f, 1.0f});
      }
    }
    record->triangles = AddressOf(vertices);
    record->triangleCount = kTriangles;
    ((CmdDrawPayload*)list->Append(kCmdDraw, sizeof(CmdDrawPayload)))->record = AddressOf(record);
  };
  ScreenVertex* vertices = (ScreenVertex*)PageAlloc(3 * kTriangles * sizeof(ScreenVertex));
  auto drawClaimed = [&](TestList* list) {
    StripClaims* claims = PrepareClaimedStrips(&list->frame, 3);
    ASSERT_NE(claims, nullptr);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 3; t++) threads.emplace_back([claims, t] { ExecuteClaimedStrips(claims, t); });
    for (std::thread& thread : threads) thread.join();
  };
  TestList nothing, something;
  frame(&nothing, false, vertices);
  drawClaimed(&nothing);
  for (uint32_t y = 0; y < kHeight; y += 97) ASSERT_EQ(drawn.Pixel32(3, y), 0xFF000000u) << y;
  ScreenVertex* shown = (ScreenVertex*)PageAlloc(3 * kTriangles * sizeof(ScreenVertex));
  frame(&something, true, shown);
  drawClaimed(&something);
  // The reference: the clear and each triangle in order, on one band.
  CmdClearPayload clear = Clear(expected, 0xF1, 0xFF000000, 16777215.0f);
  ExecuteClear(&clear, 0, 1);
  DrawState reference = expected.State();
  for (uint32_t i = 0; i < kTriangles; i++) {
    DrawTriangleSqueezed(&shown[3 * i], &reference, &shown[3 * i + 1], &shown[3 * i + 2], 4, 0, 1);
  }
  uint32_t wrong = 0, coloured = 0;
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      wrong += drawn.Pixel32(x, y) != expected.Pixel32(x, y);
      coloured += expected.Pixel32(x, y) != 0xFF000000u;
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(coloured, kTriangles * 20u);  // every triangle shows
  PageFree(vertices, 3 * kTriangles * sizeof(ScreenVertex));
  PageFree(shown, 3 * kTriangles * sizeof(ScreenVertex));

  RasterTarget taller(4, kHeight + 1);
  TestList tall;
  *(CmdClearPayload*)tall.Append(kCmdClear, sizeof(CmdClearPayload)) = Clear(taller, 0xF1, 0, 0.0f);
  EXPECT_EQ(PrepareClaimedStrips(&tall.frame, 3), nullptr);
}

TEST(RenderFrameSteps, TheLastVariantChoosesTheRangeAndHidesItsDraws) {
  struct Case {
    std::vector<uint8_t> variants;
    std::vector<uint32_t> hidden;
    uint32_t selector;
    std::vector<uint32_t> kinds;  // after blanking
    uint64_t triangles;
  };
  // Commands 1 and 2 form range 1, command 3 range 2; 0 and 4 stay.
  const Case cases[] = {
      {{}, {}, 0, {3, 0, 0, 0, 3}, 0},
      {{0, 0}, {0, 1}, 0, {3, 0, 0, 0, 3}, 20},
      {{0, 1, 0}, {1, 0, 0}, 1, {3, 3, 3, 0, 3}, 20},
      {{2, 0}, {0, 1}, 2, {3, 0, 0, 3, 3}, 10},
      {{2, 1}, {1, 1}, 1, {3, 3, 3, 0, 3}, 0},
      {{1, 2}, {0, 0}, 2, {3, 0, 0, 3, 3}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.variants));
    RasterTarget target(4, 4);
    TestList list;
    uint32_t marks[6];
    for (uint32_t i = 0; i < 5; i++) {
      marks[i] = list.Offset();
      AppendClear(&list, target, 0);
    }
    marks[5] = list.Offset();
    list.frame.rangeBegin[1] = marks[1], list.frame.rangeEnd[1] = marks[3];
    list.frame.rangeBegin[2] = marks[3], list.frame.rangeEnd[2] = marks[4];
    for (size_t i = 0; i < c.variants.size(); i++) {
      DrawRecord* record = list.AddRecord(kDrawDone);
      record->layoutVariant = c.variants[i];
      record->hiddenUnderVariant = c.hidden[i];
      record->triangleCount = 10;
      record->placedCount = 30;
      record->indexCount = 30;
    }
    uint32_t selector = FinishFrameVertexWork(&list.frame, nullptr);
    EXPECT_EQ(selector, c.selector);
    EXPECT_EQ(HideDrawsUnderSelector(&list.frame, selector), c.triangles);
    for (size_t i = 0; i < c.variants.size(); i++) {
      bool gone = selector != 0 && c.hidden[i] != 0;
      EXPECT_EQ(list.records[i]->triangleCount, gone ? 0u : 10u);
      EXPECT_EQ(list.records[i]->placedCount + list.records[i]->indexCount, gone ? 0u : 60u);
    }
    BlankMarkedRanges(&list.frame, selector);
    EXPECT_EQ(list.Kinds(), c.kinds);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(list.frame.rangeBegin[i] + list.frame.rangeEnd[i], 0u);
  }
}

TEST(RenderFrameSteps, ARecordAnotherThreadHoldsIsWaitedFor) {
  TestList list;
  DrawRecord* record = list.AddRecord(kDrawClaimed);
  record->layoutVariant = 2;
  std::atomic<bool> released{false};
  uint32_t yields = TestYieldCount();
  std::thread other([&] {
    while (TestYieldCount() < yields + 50) std::this_thread::yield();  // the render thread is waiting by then
    released = true;
    record->claim.store(kDrawDone);
  });
  EXPECT_EQ(FinishFrameVertexWork(&list.frame, nullptr), 2u);
  EXPECT_TRUE(released.load());
  other.join();
}

TEST(RenderFrameSteps, BandCount) {
  struct Case {
    uint32_t option, processors, bands;
  };
  const Case cases[] = {{0, 1, 1}, {0, 0, 1}, {1, 15, 1}, {0, 4, 4}, {0, 15, 8}, {3, 15, 3}, {20, 2, 8}, {8, 1, 8}};
  for (const Case& c : cases)
    EXPECT_EQ(RenderBandCount(c.option, c.processors), c.bands) << c.option << " " << c.processors;
}

}  // namespace
